// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual meter's firmware model: readings for every function and the remote keys.
#include "FrameCodec.h"
#include "MeterCommand.h"
#include "MeterFunction.h"
#include "ReadingBuilder.h"
#include "ReadingDecoder.h"
#include "VirtualMeter.h"

#include <QtTest>
#include <memory>

namespace {

// One byte per key in the order pressed, the form that MeterBench::press() takes and a test table
// can store.
QByteArray keys(std::initializer_list<MeterCommand::Code> codes)
{
    QByteArray bytes;
    for (MeterCommand::Code code : codes)
        bytes.append(char(code));
    return bytes;
}

// Drives a meter frame by frame on its own clock, through the real codec both ways.
class MeterBench
{
public:
    // Moves the simulated clock on by one frame interval, lets the meter encode a frame and
    // decodes it again. Every call uses up a frame, so noise, alternation and one-shot states move
    // on even if the result is ignored.
    MeterReading next()
    {
        m_time += VirtualMeter::FrameIntervalMs;
        const QByteArray frame = m_meter.nextFrame(m_time);
        MeterReading decoded;
        int count = 0;
        m_decoder.feed(frame.constData(), frame.size(), [&](const MeterReading &reading) {
            decoded = reading;
            ++count;
        });
        // feed() hands over readings before it returns, so the count is final here: one frame in
        // has to give exactly one reading out.
        Q_ASSERT(count == 1);
        return decoded;
    }
    QString text() { return textOf(next()); }
    // Each key goes in as a complete command frame, so the meter's receiving side is tested too.
    // The effect shows in the reading of the following next().
    void press(const QByteArray &keys)
    {
        for (char key : keys) {
            const QByteArray frame = FrameCodec::command(quint8(key));
            m_meter.receive(frame.constData(), frame.size());
        }
    }
    void press(MeterCommand::Code key) { press(QByteArray(1, char(key))); }
    // Presses Select until a frame shows the wanted function, taking one frame per look. It gives
    // up silently after as many presses as there are functions, so the code must be one that
    // Select reaches; duty cycle (10) is not.
    void selectCode(quint8 code)
    {
        for (int i = 0; i < MeterFunction::all().size() && next().function != code; ++i)
            press(MeterCommand::Select);
    }
    static QString textOf(const MeterReading &reading)
    {
        // The length limits the text, so the buffer needs no terminating zero.
        return QString::fromLatin1(reading.text, reading.textLength);
    }

private:
    VirtualMeter m_meter;
    ReadingDecoder m_decoder;
    // Simulated milliseconds: a test may run through 80 frames without waiting for any of them.
    qint64 m_time = 0;
};

} // namespace

class tst_VirtualMeter : public QObject
{
    Q_OBJECT

private slots:
    void selectCyclesEveryFunction();
    void everyFunctionReadsPlausibly();
    void continuityShowsOverloadWhenOpen();
    void keysSetAndClearAnnunciators_data();
    void keysSetAndClearAnnunciators();
    void manualRangeStepsAndAutoReturns();
    void relZeroesTheReading();
    void holdFreezesTheDisplay();
    void hzTogglesFrequencyAndDuty();
    void bottomRowTexts_data();
    void bottomRowTexts();
    void displayTestOnce();
    void dualDisplayAlternatesCoupling();
    void ignoresGarbageAndUnknownKeys();
};

void tst_VirtualMeter::selectCyclesEveryFunction()
{
    MeterBench meter;
    QList<int> seen;
    // One less than the number of functions, because duty cycle is left out: 15 functions give 14
    // presses.
    for (int i = 0; i < MeterFunction::all().size() - 1; ++i) {
        seen.append(meter.next().function);
        meter.press(MeterCommand::Select);
    }
    // After the last press the cycle has to be back at its start. This comes before the sort,
    // which may change what first() returns.
    QCOMPARE(int(meter.next().function), seen.first());
    // Sorting makes the test check which functions are reached, not the order in which Select
    // visits them.
    std::sort(seen.begin(), seen.end());
    // Duty cycle is reached from frequency only.
    QCOMPARE(seen, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 19, 20, 22, 25}));
}

void tst_VirtualMeter::everyFunctionReadsPlausibly()
{
    MeterBench meter;
    for (int i = 0; i < MeterFunction::all().size() - 1; ++i) {
        const MeterReading first = meter.next();
        const MeterFunction *function = MeterFunction::find(first.function);
        QVERIFY(function);
        if (first.function != 7) { // continuity goes open now and then
            QVERIFY2(!first.has(MeterReading::Overload), qPrintable(function->name()));
            QVERIFY(first.value() != 0.0);
            // Drift and noise move the last digits, not the range. The dual display
            // alternates between two readings.
            if (function->coupling() == MeterFunction::Alternating)
                meter.next();
            const MeterReading later = meter.next();
            QCOMPARE(later.range, first.range);
            // A limit of one percent of the first value: a reading of 5 V may move by less than
            // 0.05 V.
            QVERIFY(qAbs(later.value() - first.value()) < 0.01 * qAbs(first.value()));
        }
        meter.press(MeterCommand::Select);
    }
}

void tst_VirtualMeter::continuityShowsOverloadWhenOpen()
{
    MeterBench meter;
    meter.selectCode(7);
    QSet<QString> texts;
    // Collects the distinct texts of 80 frames. The contact has to be seen open at least once, and
    // the second check fails if it never closes.
    for (int i = 0; i < 80; ++i)
        texts.insert(meter.text());
    QVERIFY(texts.contains(QStringLiteral("OL")));
    QVERIFY(texts.size() > 1);
}

// "set" holds the flags that must be on and "clear" those that must be off. A flag in neither is
// not checked, so the "min" row says nothing about the manual range.
void tst_VirtualMeter::keysSetAndClearAnnunciators_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("clear");
    QTest::newRow("hold") << keys({MeterCommand::Hold}) << int(MeterReading::Hold) << 0;
    QTest::newRow("hold twice") << keys({MeterCommand::Hold, MeterCommand::Hold}) << 0
                                << int(MeterReading::Hold);
    QTest::newRow("rel") << keys({MeterCommand::Rel}) << int(MeterReading::Relative) << 0;
    QTest::newRow("rel twice") << keys({MeterCommand::Rel, MeterCommand::Rel}) << 0
                               << int(MeterReading::Relative);
    QTest::newRow("light") << keys({MeterCommand::Light}) << int(MeterReading::Backlight) << 0;
    QTest::newRow("light twice") << keys({MeterCommand::Light, MeterCommand::Light}) << 0
                                 << int(MeterReading::Backlight);
    QTest::newRow("manual range") << keys({MeterCommand::RangeManual})
                                  << int(MeterReading::ManualRange) << 0;
    QTest::newRow("auto range") << keys({MeterCommand::RangeManual, MeterCommand::RangeAuto}) << 0
                                << int(MeterReading::ManualRange);
    // MAX/MIN also locks the range, so the manual range flag has to come on without a RANGE key.
    QTest::newRow("max") << keys({MeterCommand::MaxMin})
                         << int(MeterReading::Max | MeterReading::ManualRange)
                         << int(MeterReading::Min | MeterReading::Peak);
    // The second press moves from MAX to MIN and must not leave both lit.
    QTest::newRow("min") << keys({MeterCommand::MaxMin, MeterCommand::MaxMin})
                         << int(MeterReading::Min) << int(MeterReading::Max);
    QTest::newRow("max/min left") << keys({MeterCommand::MaxMin, MeterCommand::MaxMin,
                                           MeterCommand::ExitMaxMin})
                                  << 0 << int(MeterReading::Max | MeterReading::Min);
    QTest::newRow("peak max") << keys({MeterCommand::Peak})
                              << int(MeterReading::Peak | MeterReading::Max)
                              << int(MeterReading::Min);
    QTest::newRow("peak min") << keys({MeterCommand::Peak, MeterCommand::Peak})
                              << int(MeterReading::Peak | MeterReading::Min)
                              << int(MeterReading::Max);
    QTest::newRow("peak left") << keys({MeterCommand::Peak, MeterCommand::Peak,
                                        MeterCommand::ExitPeak})
                               << 0 << int(MeterReading::Peak);
    // Leaving peak mode must not end a MAX/MIN recording that was started with its own key.
    QTest::newRow("exit peak leaves max/min")
        << keys({MeterCommand::MaxMin, MeterCommand::ExitPeak}) << int(MeterReading::Max) << 0;
    // Changing the function drops hold, relative and MAX/MIN together, as they belong to the
    // reading of the old function.
    QTest::newRow("select resets")
        << keys({MeterCommand::Hold, MeterCommand::Rel, MeterCommand::MaxMin, MeterCommand::Select})
        << 0 << int(MeterReading::Hold | MeterReading::Relative | MeterReading::Max);
}

void tst_VirtualMeter::keysSetAndClearAnnunciators()
{
    QFETCH(QByteArray, keys);
    QFETCH(int, set);
    QFETCH(int, clear);
    MeterBench meter;
    meter.next();
    meter.press(keys);
    const MeterReading reading = meter.next();
    // Comparing with the whole mask requires every bit in it; a plain non-zero test would pass
    // "max" with only one of its two flags on. A mask of 0 checks nothing.
    QCOMPARE(reading.flags & set, set);
    QCOMPARE(reading.flags & clear, 0);
}

void tst_VirtualMeter::manualRangeStepsAndAutoReturns()
{
    MeterBench meter; // 5 V on DC volts
    const MeterReading automatic = meter.next();
    QCOMPARE(MeterFunction::find(1)->ranges().at(automatic.range).text, QStringLiteral("6V"));
    meter.press(MeterCommand::RangeManual);
    // The first press only locks the range chosen automatically; from the second press on each one
    // steps up.
    QCOMPARE(meter.next().range, automatic.range);
    meter.press(MeterCommand::RangeManual);
    const MeterReading stepped = meter.next();
    QCOMPARE(int(stepped.range), automatic.range + 1);
    // The value has to stay at 5 V while the range changes, which shows that the counts are scaled
    // to the new range.
    QVERIFY(qAbs(stepped.value() - 5.0) < 0.1);
    // From one above the automatic range, two presses go up and the third wraps to 0. This holds
    // only while DC volts has exactly two ranges above the stepped one, so a range added to the
    // table changes the number of presses.
    meter.press(keys({MeterCommand::RangeManual, MeterCommand::RangeManual,
                      MeterCommand::RangeManual})); // past the top range, round to the lowest: 5 V
                                                    // overloads 600 mV
    const MeterReading lowest = meter.next();
    QCOMPARE(int(lowest.range), 0);
    QVERIFY(lowest.has(MeterReading::Overload));
    QCOMPARE(MeterBench::textOf(lowest), QStringLiteral("OL"));
    meter.press(MeterCommand::RangeAuto);
    const MeterReading back = meter.next();
    QCOMPARE(back.range, automatic.range);
    QVERIFY(!back.has(MeterReading::ManualRange));
}

void tst_VirtualMeter::relZeroesTheReading()
{
    MeterBench meter;
    meter.selectCode(4); // 4.7 kilo-ohms
    // value() is in ohms, not in the kilo-ohms of the display, hence the limit of 4000.
    QVERIFY(meter.next().value() > 4000);
    meter.press(MeterCommand::Rel);
    const MeterReading relative = meter.next();
    QVERIFY(relative.has(MeterReading::Relative));
    // REL takes the reading at the key press as zero: about 4700 less 4700 leaves just the noise,
    // for which 10 ohms are allowed.
    QVERIFY(qAbs(relative.value()) < 10.0);
}

void tst_VirtualMeter::holdFreezesTheDisplay()
{
    MeterBench meter;
    meter.selectCode(2); // mains volts, noisy in the last digit
    meter.next();
    meter.press(MeterCommand::Hold);
    // Taken from the first frame after the key, so it is the frozen text that the next 50 frames
    // have to repeat.
    const QString held = meter.text();
    QSet<QString> texts;
    for (int i = 0; i < 50; ++i)
        texts.insert(meter.text());
    QCOMPARE(texts, QSet<QString>{held});
    meter.press(MeterCommand::Hold);
    for (int i = 0; i < 50; ++i)
        texts.insert(meter.text());
    // The set still contains the held text, so a second entry proves that the display moves again
    // after release.
    QVERIFY(texts.size() > 1);
}

void tst_VirtualMeter::hzTogglesFrequencyAndDuty()
{
    MeterBench meter;
    meter.press(MeterCommand::Hz); // not in a frequency function: no effect
    QCOMPARE(int(meter.next().function), 1);
    meter.selectCode(9);
    meter.press(MeterCommand::Hz);
    const MeterReading duty = meter.next();
    // Function 10 is reached through the Hz key from frequency (9); a second press leads back.
    QCOMPARE(int(duty.function), 10);
    QVERIFY(qAbs(duty.value() - 50.0) < 5.0);
    meter.press(MeterCommand::Hz);
    QCOMPARE(int(meter.next().function), 9);
}

void tst_VirtualMeter::bottomRowTexts_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QString>("bottomFlag");
    QTest::addColumn<QString>("bottomFlagAlt");
    // The alternate flag is "APO" in each row: the MAX/MIN and peak modes change only the main
    // flag.
    QTest::newRow("none") << QByteArray() << QString() << QStringLiteral("APO");
    QTest::newRow("max") << keys({MeterCommand::MaxMin}) << QStringLiteral("MAX")
                         << QStringLiteral("APO");
    QTest::newRow("min") << keys({MeterCommand::MaxMin, MeterCommand::MaxMin})
                         << QStringLiteral("MIN") << QStringLiteral("APO");
    QTest::newRow("peak max") << keys({MeterCommand::Peak}) << QStringLiteral("P-MAX")
                              << QStringLiteral("APO");
    QTest::newRow("peak min") << keys({MeterCommand::Peak, MeterCommand::Peak})
                              << QStringLiteral("P-MIN") << QStringLiteral("APO");
    QTest::newRow("peak left") << keys({MeterCommand::Peak, MeterCommand::ExitPeak}) << QString()
                               << QStringLiteral("APO");
}

void tst_VirtualMeter::bottomRowTexts()
{
    QFETCH(QByteArray, keys);
    QFETCH(QString, bottomFlag);
    QFETCH(QString, bottomFlagAlt);
    MeterBench meter;
    // Lets the meter show a reading before the keys are pressed, so they act on a running display.
    meter.next();
    meter.press(keys);
    // build() hands the reading over to the caller, and the unique_ptr frees it. The time is not
    // checked, so an invalid one will do.
    const std::unique_ptr<DmmData> data(ReadingBuilder::build(meter.next(), QDateTime()));
    QCOMPARE(data->bottomFlag(), bottomFlag);
    QCOMPARE(data->bottomFlagAlt(), bottomFlagAlt);
}

void tst_VirtualMeter::displayTestOnce()
{
    MeterBench meter;
    meter.next();
    meter.press(MeterCommand::DisplayTest);
    const MeterReading test = meter.next();
    QCOMPARE(int(test.flags), int(MeterReading::AllFlags));
    const std::unique_ptr<DmmData> data(ReadingBuilder::build(test, QDateTime()));
    QVERIFY(data->hold() && data->relative() && data->manualRange() && data->lowBattery());
    QVERIFY(!data->bottomFlag().trimmed().isEmpty());
    // The test display lasts for one frame; the next one has to be an ordinary reading again.
    QVERIFY(!meter.next().has(MeterReading::DisplayTest));
}

void tst_VirtualMeter::dualDisplayAlternatesCoupling()
{
    MeterBench meter;
    meter.selectCode(25);
    QStringList couplings;
    for (int i = 0; i < 4; ++i) {
        const std::unique_ptr<DmmData> data(ReadingBuilder::build(meter.next(), QDateTime()));
        // Both halves of the dual display report the same function and name; only acDc() tells
        // them apart.
        QCOMPARE(data->mode()->functionCode(), 25);
        QCOMPARE(data->mode()->name(), QStringLiteral("AC+DC V"));
        couplings.append(data->acDc());
    }
    // Looking for the function used up an unknown number of frames, so either coupling may come
    // first. After that they have to alternate strictly.
    QVERIFY(couplings == (QStringList{"AC", "DC", "AC", "DC"}) ||
            couplings == (QStringList{"DC", "AC", "DC", "AC"}));
}

void tst_VirtualMeter::ignoresGarbageAndUnknownKeys()
{
    VirtualMeter meter;
    const quint8 before = meter.functionCode();
    // The length is given explicitly because the data contains zero bytes, at which a plain C
    // string would end.
    const QByteArray badChecksum("\xa5\x5a\x02\x01L\x00\x00", 7);
    meter.receive(badChecksum.constData(), badChecksum.size());
    // Goes straight to the key handler, past the codec, so it tests the unknown key itself and not
    // the frame around it.
    meter.press('Z');
    QCOMPARE(meter.functionCode(), before);
    const QByteArray select = FrameCodec::command(MeterCommand::Select);
    meter.receive(select.constData(), select.size());
    // A valid command straight after the rejected bytes still has to work, which shows that they
    // leave nothing behind to upset the receiver.
    QVERIFY(meter.functionCode() != before);
}

QTEST_GUILESS_MAIN(tst_VirtualMeter)
#include "tst_VirtualMeter.moc"
