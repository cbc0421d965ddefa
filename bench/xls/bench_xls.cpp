// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the record table as .xls: a full sheet against python3-xlwt, a million rows, and a
// million rows through the window's Export action.
#include "DataModel.h"
#include "DmmData.h"
#include "TableColumn.h"
#include "Widget.h"
#include "WorkbookExport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int SheetRows = 65535;
constexpr int MillionRows = 1000000;
constexpr int Runs = 5;
constexpr int BaselineRuns = 3;

const DmmMode voltage(3 << 8, 5, QStringLiteral("DCV"));
const QStringList titles{"No.", "Date/Time", "Function", "Range", "Value", "Unit"};

// A record table as the window holds it, one reading a second.
class Table
{
public:
    explicit Table(int rows) : descriptors(titles.size())
    {
        QList<TableColumn *> columns;
        for (int i = 0; i < titles.size(); ++i) {
            descriptors[i].title = titles.at(i);
            columns << &descriptors[i];
        }
        model.reset(new DataModel(columns));
        fill(model.data(), rows);
    }

    static void fill(DataModel *model, int rows)
    {
        // UTC: the same texts, without a time-zone lookup per reading while the table fills.
        const QDateTime first(QDate(2026, 12, 17), QTime(9, 5, 7), Qt::UTC);
        for (int row = 0; row < rows; ++row) {
            auto *data = new DmmData(&voltage);
            data->setDateTime(first.addSecs(row));
            data->setFunction(QStringLiteral("DCV"));
            data->setRange(QStringLiteral("20V"));
            data->setValueText(QString::number(row * 0.001, 'f', 3));
            data->setUnit(QStringLiteral("V"));
            model->append(data);
        }
    }

    // Milliseconds for one export.
    qint64 write(const QString &fileName) const
    {
        QElapsedTimer timer;
        timer.start();
        if (WorkbookExport::write(*model, titles, fileName) != WorkbookExport::Result::Saved) {
            std::printf("error: export failed\n");
            std::exit(1);
        }
        return timer.elapsed();
    }

private:
    QVector<TableColumn> descriptors;
    QScopedPointer<DataModel> model;
};

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double currentRssMb()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    return status.readAll().split(' ').value(1).toDouble() * ::sysconf(_SC_PAGESIZE) /
           (1024.0 * 1024.0);
}

// In a process of its own, so that its peak memory is the million-row export's alone.
int writeMillion(const QString &fileName)
{
    const Table table(MillionRows);
    std::printf("model_rss_mb_1m: %.1f\n", currentRssMb());
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    std::printf("xls_write_ms_1m: %lld\n", table.write(fileName));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    std::printf("xls_cpu_user_ms_1m: %.0f\n", ms(after.ru_utime) - ms(before.ru_utime));
    std::printf("xls_cpu_system_ms_1m: %.0f\n", ms(after.ru_stime) - ms(before.ru_stime));
    std::printf("xls_page_faults_1m: %ld\n", after.ru_minflt - before.ru_minflt);
    std::printf("xls_peak_rss_mb_1m: %.1f\n", peakRssMb());
    std::printf("xls_file_bytes_1m: %lld\n", QFileInfo(fileName).size());
    return 0;
}

// The window's Export action on a million recorded rows, answered like a user would: the
// longest time its event loop went without a turn, from the file dialog's answer to the
// question that follows a finished export.
int exportFromWindow(const QString &fileName)
{
    Widget window;
    window.show();
    auto *model = qobject_cast<DataModel *>(window.findChild<QTableView *>()->model());
    if (!model) {
        std::printf("error: the window has no record table\n");
        return 1;
    }
    Table::fill(model, MillionRows);

    QElapsedTimer clock;
    qint64 lastTurn = -1;
    qint64 longest = 0;
    QTimer turns;
    turns.setTimerType(Qt::PreciseTimer);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTurn >= 0)
            longest = qMax(longest, now - lastTurn);
        lastTurn = now;
    });
    // Every box is answered from outside the timer's slot: a box opened inside it (the save
    // dialog's "replace?" when the file exists) would wait there for a person, since a timer
    // does not fire again while its slot runs.
    QString question;
    bool nameGiven = false;
    QPointer<QMessageBox> answered;
    QTimer answers;
    QObject::connect(&answers, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            if (nameGiven)
                return;
            nameGiven = true;
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(fileName);
            clock.start();
            turns.start(1);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (box == answered)
                return;
            answered = box;
            // Replacing the million-row file of the step before is the user's wish here.
            const bool replace = box->text().contains(QLatin1String("already exists"));
            if (!replace) {
                turns.stop();
                question = box->text();
            }
            QAbstractButton *button = box->button(replace ? QMessageBox::Yes : QMessageBox::No);
            if (!button)
                button = box->button(QMessageBox::Ok);
            QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
        }
    });
    answers.start(5);
    window.findChild<QAction *>(QStringLiteral("actionExport"))->trigger();
    if (!question.startsWith(QStringLiteral("The datas is exported successfully."))) {
        std::printf("error: the window's export failed\n");
        return 1;
    }
    std::printf("xls_window_export_ms_1m: %lld\n", clock.elapsed());
    std::printf("xls_ui_block_ms_1m: %.0f\n", longest / 1e6);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--window") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        // The window's journals, and any it would offer to restore, stay the benchmark's own.
        QTemporaryDir state;
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
        return exportFromWindow(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--million") == 0)
        return writeMillion(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.xls"));
    {
        const Table table(SheetRows);
        QVector<qint64> times;
        for (int run = 0; run < Runs; ++run)
            times.append(table.write(ours));
        std::sort(times.begin(), times.end());
        const double oursMs = times.at(Runs / 2);
        std::printf("xls_rows: %d\n", SheetRows);
        std::printf("xls_write_ms: %.0f\n", oursMs);
        std::printf("xls_peak_rss_mb: %.1f\n", peakRssMb());
        std::printf("xls_file_bytes: %lld\n", QFileInfo(ours).size());
        std::fflush(stdout);

        const QString baseline = dir.filePath(QStringLiteral("xlwt.xls"));
        QProcess xlwt;
        xlwt.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(XLWT_BASELINE_SCRIPT), baseline, QString::number(SheetRows),
                    QString::number(BaselineRuns)});
        if (!xlwt.waitForFinished(600000) || xlwt.exitCode() != 0) {
            std::printf("xlwt: not available (%s)\n",
                        xlwt.readAllStandardError().trimmed().constData());
        } else {
            const QByteArray output = xlwt.readAllStandardOutput();
            std::printf("%s", output.constData());
            double xlwtMs = 0;
            for (const QByteArray &line : output.split('\n')) {
                if (line.startsWith("xlwt_write_ms:"))
                    xlwtMs = line.mid(line.indexOf(':') + 1).trimmed().toDouble();
            }
            std::printf("xlwt_file_bytes: %lld\n", QFileInfo(baseline).size());
            std::printf("xlwt_vs_ours: %.1f\n", oursMs > 0 ? xlwtMs / oursMs : 0.0);
        }
        std::fflush(stdout);
    }

    for (const QString &mode : {QStringLiteral("--million"), QStringLiteral("--window")}) {
        QProcess million;
        million.setProcessChannelMode(QProcess::ForwardedChannels);
        million.start(QCoreApplication::applicationFilePath(),
                      {mode, dir.filePath(QStringLiteral("million.xls"))});
        if (!million.waitForFinished(600000) || million.exitCode() != 0)
            std::printf("error: the million-row export (%s) failed\n", qPrintable(mode));
    }
    return 0;
}
