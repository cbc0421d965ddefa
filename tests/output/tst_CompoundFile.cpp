// SPDX-License-Identifier: GPL-3.0-or-later
// The container around large streams: FAT sector counts around the header's 109 and DIFAT.
#include "CompoundFile.h"
#include "Workbook.h"
#include "Worksheet.h"
#include "XlsReader.h"
#include "XlsWriter.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// Checks how the container's allocation tables grow with the stream it holds. A small workbook is
// written to memory, its record stream is cut out and put into a new container, and zeros lengthen
// it to the sector count of the data row. The header's two counts and the file size must then
// match, and the marker cell must still be readable.
class tst_CompoundFile : public QObject
{
    Q_OBJECT

private slots:
    void fatBoundaries_data();
    void fatBoundaries();
};

void tst_CompoundFile::fatBoundaries_data()
{
    QTest::addColumn<int>("streamSectors");
    QTest::addColumn<int>("fatSectors");
    QTest::addColumn<int>("difatSectors");

    // Each FAT sector maps 128 sectors, the FAT's and the directory's own included.
    QTest::newRow("108 FAT sectors, full") << 13715 << 108 << 0;
    // The stream, one directory sector and the tables themselves must fit: 13,715 + 1 + 108 is
    // 13,824, exactly 108 * 128, so one more stream sector needs a 109th FAT sector.
    QTest::newRow("109 FAT sectors, first") << 13716 << 109 << 0;
    QTest::newRow("109 FAT sectors, full") << 13842 << 109 << 0;
    QTest::newRow("110 FAT sectors, one DIFAT") << 13843 << 110 << 1;
    // A DIFAT sector lists 127 FAT sectors and links to the next one; 109 + 127 is 236.
    QTest::newRow("236 FAT sectors, one DIFAT full") << 29970 << 236 << 1;
    QTest::newRow("237 FAT sectors, two DIFAT") << 29971 << 237 << 2;
}

void tst_CompoundFile::fatBoundaries()
{
    QFETCH(int, streamSectors);
    QFETCH(int, fatSectors);
    QFETCH(int, difatSectors);

    // A real workbook, lengthened by zeros after its last record.
    Workbook workbook;
    workbook.sheet(0)->setValue(2, 3, QStringLiteral("marker"));
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    QVERIFY(XlsWriter::write(workbook, &stream));
    // The stream as the directory gives its size (padded to the mini stream cutoff).
    const QByteArray small = stream.data();
    const quint32 directory = qFromLittleEndian<quint32>(small.constData() + 0x30);
    // The header takes the place of one sector, hence 1 + directory. The stream is the second
    // 128-byte directory entry, with its size at offset 120.
    const quint32 size = qFromLittleEndian<quint32>(
        small.constData() + (1 + directory) * CompoundFile::SectorSize + 128 + 120);
    // This relies on the stream starting in sector 0, directly behind the header.
    const QByteArray records = small.mid(CompoundFile::SectorSize, int(size));

    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("large.xls"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    CompoundFile container(&file, QStringLiteral("Workbook"));
    QVERIFY(container.append(records));
    QVERIFY(container.append(
        QByteArray(streamSectors * CompoundFile::SectorSize - container.streamSize(), '\0')));
    QVERIFY(container.finish());
    file.close();

    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(CompoundFile::SectorSize);
    QCOMPARE(int(qFromLittleEndian<quint32>(header.constData() + 0x2C)), fatSectors);
    QCOMPARE(int(qFromLittleEndian<quint32>(header.constData() + 0x48)), difatSectors);
    QCOMPARE(file.size(),
             qint64(1 + streamSectors + 1 + fatSectors + difatSectors) * CompoundFile::SectorSize);
    file.close();

    const QJsonObject report = XlsReader::read(fileName);
    QCOMPARE(XlsReader::cell(report, 1, 2).value("value").toString(), QStringLiteral("marker"));
}

QTEST_GUILESS_MAIN(tst_CompoundFile)
#include "tst_CompoundFile.moc"
