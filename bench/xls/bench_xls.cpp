// Writing a full record table (65,535 readings) as .xls, against python3-xlwt in the same run.
#include "AutomationObject.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

using Object = QScopedPointer<AutomationObject>;

constexpr int Rows = 65535;
constexpr int Runs = 5;
constexpr int BaselineRuns = 3;

// The record table's display values: number, date-time text, function, range, value, unit.
QVariantList tableBlock()
{
    const QDateTime first(QDate(2026, 12, 17), QTime(9, 5, 7));
    QVariantList block;
    block.reserve(Rows);
    for (int row = 0; row < Rows; ++row) {
        block.append(QVariant(QVariantList{
            row + 1, first.addSecs(row).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
            QStringLiteral("DCV"), QStringLiteral("20V"), QString::number(row * 0.001, 'f', 3),
            QStringLiteral("V")}));
    }
    return block;
}

// The export's automation calls from start to save.
bool exportBlock(const QVariantList &block, const QString &fileName)
{
    const QStringList titles{"No.", "Date/Time", "Function", "Range", "Value", "Unit"};
    AutomationObject excel;
    excel.setControl(QStringLiteral("Excel.Application"));
    excel.dynamicCall("SetVisible(bool)", false);
    excel.setProperty("DisplayAlerts", false);
    Object(excel.querySubObject("Workbooks"))->dynamicCall("Add");
    Object workbook(excel.querySubObject("ActiveWorkBook"));
    Object sheet(Object(workbook->querySubObject("Sheets"))->querySubObject("Item(int)", 1));
    for (int column = 1; column <= titles.size(); ++column)
        Object(sheet->querySubObject("Cells(int,int)", 1, column))
            ->dynamicCall("Value", titles.at(column - 1));
    const char *range = "Range(const QString&)";
    const int lastRow = Rows + 1;
    Object(sheet->querySubObject(range, QStringLiteral("B2:B%1").arg(lastRow)))
        ->dynamicCall("SetNumberFormat(const QString&)", QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    Object(sheet->querySubObject(range, QStringLiteral("C2:F%1").arg(lastRow)))
        ->dynamicCall("SetNumberFormat(const QString&)", QStringLiteral("@"));
    Object(sheet->querySubObject(range, QStringLiteral("A2:F%1").arg(lastRow)))
        ->setProperty("Value", block);
    Object used(sheet->querySubObject("UsedRange"));
    Object(used->querySubObject("Columns"))->dynamicCall("AutoFit");
    const bool saved = workbook
                           ->dynamicCall("SaveAs(const QString &,int,QString,QString,bool,bool)",
                                         QDir::toNativeSeparators(fileName), -4143, QString(),
                                         QString(), false, false)
                           .toBool();
    workbook->dynamicCall("Close(Boolean)", false);
    excel.dynamicCall("Quit(void)");
    return saved;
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
    const QVariantList block = tableBlock();

    QVector<qint64> times;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!exportBlock(block, ours)) {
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
