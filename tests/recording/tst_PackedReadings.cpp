// SPDX-License-Identifier: GPL-3.0-or-later
// Packed readings give back every text and time exactly as they were given: texts that pack and
// texts that do not, times in every offset and far from now, many combinations, joined stores.
#include "PackedReadings.h"

#include <QTimeZone>
#include <QtTest>
#include <ctime>

namespace {

const QString stampFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// One reading as it was given to a store, kept to compare with what the store gives back.
struct Row
{
    QDateTime time;
    QString function;
    QString range;
    QString text;
    QString unit;
};

void append(PackedReadings *store, const Row &row)
{
    store->append(row.time, row.function, row.range, row.text, row.unit);
}

// QDateTime's comparison looks only at the moment, not at the offset. The stamp text shows the
// local clock time, so it is what catches a wrong offset here.
bool same(const PackedReadings &store, int index, const Row &row)
{
    return store.valueText(index) == row.text && store.function(index) == row.function &&
           store.range(index) == row.range && store.unit(index) == row.unit &&
           store.dateTime(index) == row.time &&
           store.stampText(index) == row.time.toString(stampFormat);
}

// Rows of many kinds: functions, units and offsets change, times lie years apart (across the
// high halves of the millisecond count), and every fifth text does not pack.
QVector<Row> mixedRows(int count, int seed)
{
    QVector<Row> rows;
    // Starts ten years before 1970, so the first rows have negative millisecond counts.
    const qint64 start = QDateTime(QDate(1960, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        // Neighbouring rows are 7 apart in k and so 7 * 37 = 259 days apart in time, while the low
        // 32 bits of a millisecond count wrap after about 50 days. Three functions, four ranges
        // and five offsets give 60 combinations, and since 7 shares no factor with 60 all of them
        // turn up.
        const int k = i * 7 + seed;
        Row row;
        row.time = QDateTime::fromMSecsSinceEpoch(start + qint64(k) * 86400000LL * 37 + k % 1000,
                                                  Qt::OffsetFromUTC, (k % 5 - 2) * 1800);
        row.function = QStringLiteral("F%1").arg(k % 3);
        row.range = QStringLiteral("R%1").arg(k % 4);
        row.unit = k % 2 ? QStringLiteral("mV") : QStringLiteral("kΩ");
        // These texts repeat, as k % 11 allows few different ones. The others are plain numbers: k
        // = 7 gives "1.75".
        row.text = k % 5 == 0 ? QStringLiteral("x%1").arg(k % 11) : QString::number(k * 0.25);
        rows << row;
    }
    return rows;
}

} // namespace

// Puts readings into a PackedReadings store and asks for them again, by text, by time and after
// joining and erasing. The expected values come from the strings and QDateTime objects that went
// in, with Qt's own formatting as the measure for the stamps. A text or time that does not suit
// the packed form must come back just as exactly as one that does.
class tst_PackedReadings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textsComeBackExactly_data();
    void textsComeBackExactly();
    void timesAsShown_data();
    void timesAsShown();
    void manyKindsJoinedAndErased();
};

void tst_PackedReadings::initTestCase()
{
    // A local clock with summer time, whatever the machine's: the local rows lie next to a
    // change of offset.
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

void tst_PackedReadings::textsComeBackExactly_data()
{
    QTest::addColumn<QString>("text");
    // Signs, spaces, exponents and overload texts are here because a number rebuilt from its value
    // would lose them: "+1.0" must not return as "1.0". The text also names its test row.
    for (const char *text : {"", "0", "5.0123", "-12.3456", "-1234.567", "12345678", "123456789",
                             "OL", "-OL", " 0.L", "0.L ", "  ", "1.2e-3", "+1.0", "ol", "----"})
        QTest::newRow(text) << QString::fromLatin1(text);
    QTest::newRow("not Latin") << QStringLiteral("数值 1");
    // This is the mathematical minus sign, not the ASCII hyphen, and it must not be turned into
    // one.
    QTest::newRow("sign") << QStringLiteral("−1.0");
    QTest::newRow("long") << QString(40, QLatin1Char('9'));
}

void tst_PackedReadings::textsComeBackExactly()
{
    QFETCH(QString, text);
    PackedReadings store;
    const QDateTime time(QDate(2026, 12, 17), QTime(9, 5, 7), Qt::UTC);
    // Between readings that pack, and twice, so that a text kept aside is found again.
    for (const QString &each : {QStringLiteral("1.0"), text, text, QStringLiteral("2.0")})
        store.append(time, QStringLiteral("DCV"), QStringLiteral("20V"), each, QStringLiteral("V"));
    QCOMPARE(store.size(), 4);
    QCOMPARE(store.valueText(0), QStringLiteral("1.0"));
    QCOMPARE(store.valueText(1), text);
    QCOMPARE(store.valueText(2), text);
    QCOMPARE(store.valueText(3), QStringLiteral("2.0"));
    // The fields around the text are checked on a row whose text may be kept aside, since they
    // must not depend on how the text is stored.
    QCOMPARE(store.function(2), QStringLiteral("DCV"));
    QCOMPARE(store.range(2), QStringLiteral("20V"));
    QCOMPARE(store.unit(2), QStringLiteral("V"));
}

void tst_PackedReadings::timesAsShown_data()
{
    QTest::addColumn<QDateTime>("time");
    // On this day Berlin's clocks go from 02:00 to 03:00, so the first two rows are 2 ms apart in
    // real time though their clock times differ by an hour.
    const QDate date(2026, 3, 29);
    const QTime time(1, 59, 59, 999);
    QTest::newRow("local, before the change") << QDateTime(date, time);
    QTest::newRow("local, after the change") << QDateTime(date, QTime(3, 0, 0, 1));
    QTest::newRow("local, summer") << QDateTime(QDate(2026, 7, 1), QTime(12, 0));
    QTest::newRow("UTC") << QDateTime(date, time, Qt::UTC);
    QTest::newRow("east") << QDateTime(date, time, Qt::OffsetFromUTC, 5 * 3600 + 1800);
    QTest::newRow("west") << QDateTime(date, time, Qt::OffsetFromUTC, -9 * 3600);
    QTest::newRow("zone") << QDateTime(date, time, QTimeZone("Europe/Berlin"));
    QTest::newRow("before 1970") << QDateTime(QDate(1900, 2, 28), QTime(23, 0), Qt::UTC);
    // This is -993 ms from the start of 1970. Dividing by 1000 towards zero would give second 0
    // and show the wrong day; the seconds have to be rounded down.
    QTest::newRow("before 1970, milliseconds")
        << QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 7), Qt::UTC);
    QTest::newRow("leap day") << QDateTime(QDate(2000, 2, 29), QTime(0, 0), Qt::UTC);
    QTest::newRow("year 1") << QDateTime(QDate(1, 1, 1), QTime(0, 0, 1), Qt::UTC);
    QTest::newRow("year 999") << QDateTime(QDate(999, 6, 7), QTime(0, 0), Qt::UTC);
    QTest::newRow("year 9999") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    QTest::newRow("year 12000") << QDateTime(QDate(12000, 1, 1), QTime(0, 0), Qt::UTC);
    QTest::newRow("before year 1") << QDateTime(QDate(-5, 1, 1), QTime(0, 0), Qt::UTC);
    // An invalid time is stored like any other and must be invalid when it comes back.
    QTest::newRow("no time") << QDateTime();
}

void tst_PackedReadings::timesAsShown()
{
    QFETCH(QDateTime, time);
    PackedReadings store;
    store.append(time, QStringLiteral("DCV"), QString(), QStringLiteral("1.0"), QString());
    // Qt's own text is the measure, also for years before 1 or with more than four digits.
    QCOMPARE(store.stampText(0), time.toString(stampFormat));
    QCOMPARE(store.stampText(0, true), time.toString(stampFormat + QStringLiteral(".zzz")));
    QCOMPARE(store.dateTime(0).isValid(), time.isValid());
    qint64 msecs = -1;
    // The return value tells whether the row has a time at all; the number counts only if it does.
    QCOMPARE(store.msecsSinceEpoch(0, &msecs), time.isValid());
    if (!time.isValid())
        return;
    QCOMPARE(msecs, time.toMSecsSinceEpoch());
    QCOMPARE(store.dateTime(0).toMSecsSinceEpoch(), time.toMSecsSinceEpoch());
    // The offset is compared by itself because equal moments can have different offsets.
    QCOMPARE(store.dateTime(0).offsetFromUtc(), time.offsetFromUtc());
    // The same time given as a number and an offset.
    store.append(time.toMSecsSinceEpoch(), time.offsetFromUtc(), QStringLiteral("DCV"), QString(),
                 QStringLiteral("1.0"), QString());
    QCOMPARE(store.stampText(1), time.toString(stampFormat));
    QCOMPARE(store.dateTime(1), time);
}

void tst_PackedReadings::manyKindsJoinedAndErased()
{
    // The two seeds make the stores meet functions, ranges and offsets in a different order, so a
    // join that kept the second store's table positions unchanged would show wrong texts.
    const QVector<Row> first = mixedRows(3000, 0);
    const QVector<Row> second = mixedRows(2000, 3);
    PackedReadings a;
    PackedReadings b;
    for (const Row &row : first)
        append(&a, row);
    for (const Row &row : second)
        append(&b, row);
    // The first store is checked before the join, so that a failure further down can be put down
    // to the joining.
    for (int i = 0; i < first.size(); ++i)
        QVERIFY2(same(a, i, first[i]), qPrintable(QString::number(i)));

    // Joined onto a store of its own tables, and onto an empty one.
    a.append(std::move(b));
    // The store that was moved from must be left empty, not merely unspecified.
    QVERIFY(b.isEmpty());
    const QVector<Row> all = first + second;
    QCOMPARE(a.size(), all.size());
    for (int i = 0; i < all.size(); ++i)
        QVERIFY2(same(a, i, all[i]), qPrintable(QString::number(i)));
    PackedReadings empty;
    empty.append(std::move(a));
    QCOMPARE(empty.size(), all.size());
    QVERIFY(same(empty, all.size() - 1, all.last()));

    // Rows after an erased range move up with everything they show.
    empty.erase(100, 2500);
    QCOMPARE(empty.size(), all.size() - 2500);
    // The row just before the range stays where it was. Row 100 now has to show what row 2600
    // held, and so on to the end.
    QVERIFY(same(empty, 99, all[99]));
    for (int i = 100; i < empty.size(); ++i)
        QVERIFY2(same(empty, i, all[i + 2500]), qPrintable(QString::number(i)));
    empty.clear();
    QCOMPARE(empty.size(), 0);
    // A cleared store must take new rows again, with nothing left of its former contents showing
    // through.
    append(&empty, all[7]);
    QVERIFY(same(empty, 0, all[7]));
}

QTEST_GUILESS_MAIN(tst_PackedReadings)
#include "tst_PackedReadings.moc"
