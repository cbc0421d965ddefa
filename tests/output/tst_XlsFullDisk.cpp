// Writing a workbook onto a really full disk: the old file stays, and the writer gives up at
// the first refused write instead of building the rest of the file in memory.
#include "CellRange.h"
#include "FullFileSystem.h"
#include "Workbook.h"
#include "Worksheet.h"
#include "XlsWriter.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/resource.h>

namespace {

QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 peakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

} // namespace

class tst_XlsFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void stopsAtTheRefusedWrite();
};

void tst_XlsFullDisk::stopsAtTheRefusedWrite()
{
    FullFileSystem disk(256);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.reason()));
    const QString fileName = disk.filePath(QStringLiteral("run.xls"));
    Workbook small;
    small.sheet(0)->setValue(1, 1, QStringLiteral("old"));
    QVERIFY(XlsWriter::save(small, fileName));
    const QByteArray old = contents(fileName);
    QVERIFY(!old.isEmpty());

    // Sixteen full sheets of one column: 8 MB of cells, a stream of 36 MB, of which the disk
    // refuses the first piece.
    constexpr int Sheets = 16;
    Workbook workbook;
    for (int i = 1; i < Sheets; ++i)
        workbook.insertSheet(i);
    for (int i = 0; i < Sheets; ++i)
        workbook.sheet(i)->setValues(CellRange(1, 1, CellRange::MaxRows, 1), 7);
    QVERIFY(disk.fill());

    const qint64 before = peakMemory();
    QVERIFY(!XlsWriter::save(workbook, fileName));
    // No more than the sheet under way was built: each sheet's records take about 2 MB.
    const qint64 grown = peakMemory() - before;
    QVERIFY2(grown < 8 << 20, qPrintable(QStringLiteral("%1 bytes more memory").arg(grown)));

    QCOMPARE(contents(fileName), old);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{QStringLiteral("fill"), QStringLiteral("run.xls")}));
}

QTEST_GUILESS_MAIN(tst_XlsFullDisk)
#include "tst_XlsFullDisk.moc"
