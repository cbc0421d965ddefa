// SPDX-License-Identifier: GPL-3.0-or-later
// The record table model: cells, header, clearing, row removal and copies.
#include "DataModel.h"
#include "DmmData.h"
#include "TableColumn.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Exercises DataModel through Qt's model interface, on a fresh six-column model for each test
// function and data row. reading() builds single readings that go in through append(), while
// rowsInSlices() hands over a whole PackedReadings batch. The tests then read cells back as a view
// would and listen to the row signals, so numbering, clipping and the order of announcements are
// all judged from outside. init() and cleanup() frame each run, which lets a test leave its model
// in whatever state it likes.
const DmmMode voltage(0x0300, 4, QStringLiteral("DCV"));

// The value text is what tells rows apart in the tests, since the other fields are fixed. The
// default stamp has a one-digit hour, minute and second, so 9:05:07 must show up as "09:05:07".
// The tests pass the returned pointer straight to append() and keep none.
const DmmData *reading(const QString &text,
                       const QDateTime &stamp = QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7)))
{
    auto *data = new DmmData(&voltage);
    data->setDateTime(stamp);
    data->setFunction(QStringLiteral("DCV"));
    data->setRange(QStringLiteral("20V"));
    data->setValueText(text);
    data->setUnit(QStringLiteral("V"));
    return data;
}

} // namespace

class tst_DataModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after each test function, and again for each data
    // row of a function that has a _data() partner.
    void init();
    void cleanup();
    void emptyModel();
    void cellsAndNumbering();
    void header();
    void copyKeepsItsRows();
    void timeStamp_data();
    void timeStamp();
    void removeRows_data();
    void removeRows();
    void rowsInSlices_data();
    void rowsInSlices();

private:
    QList<TableColumn *> columns;
    DataModel *model = nullptr;
};

void tst_DataModel::init()
{
    // The order matters: the tests address columns by number, with 0 for the row number, 1 for the
    // time stamp and 4 for the value.
    for (const char *title : {"No.", "Date/Time", "Function", "Range", "Value", "Unit"}) {
        auto *column = new TableColumn;
        column->title = QString::fromLatin1(title);
        columns << column;
    }
    model = new DataModel(columns);
}

void tst_DataModel::cleanup()
{
    // The model goes before the columns it was built from.
    delete model;
    qDeleteAll(columns);
    // The next init() appends to this same list; without clear() it would hold twelve pointers,
    // six of them deleted.
    columns.clear();
}

void tst_DataModel::emptyModel()
{
    QCOMPARE(model->columnCount(), 6);
    QCOMPARE(model->rowCount(), 0);
    // Announcing the removal of no rows would need a range from 0 to -1, which Qt's model rules
    // forbid, so clearing an empty table has to stay silent.
    QSignalSpy removing(model, &QAbstractItemModel::rowsAboutToBeRemoved);
    model->clear();
    QCOMPARE(removing.count(), 0);
    QVERIFY(!model->data(model->index(0, 0)).isValid());
}

void tst_DataModel::cellsAndNumbering()
{
    model->append(reading("1.234"));
    model->append(reading("1.235"));
    // The second reading sits at row index 1 and is numbered 2, because numbers start at 1.
    const QStringList row = {"2", "2026-12-17 09:05:07", "DCV", "20V", "1.235", "V"};
    for (int column = 0; column < 6; ++column) {
        QCOMPARE(model->data(model->index(1, column)).toString(), row.at(column));
        QCOMPARE(model->data(model->index(1, column), Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignCenter));
    }
    // The comparison above goes through toString() and would accept a number stored as text, so
    // the type is checked separately.
    QCOMPARE(model->data(model->index(0, 0)).userType(), int(QMetaType::Int));
    QVERIFY(!model->data(model->index(0, 1), Qt::ToolTipRole).isValid());
    // Masking with both flags ignores the rest and shows in one comparison that cells can be
    // selected but not edited.
    QCOMPARE(model->flags(model->index(0, 0)) & (Qt::ItemIsEditable | Qt::ItemIsSelectable),
             Qt::ItemFlags(Qt::ItemIsSelectable));

    // Two rows go in a single announcement, not one for each row.
    QSignalSpy removing(model, &QAbstractItemModel::rowsAboutToBeRemoved);
    model->clear();
    QCOMPARE(removing.count(), 1);
    QCOMPARE(model->rowCount(), 0);
    // Numbering starts over after clearing: the next reading is 1, not 3.
    model->append(reading("9.999"));
    QCOMPARE(model->data(model->index(0, 0)).toInt(), 1);
}

void tst_DataModel::copyKeepsItsRows()
{
    // A copy holds every cell of the rows at the time it was made, whatever becomes of the
    // table afterwards.
    for (const char *text : {"1.234", "OL", "数值"})
        model->append(reading(QString::fromUtf8(text)));
    const std::unique_ptr<DataModel> copy = model->copy();
    model->append(reading("5.0"));
    // The table grows to four rows and shrinks back to three, so the row count alone cannot tell
    // it from the copy. Its row 2 now holds "5.0", whereas the copy must still show "数值" there.
    model->removeRows(0, 1);
    QCOMPARE(copy->rowCount(), 3);
    QCOMPARE(copy->columnCount(), model->columnCount());
    QCOMPARE(copy->headerData(4, Qt::Horizontal), model->headerData(4, Qt::Horizontal));
    const QStringList last = {"3", "2026-12-17 09:05:07", "DCV", "20V", "数值", "V"};
    for (int column = 0; column < 6; ++column)
        QCOMPARE(copy->index(2, column).data().toString(), last.at(column));
    model->clear();
    QCOMPARE(copy->index(1, 4).data().toString(), QStringLiteral("OL"));
}

void tst_DataModel::timeStamp_data()
{
    QTest::addColumn<QDateTime>("stamp");
    QTest::addColumn<QString>("text");
    // The 999 milliseconds are dropped, not rounded up: the text ends in 05, not 06.
    QTest::newRow("padded fields")
        << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 999)) << "2026-01-02 03:04:05";
    QTest::newRow("last second of a year")
        << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)) << "1999-12-31 23:59:59";
    QTest::newRow("early year") << QDateTime(QDate(999, 6, 7), QTime(0, 0))
                                << "0999-06-07 00:00:00";
    // A UTC stamp is shown in its own time, without conversion to the local zone.
    QTest::newRow("UTC") << QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC)
                         << "2026-12-17 12:00:00";
    QTest::newRow("no time stamp") << QDateTime() << "";
}

void tst_DataModel::timeStamp()
{
    QFETCH(QDateTime, stamp);
    QFETCH(QString, text);
    model->append(reading("1.000", stamp));
    QCOMPARE(model->data(model->index(0, 1)).toString(), text);
    // Holds the expected texts themselves against Qt's own formatting, including the empty text
    // for an invalid stamp.
    QCOMPARE(text, stamp.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

void tst_DataModel::header()
{
    QCOMPARE(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Value"));
    // Sections run from 0 to 5, so 6 and -1 are the nearest misses on either side.
    QVERIFY(!model->headerData(6, Qt::Horizontal).isValid());
    QVERIFY(!model->headerData(-1, Qt::Horizontal).isValid());
    QVERIFY(!model->headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

void tst_DataModel::removeRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QStringList>("left");

    QTest::newRow("two from the top") << 0 << 2 << true << QStringList{"c", "d", "e"};
    QTest::newRow("last row") << 4 << 1 << true << QStringList{"a", "b", "c", "d"};
    // From row 3 only "d" and "e" are there to go, so a count of 9 removes two rows and still
    // succeeds.
    QTest::newRow("past the end is clipped") << 3 << 9 << true << QStringList{"a", "b", "c"};
    QTest::newRow("start at the row count")
        << 5 << 1 << false << QStringList{"a", "b", "c", "d", "e"};
    // A negative start is refused outright, not clipped: row 0 stays although the range -1 to 0
    // would reach it.
    QTest::newRow("negative start") << -1 << 2 << false << QStringList{"a", "b", "c", "d", "e"};
    QTest::newRow("nothing to remove") << 1 << 0 << false << QStringList{"a", "b", "c", "d", "e"};
}

void tst_DataModel::removeRows()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, removed);
    QFETCH(QStringList, left);

    for (const char *text : {"a", "b", "c", "d", "e"})
        model->append(reading(text));
    QSignalSpy announced(model, &QAbstractItemModel::rowsRemoved);
    QCOMPARE(model->removeRows(row, count), removed);
    QStringList values;
    for (int i = 0; i < model->rowCount(); ++i) {
        // Numbers follow the position, so the rows that are left count from 1 without a gap.
        QCOMPARE(model->data(model->index(i, 0)).toInt(), i + 1);
        values << model->data(model->index(i, 4)).toString();
    }
    QCOMPARE(values, left);
    if (removed)
        QCOMPARE(announced.first().at(2).toInt() - announced.first().at(1).toInt() + 1,
                 5 - left.size());
    else
        QCOMPARE(announced.count(), 0);
}

void tst_DataModel::rowsInSlices_data()
{
    // What happens while rows still wait for their slice: they are announced first, in order.
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("nothing") << QString();
    QTest::newRow("a live reading") << QStringLiteral("append");
    QTest::newRow("a row removed") << QStringLiteral("remove");
    QTest::newRow("cleared") << QStringLiteral("clear");
    QTest::newRow("copied") << QStringLiteral("copy");
}

void tst_DataModel::rowsInSlices()
{
    QFETCH(QString, meanwhile);
    // Two full slices and a third of three rows, so the last slice is a partial one.
    const int count = DataModel::rowsPerSlice * 2 + 3;
    PackedReadings rows;
    for (int i = 0; i < count; ++i)
        rows.append(1797500000000LL + i * 1000LL, 3600, QStringLiteral("DCV"),
                    QStringLiteral("20V"), QString::number(i), QStringLiteral("V"));
    int announced = 0;
    bool inOrder = true;
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first, int last) {
                // announced is the next row due. A slice that starts anywhere else, such as one
                // row early after a removal, clears inOrder for good.
                inOrder = inOrder && first == announced;
                announced = last + 1;
            });
    QSignalSpy shown(model, &DataModel::rowsShown);
    model->appendRows(std::move(rows));
    QVERIFY(rows.isEmpty());
    // The first slice appears within the call itself; the others wait for the event loop, which
    // has not run yet.
    QCOMPARE(model->rowCount(), DataModel::rowsPerSlice);
    QVERIFY(model->showingRows());
    QCOMPARE(shown.count(), 0);

    int expected = count;
    if (meanwhile == QLatin1String("append")) {
        model->append(reading(QStringLiteral("live")));
        ++expected;
        // The waiting rows come in ahead of the live reading, so it lands at index count and not
        // right behind the first slice.
        QCOMPARE(model->index(count, 4).data().toString(), QStringLiteral("live"));
    } else if (meanwhile == QLatin1String("remove")) {
        QVERIFY(model->removeRows(0, 1));
        --expected;
        QCOMPARE(model->index(0, 4).data().toString(), QStringLiteral("1"));
    } else if (meanwhile == QLatin1String("clear")) {
        model->clear();
        expected = 0;
    } else if (meanwhile == QLatin1String("copy")) {
        // A copy holds what the table shows now.
        const std::unique_ptr<DataModel> copy = model->copy();
        QCOMPARE(copy->rowCount(), DataModel::rowsPerSlice);
        QVERIFY(!copy->showingRows());
    }
    // Spins the event loop until the remaining slices are in; rowsShown must then have fired
    // exactly once.
    QTRY_VERIFY(!model->showingRows());
    QCOMPARE(shown.count(), 1);
    QCOMPARE(model->rowCount(), expected);
    QVERIFY(inOrder);
    if (meanwhile != QLatin1String("clear")) {
        // Every row announced once, a removed one too.
        QCOMPARE(announced, meanwhile == QLatin1String("append") ? count + 1 : count);
        // After the removal row i holds the value i + 1. The places checked lie on both sides of
        // the first slice boundary and near the end.
        const int first = meanwhile == QLatin1String("remove") ? 1 : 0;
        for (int row : {0, DataModel::rowsPerSlice - 1, DataModel::rowsPerSlice, count - 2 - first})
            QCOMPARE(model->index(row, 4).data().toString(), QString::number(row + first));
    }
}

// Needs no display, but does supply the application object whose event loop delivers the slices.
QTEST_GUILESS_MAIN(tst_DataModel)
#include "tst_DataModel.moc"
