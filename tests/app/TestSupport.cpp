// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the window tests: the scripted plug-in, its readings, files written and
// answers to modal boxes.
#include "TestSupport.h"

#include "DmmData.h"
#include "FakeMeterControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The file dialog keeps its history and last folder in the user's configuration, and so may the
// window its settings: each run gets a folder of its own, so that it sees nothing an earlier run
// or a test running beside it left there, and the user's own configuration stays untouched.
// A copy of the test that it starts keeps the folder its starter chose.
void usePrivateConfiguration()
{
    const char chosen[] = "DMM_TEST_CONFIGURATION";
    if (qEnvironmentVariableIsSet(chosen))
        return;
    static QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
    qputenv(chosen, "1");
}
Q_CONSTRUCTOR_FUNCTION(usePrivateConfiguration)

} // namespace

QObject *fakeRoot()
{
    QPluginLoader loader(QCoreApplication::applicationDirPath() + "/Lib/libfakemeter.so");
    return loader.instance();
}

FakeMeterControl *fake()
{
    return qobject_cast<FakeMeterControl *>(fakeRoot());
}

const DmmMode dcVolts(3 << 8, 5, QStringLiteral("DCV"));

DmmData *reading(const QString &text, const QString &function, const DmmMode *mode)
{
    auto *data = new DmmData(mode);
    data->setDateTime(QDateTime(QDate(2026, 12, 17), QTime(8, 30)));
    data->setFunction(function);
    data->setRange(QStringLiteral("6V"));
    data->setValueText(text);
    data->setValue(text.toDouble());
    data->setUnit(QStringLiteral("V"));
    return data;
}

void emitReading(const QString &text, const QString &function, const DmmMode *mode)
{
    fake()->emitDisplay(reading(text, function, mode));
}

QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

void onNextModal(const char *className, const std::function<void(QWidget *)> &handler)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, className, handler] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->inherits(className))
            return;
        // Stopped first: the handler may run a nested event loop of its own.
        timer->stop();
        timer->deleteLater();
        handler(modal);
        // A handler that failed part-way leaves its dialog open: close it, so the test
        // reports the failure instead of waiting for ever.
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
    timer->start(10);
}

void answerNextFileDialog(const QString &name)
{
    onNextModal("QFileDialog", [name](QWidget *modal) {
        auto *dialog = static_cast<QDialog *>(modal);
        if (name.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->findChild<QLineEdit *>("fileNameEdit")->setText(name);
        dialog->accept();
    });
}

void answerNextMessageBox(QString *text, QMessageBox::StandardButton button)
{
    onNextModal("QMessageBox", [text, button](QWidget *modal) {
        auto *box = static_cast<QMessageBox *>(modal);
        *text = box->text();
        box->button(button)->click();
    });
}
