// Whole-or-absent writing on a really full disk, through a temporary and in place.
#include "FullFileSystem.h"
#include "SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class tst_SafeFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void fullDisk_data();
    void fullDisk();
};

void tst_SafeFileWriter::fullDisk_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<int>("newSize");
    QTest::addColumn<bool>("replaced");

    // The old file holds one block; a longer file needs blocks the disk does not have.
    QTest::newRow("temporary refused, no fallback") << false << 100 << false;
    QTest::newRow("in place, longer than the old file") << true << 20000 << false;
    QTest::newRow("in place, within the old file's block") << true << 300 << true;
}

void tst_SafeFileWriter::fullDisk()
{
    QFETCH(bool, inPlace);
    QFETCH(int, newSize);
    QFETCH(bool, replaced);

    FullFileSystem disk(64, 16);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.reason()));
    const QString fileName = disk.filePath(QStringLiteral("options.xml"));
    const QByteArray old(200, 'o');
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
    }
    QVERIFY(disk.fill());
    QVERIFY(disk.takeInodes());
    const QStringList before = QDir(disk.path()).entryList(QDir::Files);

    const QByteArray contents(newSize, 'n');
    const bool written = SafeFileWriter::write(
        fileName, [&](QIODevice &device) { return device.write(contents) == contents.size(); },
        inPlace ? SafeFileWriter::Fallback::WriteInPlace : SafeFileWriter::Fallback::None);

    QCOMPARE(written, replaced);
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), replaced ? contents : old);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), before);
}

QTEST_GUILESS_MAIN(tst_SafeFileWriter)
#include "tst_SafeFileWriter.moc"
