// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a workbook of many sheets onto a really full disk: the save fails, the old file stays
// and nothing is left beside it.
#include "CellRange.h"
#include "FullFileSystem.h"
#include "Workbook.h"
#include "Worksheet.h"
#include "XlsWriter.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_XlsFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void refusedWriteKeepsTheOldFile();
};

void tst_XlsFullDisk::refusedWriteKeepsTheOldFile()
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

    QVERIFY(!XlsWriter::save(workbook, fileName));

    QCOMPARE(contents(fileName), old);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{QStringLiteral("fill"), QStringLiteral("run.xls")}));
}

QTEST_GUILESS_MAIN(tst_XlsFullDisk)
#include "tst_XlsFullDisk.moc"
