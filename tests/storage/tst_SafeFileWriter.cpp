// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-or-absent writing on a really full disk.
#include "FullFileSystem.h"
#include "SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class tst_SafeFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void fullDiskKeepsTheOldFile();
};

// No room and no inode left for the temporary: the old file stays and nothing is left beside it.
void tst_SafeFileWriter::fullDiskKeepsTheOldFile()
{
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

    const QByteArray contents(100, 'n');
    QVERIFY(!SafeFileWriter::write(
        fileName, [&](QIODevice &device) { return device.write(contents) == contents.size(); }));

    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), before);
}

QTEST_GUILESS_MAIN(tst_SafeFileWriter)
#include "tst_SafeFileWriter.moc"
