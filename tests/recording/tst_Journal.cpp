// SPDX-License-Identifier: GPL-3.0-or-later
// Journals on disk: written off the caller's thread, ended cleanly, pruned, and failing once.
#include "DmmData.h"
#include "FullFileSystem.h"
#include "JournalFile.h"
#include "JournalFolder.h"
#include "JournalWriter.h"
#include "LocalOffsetCache.h"
#include "RecordingReader.h"

#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <mutex>
#include <sqlite3.h>
#include <time.h>

namespace {

// sample() passes the address of this mode to each reading, so it must outlast readings that are
// still waiting in a writer.
const DmmMode acVolts(2 << 8, 5, QStringLiteral("AC V"));

// Readings lie 100 ms apart, so a time read back tells which reading it belongs to: number 2500 is
// 250000 ms after number 0.
qint64 timeOf(int i)
{
    return 1797500000000LL + i * 100;
}

// Makes a new reading on each call and hands it over; the tests pass it straight to the writer and
// never delete it.
const DmmData *sample(int i)
{
    auto *data = new DmmData(&acVolts);
    // A fixed offset two hours west of UTC, so that the offset read back does not depend on the
    // machine's time zone.
    data->setDateTime(QDateTime::fromMSecsSinceEpoch(timeOf(i), Qt::OffsetFromUTC, -7200));
    data->setFunction(QStringLiteral("AC V"));
    data->setRange(QStringLiteral("600mV"));
    // The value is in volts while text and unit are in millivolts: number 2500 has the value 2.5
    // and shows "2500" with "mV".
    data->setValue(0.001 * i);
    data->setValueText(QString::number(i));
    data->setUnit(QStringLiteral("mV"));
    data->setAcDc(QStringLiteral("AC"));
    return data;
}

RunInfo run()
{
    return RunInfo::begin(QStringLiteral("DV215340"), QStringLiteral("1.03"),
                          QStringLiteral("DV215340"), QStringLiteral("Virtual meter"), true);
}

// Gives SQLite's own verdict, "ok" for a sound file. If the file cannot be opened or queried the
// result stays empty, so a comparison with "ok" fails then too.
QString integrity(const QString &fileName)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    QString result;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        result =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    // The column text belongs to the statement, so it has been copied into the result before this
    // call.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

// Collects what a writer reports. The writer works on a thread of its own, so the list is guarded
// by a mutex. The callback keeps a pointer to this object, which therefore has to be declared
// before the writer and outlive it.
struct Failures
{
    std::mutex mutex;
    QStringList reasons;
    std::function<void(const QString &)> callback()
    {
        return [this](const QString &reason) {
            std::lock_guard<std::mutex> lock(mutex);
            reasons << reason;
        };
    }
    // Returns a copy and leaves the list as it is, so the counts in the tests cover the whole time
    // since the start.
    QStringList taken()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reasons;
    }
};

} // namespace

// Feeds readings to a JournalWriter and looks at the files it leaves. Writing happens in the
// background, so a test calls flush(), polls the committed count or lets the writer go out of
// scope before it reads a file. The files are then checked from outside, through JournalFile,
// JournalFolder, RecordingReader and SQLite itself. Nearly every test has its own temporary
// folder, so no journal of one can be pruned or listed by another.
class tst_Journal : public QObject
{
    Q_OBJECT

private slots:
    void writeReadAndEnd();
    void newJournalEndsTheLast();
    void committedWithoutFlush();
    void prune();
    void folderCannotBeMade();
    void fullDisk();
    void localOffsets();
};

void tst_Journal::writeReadAndEnd()
{
    QTemporaryDir dir;
    // Neither of the two folder levels exists yet; the writer has to make both.
    const QString folder = dir.filePath("state/recordings");
    const QString name = JournalFolder::newFileName(folder, QDateTime::currentDateTime());
    Failures failures;
    {
        // The inner block matters: leaving it destroys the writer, which must write what is still
        // waiting and end the journal without a call to close().
        JournalWriter writer(folder, JournalFolder::keepBytes, failures.callback());
        writer.open(name, run(), 25);
        for (int i = 0; i < 2500; ++i)
            writer.append(sample(i));
        writer.flush();
        // Still being written: another window must not take it for an interrupted one.
        QVERIFY(!JournalFile::status(name).readable);
        // Appended after the last flush, so only the writer's destructor can bring it to disk. It
        // is the 2501st reading, which the checks below count.
        writer.append(sample(2500));
    }
    QVERIFY(failures.taken().isEmpty());
    QCOMPARE(integrity(name), QStringLiteral("ok"));
    const JournalFile::Status status = JournalFile::status(name);
    QVERIFY(status.readable);
    QVERIFY(status.endedCleanly);
    QCOMPARE(status.readings, qint64(2501));

    LoadedRecording recording;
    QCOMPARE(RecordingReader().read(name, &recording), RecordingReader::Result::Read);
    QCOMPARE(recording.functionCode, 25);
    QCOMPARE(int(recording.readings.size()), 2501);
    QCOMPARE(recording.skipped, 0);
    // The last reading is the one from after the flush. Its value is 0.001 * 2500 = 2.5 in the
    // base unit, although it was shown in millivolts.
    const Reading &last = recording.readings.back();
    QCOMPARE(last.msecsSinceEpoch, timeOf(2500));
    QCOMPARE(last.utcOffsetSeconds, -7200);
    QCOMPARE(last.value, 2.5);
    QCOMPARE(last.valueText, QStringLiteral("2500"));
    QCOMPARE(last.baseUnit, QStringLiteral("V"));
    QCOMPARE(last.coupling, QStringLiteral("AC"));
}

void tst_Journal::newJournalEndsTheLast()
{
    QTemporaryDir dir;
    const QDateTime start = QDateTime::currentDateTime();
    const QString first = JournalFolder::newFileName(dir.path(), start);
    const QString second = JournalFolder::newFileName(dir.path(), start.addSecs(1));
    // Names made at a later time sort later, so sorting by name is sorting by age.
    QVERIFY(first < second);
    JournalWriter writer(dir.path(), JournalFolder::keepBytes, nullptr);
    writer.open(first, run(), 1);
    writer.append(sample(1));
    // No close() before this: opening a journal has to end the one before it.
    writer.open(second, run(), 1);
    writer.append(sample(2));
    writer.flush();
    QVERIFY(JournalFile::status(first).endedCleanly);
    QCOMPARE(JournalFolder::journals(dir.path()), QStringList({first, second}));
    // A status read or a restore marks a journal as ended by hand as well.
    writer.close();
    writer.flush();
    QVERIFY(JournalFile::status(second).endedCleanly);
    // Marking a journal that has already ended is no error.
    QVERIFY(JournalFile::markEndedCleanly(second));
}

void tst_Journal::committedWithoutFlush()
{
    // More readings at once than a transaction holds, then a few: every one reaches the disk
    // by itself, in transactions cut by size and by time, and is counted once.
    QTemporaryDir dir;
    const QDateTime start = QDateTime::currentDateTime();
    const QString first = JournalFolder::newFileName(dir.path(), start);
    const QString second = JournalFolder::newFileName(dir.path(), start.addSecs(1));
    JournalWriter writer(dir.path(), JournalFolder::keepBytes, nullptr);
    QCOMPARE(writer.committedReadings(), qint64(0));
    writer.open(first, run(), 1);
    // Three full transactions and seven readings more. The seven never fill a transaction, so only
    // the time limit can commit them.
    const int many = 3 * JournalWriter::commitRows + 7;
    for (int i = 0; i < many; ++i)
        writer.append(sample(i));
    // Polls while running the event loop, since no flush is called that would force the commit.
    QTRY_COMPARE(writer.committedReadings(), qint64(many));
    writer.append(sample(many));
    QTRY_COMPARE(writer.committedReadings(), qint64(many + 1));
    writer.open(second, run(), 1);
    for (int i = 0; i < 5; ++i)
        writer.append(sample(i));
    writer.close();
    writer.flush();
    // The count runs on across journals: many + 1 from the first and 5 from the second.
    QCOMPARE(writer.committedReadings(), qint64(many + 6));
    QCOMPARE(JournalFile::status(first).readings, qint64(many + 1));
    QCOMPARE(JournalFile::status(second).readings, qint64(5));
    QCOMPARE(integrity(first), QStringLiteral("ok"));
}

void tst_Journal::prune()
{
    QTemporaryDir dir;
    // Three old journals of 1000 bytes each (one with its WAL beside it), then a new one.
    const QStringList old = {dir.filePath("2020-01-01_00-00-00.000.sqlite"),
                             dir.filePath("2020-01-02_00-00-00.000.sqlite"),
                             dir.filePath("2020-01-03_00-00-00.000.sqlite")};
    for (const QString &name : old) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000, 'x'));
    }
    // The WAL belongs to the oldest journal and must go with it, or its space would stay in use.
    QFile wal(old[0] + "-wal");
    QVERIFY(wal.open(QIODevice::WriteOnly));
    wal.write(QByteArray(1000, 'x'));
    wal.close();
    QFile unrelated(dir.filePath("notes.txt"));
    QVERIFY(unrelated.open(QIODevice::WriteOnly));
    unrelated.close();

    const QString current = JournalFolder::newFileName(dir.path(), QDateTime::currentDateTime());
    {
        // The old files take 4000 bytes together with the WAL, so a limit of 2500 forces the
        // writer to remove at least the oldest when it opens the new journal.
        JournalWriter writer(dir.path(), 2500, nullptr);
        writer.open(current, run(), 1);
        writer.append(sample(1));
        writer.flush();
        const QStringList kept = JournalFolder::journals(dir.path());
        QVERIFY(kept.contains(current));
        QVERIFY(!kept.contains(old[0]));
        QVERIFY(!QFile::exists(old[0] + "-wal"));
        QVERIFY(QFile::exists(unrelated.fileName()));
        qint64 total = 0;
        for (const QString &name : kept)
            total += QFileInfo(name).size();
        // An SQLite file can be larger than 2500 bytes by itself. In that case the total may be
        // over the limit, but only if every old journal is gone.
        QVERIFY2(total <= 2500 || kept == QStringList{current}, qPrintable(kept.join(' ')));
    }
    // The open journal stays even when it alone is past the limit.
    JournalWriter writer(dir.path(), 10, nullptr);
    // Five seconds ahead, so the name differs from the journal before and sorts after it.
    const QString next =
        JournalFolder::newFileName(dir.path(), QDateTime::currentDateTime().addSecs(5));
    writer.open(next, run(), 1);
    writer.flush();
    QCOMPARE(JournalFolder::journals(dir.path()), QStringList{next});
}

void tst_Journal::folderCannotBeMade()
{
    QTemporaryDir dir;
    // A plain file where the parent folder should be makes creating the folder fail, whatever
    // rights the user has.
    QFile blocker(dir.filePath("state"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = dir.filePath("state/recordings");
    Failures failures;
    JournalWriter writer(folder, JournalFolder::keepBytes, failures.callback());
    writer.open(JournalFolder::newFileName(folder, QDateTime::currentDateTime()), run(), 1);
    for (int i = 0; i < 100; ++i)
        writer.append(sample(i));
    writer.flush();
    // One message for the open and the hundred readings that followed, not one for each.
    QCOMPARE(failures.taken().size(), 1);
    QVERIFY2(failures.taken().first().contains("folder"), qPrintable(failures.taken().first()));
    // The next journal fails the same way: said again only to the writer's owner, which shows
    // it once. Once the folder can be made, the writer says the journals are written again.
    QVERIFY(blocker.remove());
    writer.open(JournalFolder::newFileName(folder, QDateTime::currentDateTime()), run(), 1);
    writer.flush();
    QCOMPARE(failures.taken().size(), 2);
    QCOMPARE(failures.taken().last(), QString());
}

void tst_Journal::fullDisk()
{
    FullFileSystem disk(256, 64);
    // Where the small file system cannot be mounted the test is skipped with the reason, not
    // failed.
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.reason()));
    Failures failures;
    const QString name = JournalFolder::newFileName(disk.path(), QDateTime::currentDateTime());
    JournalWriter writer(disk.path(), JournalFolder::keepBytes, failures.callback());
    writer.open(name, run(), 1);
    writer.append(sample(0));
    // The first reading has to be on disk before the space runs out, so that the failure hits a
    // journal already in use.
    writer.flush();
    QVERIFY(disk.fill());
    for (int i = 1; i < 20000; ++i)
        writer.append(sample(i));
    writer.flush();
    for (int i = 0; i < 100; ++i)
        writer.append(sample(i));
    writer.close();
    writer.flush();
    // Nearly twenty thousand readings, a hundred more after the failure and the close together
    // give a single message.
    QCOMPARE(failures.taken().size(), 1);
    QVERIFY2(failures.taken().first().contains("full"), qPrintable(failures.taken().first()));
}

void tst_Journal::localOffsets()
{
    // A zone with summer time: the cached offset must follow both changes of the year.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library reads TZ again only when told to.
    tzset();
    LocalOffsetCache cache;
    // The days the clocks change in spring and autumn, and a turn of the year with no change.
    for (const QDate &day : {QDate(2026, 3, 29), QDate(2026, 10, 25), QDate(2026, 12, 31)}) {
        const QDateTime start(day.addDays(-1), QTime(22, 0));
        // Steps of seven minutes from 22:00 the evening before cover the eight hours around the
        // change. The 13 seconds keep the times off full minutes.
        for (int minutes = 0; minutes < 8 * 60; minutes += 7) {
            const QDateTime local = start.addSecs(minutes * 60 + 13);
            const QDateTime fixed = cache.fixed(local);
            QCOMPARE(fixed.toMSecsSinceEpoch(), local.toMSecsSinceEpoch());
            QCOMPARE(fixed.offsetFromUtc(), local.offsetFromUtc());
            QCOMPARE(fixed.toString("yyyy-MM-dd hh:mm:ss"), local.toString("yyyy-MM-dd hh:mm:ss"));
        }
    }
    // Only local times need an offset worked out; a UTC time must come back equal.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(5, Qt::UTC);
    QCOMPARE(cache.fixed(utc), utc);
    // A null array means the variable was not set at all, which is not the same as set but empty,
    // so it is removed again and not set to nothing.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

QTEST_GUILESS_MAIN(tst_Journal)
#include "tst_Journal.moc"
