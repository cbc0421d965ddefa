// SPDX-License-Identifier: GPL-3.0-or-later
// The copy of a table that an export writes: taken in slices, blind to later changes.
#include "TableSnapshot.h"

#include <QStandardItemModel>
#include <QtTest>

// Checks TableSnapshot against a QStandardItemModel. A snapshot is built on a source filled by
// fill(), copy() is called with a time allowance until it returns true, and the copied cells are
// read back through the model interface. Between two copy() calls, or after the last, the tests
// alter or destroy the source and expect the table as it stood when the snapshot was built. Each
// text cell names its original row, so a shifted or missing row shows.
class tst_TableSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void copiesDisplayValuesInSlices();
    void emptyTable();
    void changesOfTheSource_data();
    void changesOfTheSource();
};

namespace {

// rows x 3 cells: an integer, a text and a number.
void fill(QStandardItemModel *model, int rows)
{
    model->setColumnCount(3);
    // Starts at the present row count, so a second call only adds: 3000 rows filled up to 5000
    // gain r3000 to r4999.
    for (int row = model->rowCount(); row < rows; ++row) {
        QList<QStandardItem *> cells;
        for (const QVariant &value :
             {QVariant(row + 1), QVariant(QStringLiteral("r%1").arg(row)), QVariant(row * 0.5)}) {
            auto *item = new QStandardItem;
            item->setData(value, Qt::DisplayRole);
            // The tool tip is there to be left out: a snapshot keeps display values only.
            item->setData(QStringLiteral("tip"), Qt::ToolTipRole);
            cells << item;
        }
        model->appendRow(cells);
    }
}

} // namespace

void tst_TableSnapshot::copiesDisplayValuesInSlices()
{
    QStandardItemModel source;
    fill(&source, 20000);
    TableSnapshot snapshot(source);
    QCOMPARE(snapshot.totalRows(), 20000);
    // No time at all still copies a batch, so every call makes headway.
    int calls = 1;
    QVERIFY(!snapshot.copy(0));
    QVERIFY(snapshot.copiedRows() > 0);
    QCOMPARE(snapshot.rowCount(), snapshot.copiedRows());
    while (!snapshot.copy(0))
        ++calls;
    QVERIFY(calls > 1);
    QVERIFY(!snapshot.lost());
    QCOMPARE(snapshot.rowCount(), 20000);
    QCOMPARE(snapshot.columnCount(), 3);
    for (int row : {0, 255, 256, 19999}) {
        for (int column = 0; column < 3; ++column) {
            const QModelIndex index = snapshot.index(row, column);
            QCOMPARE(index.data(), source.index(row, column).data());
            // Values must keep their type, so that a number does not turn into text on the way.
            QCOMPARE(index.data().userType(), source.index(row, column).data().userType());
            QVERIFY(!index.data(Qt::ToolTipRole).isValid());
        }
    }
    QVERIFY(!snapshot.index(20000, 0).data().isValid());
    QVERIFY(!snapshot.index(0, 3).data().isValid());
}

void tst_TableSnapshot::emptyTable()
{
    QStandardItemModel source(0, 6);
    TableSnapshot snapshot(source);
    // With no rows to copy, the first call already finishes, and the columns are still known.
    QVERIFY(snapshot.copy(10));
    QCOMPARE(snapshot.rowCount(), 0);
    QCOMPARE(snapshot.columnCount(), 6);
    source.clear();
    QVERIFY(!snapshot.lost());
}

void tst_TableSnapshot::changesOfTheSource_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("afterCopying");
    QTest::addColumn<bool>("lost");

    QTest::newRow("rows appended while copying") << "append" << false << false;
    QTest::newRow("rows removed while copying") << "remove" << false << false;
    QTest::newRow("rows removed beyond the copy") << "remove beyond" << false << false;
    QTest::newRow("reset while copying") << "reset" << false << false;
    // Of these changes only this one loses rows. Before a removal or a reset takes effect, rows
    // not yet copied have to be fetched, or the snapshot could not end complete.
    QTest::newRow("source destroyed while copying") << "destroy" << false << true;
    QTest::newRow("rows removed after copying") << "remove" << true << false;
    QTest::newRow("reset after copying") << "reset" << true << false;
}

void tst_TableSnapshot::changesOfTheSource()
{
    QFETCH(QString, change);
    QFETCH(bool, afterCopying);
    QFETCH(bool, lost);
    auto *sourceModel = new QStandardItemModel;
    QStandardItemModel &source = *sourceModel;
    fill(&source, 3000);
    TableSnapshot snapshot(source);
    if (afterCopying)
        QVERIFY(snapshot.copy(60000));
    else
        QVERIFY(!snapshot.copy(0));

    if (change == QLatin1String("append")) {
        fill(&source, 5000);
    } else if (change == QLatin1String("remove")) {
        source.removeRows(0, 10);
    } else if (change == QLatin1String("remove beyond")) {
        // Rows 3000 to 3999 arrive after the snapshot was built and leave again; they never belong
        // to it.
        fill(&source, 4000);
        source.removeRows(3000, 1000);
    } else if (change == QLatin1String("destroy")) {
        delete sourceModel;
        // Turns the delete further down into one of a null pointer, which does nothing.
        sourceModel = nullptr;
    } else {
        source.clear();
    }

    // The copy ends: complete, or cut short by a source that went.
    QVERIFY(snapshot.copy(60000));
    QCOMPARE(snapshot.lost(), lost);
    delete sourceModel;
    if (lost)
        return;
    // The rows as they were when the snapshot began.
    QCOMPARE(snapshot.rowCount(), 3000);
    // Rows 9 and 10 straddle the edge of the ten removed rows. A copy that followed the source
    // would show r10 at row 0.
    for (int row : {0, 9, 10, 2999})
        QCOMPARE(snapshot.index(row, 1).data().toString(), QStringLiteral("r%1").arg(row));
}

QTEST_MAIN(tst_TableSnapshot)
#include "tst_TableSnapshot.moc"
