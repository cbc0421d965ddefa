// Writing a full record table (65,535 readings) as .xls, against python3-xlwt in the same run.
#include "DataModel.h"
#include "DmmData.h"
#include "TableColumn.h"
#include "WorkbookExport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int Rows = 65535;
constexpr int Runs = 5;
constexpr int BaselineRuns = 3;

const DmmMode voltage(3 << 8, 5, QStringLiteral("DCV"));

// A full record table, as the window holds it.
void record(DataModel *model)
{
    const QDateTime first(QDate(2026, 12, 17), QTime(9, 5, 7));
    for (int row = 0; row < Rows; ++row) {
        auto *data = new DmmData(&voltage);
        data->setDateTime(first.addSecs(row));
        data->setFunction(QStringLiteral("DCV"));
        data->setRange(QStringLiteral("20V"));
        data->setValueText(QString::number(row * 0.001, 'f', 3));
        data->setUnit(QStringLiteral("V"));
        model->append(data);
    }
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.xls"));
    const QStringList titles{"No.", "Date/Time", "Function", "Range", "Value", "Unit"};
    QVector<TableColumn> descriptors(titles.size());
    QList<TableColumn *> columns;
    for (int i = 0; i < titles.size(); ++i) {
        descriptors[i].title = titles.at(i);
        columns << &descriptors[i];
    }
    DataModel model(columns);
    record(&model);

    QVector<qint64> times;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (WorkbookExport::write(model, titles, ours) != WorkbookExport::Result::Saved) {
            std::printf("error: export failed\n");
            return 1;
        }
        times.append(timer.elapsed());
    }
    std::sort(times.begin(), times.end());
    const double oursMs = times.at(Runs / 2);
    std::printf("xls_rows: %d\n", Rows);
    std::printf("xls_write_ms: %.0f\n", oursMs);
    std::printf("xls_peak_rss_mb: %.1f\n", peakRssMb());
    std::printf("xls_file_bytes: %lld\n", QFileInfo(ours).size());

    const QString baseline = dir.filePath(QStringLiteral("xlwt.xls"));
    QProcess xlwt;
    xlwt.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(XLWT_BASELINE_SCRIPT), baseline, QString::number(Rows),
                QString::number(BaselineRuns)});
    if (!xlwt.waitForFinished(600000) || xlwt.exitCode() != 0) {
        std::printf("xlwt: not available (%s)\n",
                    xlwt.readAllStandardError().trimmed().constData());
        return 0;
    }
    const QByteArray output = xlwt.readAllStandardOutput();
    std::printf("%s", output.constData());
    double xlwtMs = 0;
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("xlwt_write_ms:"))
            xlwtMs = line.mid(line.indexOf(':') + 1).trimmed().toDouble();
    }
    std::printf("xlwt_file_bytes: %lld\n", QFileInfo(baseline).size());
    std::printf("xlwt_vs_ours: %.1f\n", oursMs > 0 ? xlwtMs / oursMs : 0.0);
    return 0;
}
