// SPDX-License-Identifier: GPL-3.0-or-later
// What a recording shows and writes when none of the window's choices is used: the chart
// images, the record table's texts and the workbook, each the same as the stored outputs. They
// were written by this test (DMM_WRITE_DEFAULT_OUTPUTS) on the program as it was before the
// chart and table had any optional views; the workbook holds no time of its own, so it is
// compared whole.
#include "DmmData.h"
#include "FakeMeterControl.h"
#include "Reading.h"
#include "ReadingFormat.h"
#include "SettingsReader.h"
#include "TestSupport.h"
#include "Widget.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// The stored outputs, or with DMM_WRITE_DEFAULT_OUTPUTS set the folder they are written to.
QString outputFolder()
{
    const QString written = qEnvironmentVariable("DMM_WRITE_DEFAULT_OUTPUTS");
    return written.isEmpty() ? QStringLiteral(DEFAULT_OUTPUTS_DIR) : written;
}

bool writing()
{
    return qEnvironmentVariableIsSet("DMM_WRITE_DEFAULT_OUTPUTS");
}

struct Shown
{
    QString text;
    double value;
    QString unit;
    QString acDc;
};

const DmmMode ohms(6 << 8, 6, QStringLiteral("OHM"));
const DmmMode milliamps(11 << 8, 2, QStringLiteral("DCMA"));
const DmmMode dual(25 << 8, 2, QStringLiteral("ACDC"));

const double overload = std::numeric_limits<double>::infinity();

// Readings intervalMs apart from 08:30 on, with mode's function.
void emitAll(const DmmMode &mode, const QString &function, const QString &range,
             const QVector<Shown> &readings, int intervalMs = 1000)
{
    const QDateTime start(QDate(2026, 12, 17), QTime(8, 30));
    for (int i = 0; i < readings.size(); ++i) {
        const Shown &r = readings.at(i);
        DmmData *data = reading(r.text, function, &mode);
        data->setDateTime(start.addMSecs(qint64(i) * intervalMs));
        data->setValue(r.value);
        data->setUnit(r.unit);
        data->setRange(range);
        data->setAcDc(r.acDc);
        data->setOverload(!std::isfinite(r.value));
        fake()->emitDisplay(data);
    }
}

// A slow sine around 5 V, as a supply under load drifts.
QVector<Shown> supplyDrift()
{
    QVector<Shown> readings;
    for (int i = 0; i < 40; ++i) {
        const double value = 5.0 + 0.02 * std::sin(i / 4.0);
        readings.append({QString::number(value, 'f', 4), value, QStringLiteral("V"), QString()});
    }
    return readings;
}

// Resistances over three decades, with the meter over its range twice: the chart picks a prefix.
QVector<Shown> resistances()
{
    QVector<Shown> readings;
    for (int i = 0; i < 24; ++i) {
        if (i == 9 || i == 10) {
            readings.append({QStringLiteral("OL"), overload, QStringLiteral("kΩ"), QString()});
            continue;
        }
        const double value = 0.12 * std::pow(10.0, i / 8.0);
        readings.append({QString::number(value, 'f', 3), value, QStringLiteral("kΩ"), QString()});
    }
    return readings;
}

// Dual display: AC on the first chart, DC on the second, a negative DC value among them.
QVector<Shown> dualDisplay()
{
    QVector<Shown> readings;
    for (int i = 0; i < 16; ++i) {
        const double ac = 230.0 + (i % 5) * 0.7;
        const double dc = 1.5 - i * 0.25;
        readings.append({QString::number(ac, 'f', 1), ac, QStringLiteral("V"), "AC"});
        readings.append({QString::number(dc, 'f', 2), dc, QStringLiteral("V"), "DC"});
    }
    return readings;
}

// Runs the events pending until the docks keep their places: a new row may widen the table, and
// the docks follow a turn later.
void settle(const QWidget &window)
{
    QList<QRect> before;
    int unchanged = 0;
    for (int turn = 0; turn < 100 && unchanged < 3; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QList<QRect> now;
        for (const QDockWidget *dock : window.findChildren<QDockWidget *>())
            now << dock->geometry();
        unchanged = now == before ? unchanged + 1 : 0;
        before = now;
    }
}

// A current rising in steps, ten readings a second.
QVector<Shown> fastCurrent()
{
    QVector<Shown> readings;
    for (int i = 0; i < 30; ++i) {
        const double value = 12.5 + (i / 6) * 1.25 - (i % 2) * 0.01;
        readings.append({QString::number(value, 'f', 2), value, QStringLiteral("mA"), QString()});
    }
    return readings;
}

// A logger's CSV file of a capacitor charging through a resistor, two readings a second, kept
// an hour east of UTC.
bool writeLoggerCsv(const QString &fileName)
{
    QByteArray csv = ReadingFormat::csvHeader();
    Reading reading;
    reading.function = QStringLiteral("Voltage");
    reading.range = QStringLiteral("6V");
    reading.unit = QStringLiteral("V");
    reading.baseUnit = QStringLiteral("V");
    reading.utcOffsetSeconds = 3600;
    for (int i = 0; i < 50; ++i) {
        reading.msecsSinceEpoch = 1797500000000LL + i * 500LL;
        reading.value = 4.5 * (1.0 - std::exp(-i / 12.0));
        reading.valueText = QString::number(reading.value, 'f', 3);
        ReadingFormat::appendCsv(&csv, reading);
    }
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(csv) == csv.size() && file.flush();
}

QByteArray tableText(const QAbstractItemModel &table)
{
    QStringList lines;
    QStringList cells;
    for (int column = 0; column < table.columnCount(); ++column)
        cells << table.headerData(column, Qt::Horizontal).toString();
    lines << cells.join('\t');
    for (int row = 0; row < table.rowCount(); ++row) {
        cells.clear();
        for (int column = 0; column < table.columnCount(); ++column)
            cells << table.index(row, column).data().toString();
        lines << cells.join('\t');
    }
    return lines.join('\n').toUtf8() + '\n';
}

bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The first cell that differs, for the failure message.
QString firstDifference(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, stored %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("pixel %1,%2: %3, stored %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(expected.pixel(x, y), 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

} // namespace

class tst_DefaultOutputs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void sameAsStored_data();
    void sameAsStored();
};

void tst_DefaultOutputs::init()
{
    QVERIFY(fake());
    fake()->reset();
    // Each window starts with no stored layout, as at a first start.
    QFile::remove(SettingsReader::filePath());
    QVERIFY(!QFile::exists(SettingsReader::filePath()));
}

void tst_DefaultOutputs::sameAsStored_data()
{
    QTest::addColumn<int>("fixture");
    QTest::newRow("supply") << 0;
    QTest::newRow("resistance") << 1;
    QTest::newRow("dual") << 2;
    QTest::newRow("fast") << 3;
    QTest::newRow("imported") << 4;
}

void tst_DefaultOutputs::sameAsStored()
{
    QFETCH(int, fixture);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    Widget window;
    // The docks take their places at once rather than over a few frames.
    window.setAnimated(false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window's first size, also where the offscreen screen (800 x 600) is smaller.
    settle(window);
    window.resize(1000, 600);
    settle(window);
    if (fixture == 0)
        emitAll(dcVolts, QStringLiteral("DC V"), QStringLiteral("6V"), supplyDrift());
    else if (fixture == 1)
        emitAll(ohms, QStringLiteral("OHM"), QStringLiteral("60kΩ"), resistances());
    else if (fixture == 2)
        emitAll(dual, QStringLiteral("AC+DC"), QStringLiteral("600V"), dualDisplay());
    else if (fixture == 3)
        emitAll(milliamps, QStringLiteral("DC mA"), QStringLiteral("60mA"), fastCurrent(), 100);
    QAbstractItemModel *table = window.findChild<QTableView *>("tv")->model();
    if (fixture == 4) {
        const QString csv = folder.filePath("logged.csv");
        QVERIFY(writeLoggerCsv(csv));
        window.openRecording(csv);
        QTRY_COMPARE(table->rowCount(), 50);
    }
    settle(window);
    const int charts = fixture == 2 ? 2 : 1;

    // The chart images as the Save image action writes them.
    answerNextFileDialog(folder.filePath(name + ".png"));
    window.findChild<QAction *>("actionSaveImage")->trigger();
    QStringList images;
    if (charts == 1)
        images << name + ".png";
    else
        images << name + "_1.png" << name + "_2.png";

    // The workbook as the Export action writes it; the offer to open it is declined.
    QString question;
    answerNextFileDialog(folder.filePath(name + ".xls"));
    answerNextMessageBox(&question, QMessageBox::No);
    window.findChild<QAction *>("actionExport")->trigger();
    QVERIFY2(question.startsWith("The datas is exported successfully."), qPrintable(question));

    const QByteArray texts = tableText(*table);
    window.close();

    const QDir stored(outputFolder());
    if (writing()) {
        for (const QString &image : images)
            QVERIFY(QFile::copy(folder.filePath(image), stored.filePath(image)));
        QVERIFY(QFile::copy(folder.filePath(name + ".xls"), stored.filePath(name + ".xls")));
        QVERIFY(writeFile(stored.filePath(name + ".txt"), texts));
        return;
    }

    // The pixels the user sees, whatever the encoder made of them.
    for (const QString &image : images) {
        QImage actual(folder.filePath(image));
        QImage expected(stored.filePath(image));
        QVERIFY2(!actual.isNull() && !expected.isNull(), qPrintable(image));
        actual = actual.convertToFormat(QImage::Format_ARGB32);
        expected = expected.convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(actual == expected, qPrintable(image + ": " + firstDifference(actual, expected)));
    }
    QCOMPARE(texts, contents(stored.filePath(name + ".txt")));
    QVERIFY2(contents(folder.filePath(name + ".xls")) == contents(stored.filePath(name + ".xls")),
             "the workbook differs from the stored one");
}

QTEST_MAIN(tst_DefaultOutputs)
#include "tst_DefaultOutputs.moc"
