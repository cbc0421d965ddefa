// Helpers shared by the window tests: the scripted plug-in and answers to modal boxes.
#include "TestSupport.h"

#include "FakeMeterControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPluginLoader>
#include <QTimer>

QObject *fakeRoot()
{
    QPluginLoader loader(QCoreApplication::applicationDirPath() + "/Lib/libfakemeter.so");
    return loader.instance();
}

FakeMeterControl *fake()
{
    return qobject_cast<FakeMeterControl *>(fakeRoot());
}

void answerNextMessageBox(QString *text, QMessageBox::StandardButton button)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, text, button] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            *text = box->text();
            box->button(button)->click();
            timer->deleteLater();
        }
    });
    timer->start(10);
}
