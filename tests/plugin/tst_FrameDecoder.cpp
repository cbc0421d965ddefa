// SPDX-License-Identifier: GPL-3.0-or-later
// The meter frame codec: round trips, resynchronisation, checksums and chunked input; and the
// reading built from a decoded frame.
#include "FrameCodec.h"
#include "MeterCommand.h"
#include "MeterFunction.h"
#include "ReadingBuilder.h"
#include "ReadingDecoder.h"

#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Builds a reading from its parts, whose value is counts times ten to the power of exponent. The
// copy into the fixed text array is not checked, so callers must pass a text that fits; the
// longest one used here has 15 characters. The text's end is given by textLength, not by a
// terminator.
MeterReading makeReading(quint8 function, quint8 range, quint16 flags, qint32 counts,
                         qint8 exponent, const QByteArray &text)
{
    MeterReading reading;
    reading.function = function;
    reading.range = range;
    reading.flags = flags;
    reading.counts = counts;
    reading.exponent = exponent;
    reading.textLength = quint8(text.size());
    std::copy(text.begin(), text.end(), reading.text);
    return reading;
}

QByteArray frameOf(const MeterReading &reading)
{
    return FrameCodec::frame(FrameCodec::Reading, reading.toPayload());
}

// 5012 counts with exponent -3 are 5.012. In the next reading 4700 counts with exponent 0 are 4700
// ohms, although the display text reads 4.700 because the meter shows kilo-ohms.
const MeterReading dcVolts = makeReading(1, 1, MeterReading::DcCoupling, 5012, -3, "5.012");
const MeterReading ohms = makeReading(4, 1, MeterReading::ManualRange, 4700, 0, "4.700");

// Feeds the stream in chunks of exactly the given size, each in a buffer of its own, so that
// a read past a chunk's end is caught by the address sanitizer.
QList<MeterReading> decodeInChunks(ReadingDecoder &decoder, const QByteArray &stream, int chunk)
{
    QList<MeterReading> readings;
    for (int offset = 0; offset < stream.size(); offset += chunk) {
        const QByteArray part = stream.mid(offset, chunk);
        const std::vector<char> exact(part.begin(), part.end());
        decoder.feed(exact.data(), int(exact.size()),
                     [&](const MeterReading &reading) { readings.append(reading); });
    }
    return readings;
}

// Feeds the whole stream as a single chunk. The lower bound of 1 keeps the loop's step from being
// zero for an empty stream.
QList<MeterReading> decode(ReadingDecoder &decoder, const QByteArray &stream)
{
    return decodeInChunks(decoder, stream, qMax(1, int(stream.size())));
}

// Compares the text only up to textLength, because what lies behind it is not part of the reading.
// The lengths are compared first, so the range is right for both sides by the time the texts are
// read.
bool sameReading(const MeterReading &a, const MeterReading &b)
{
    return a.function == b.function && a.range == b.range && a.flags == b.flags &&
           a.counts == b.counts && a.exponent == b.exponent && a.textLength == b.textLength &&
           std::equal(a.text, a.text + a.textLength, b.text);
}

} // namespace

// Lets the type be used as a test data column. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(MeterReading)

class tst_FrameDecoder : public QObject
{
    Q_OBJECT

private slots:
    void checksumIsCrc16();
    void roundTrip_data();
    void roundTrip();
    void resynchronises_data();
    void resynchronises();
    void everySingleByteErrorIsCaught();
    void rejectsContent_data();
    void rejectsContent();
    void frameSplitOverManyReports_data();
    void frameSplitOverManyReports();
    void overloadIsNoNumber_data();
    void overloadIsNoNumber();
};

// 0x29B1 is the well-known check value of the CRC-16 with polynomial 0x1021 and start value
// 0xFFFF. The same polynomial started from zero would give 0x31C3, so the test pins down the start
// value too.
void tst_FrameDecoder::checksumIsCrc16()
{
    const QByteArray check("123456789");
    QCOMPARE(FrameCodec::crc16(reinterpret_cast<const quint8 *>(check.constData()), check.size()),
             quint16(0x29B1));
}

void tst_FrameDecoder::roundTrip_data()
{
    QTest::addColumn<MeterReading>("reading");
    QTest::addColumn<double>("value");
    QTest::newRow("DC volts") << dcVolts << 5.012;
    QTest::newRow("kilo-ohms") << ohms << 4700.0;
    QTest::newRow("thousandths") << makeReading(1, 0, 0, 5004, -3, "5.004") << 5.004;
    QTest::newRow("negative millivolts")
        << makeReading(1, 0, MeterReading::DcCoupling, -1234, -4, "-123.4") << -0.1234;
    QTest::newRow("nanofarads") << makeReading(6, 0, 0, 4700, -12, "4.700") << 4.7e-9;
    // At this level an overload still has its plain value, 5999 times 10000. The step to infinity
    // comes later, in ReadingBuilder, and is tested in overloadIsNoNumber().
    QTest::newRow("overload") << makeReading(4, 5, MeterReading::Overload, 5999, 4, "OL")
                              << 59990000.0;
    QTest::newRow("empty text") << makeReading(20, 0, 0, 0, -1, "") << 0.0;
    // Exponent 15 is the upper limit, as rejectsContent_data() has 16 refused; the next row goes
    // down to -15.
    QTest::newRow("longest text") << makeReading(9, 6, 0, 1, 15, "123456789012345") << 1e15;
    QTest::newRow("every flag") << makeReading(25, 4, MeterReading::AllFlags, -8888, -15,
                                               "-8.8.8.8")
                                << -8888e-15;
}

void tst_FrameDecoder::roundTrip()
{
    QFETCH(MeterReading, reading);
    QFETCH(double, value);
    ReadingDecoder decoder;
    const QList<MeterReading> readings = decode(decoder, frameOf(reading));
    QCOMPARE(readings.size(), 1);
    QVERIFY(sameReading(readings[0], reading));
    // Exactly the double nearest the shown digits, so a log prints "5.004", not 5.0040000000000004.
    QCOMPARE(QString::number(readings[0].value(), 'g', 17), QString::number(value, 'g', 17));
    // The stream was one intact frame, so no byte of it may count as garbage.
    QCOMPARE(decoder.frameCounters().skippedBytes, quint64(0));
}

void tst_FrameDecoder::resynchronises_data()
{
    const QByteArray a = frameOf(dcVolts);
    const QByteArray b = frameOf(ohms);
    QByteArray corrupt = a;
    // Byte 6 lies behind the length in byte 3, so the frame keeps its size and only the checksum
    // can expose the change.
    corrupt[6] = char(corrupt[6] ^ 0x01);
    QByteArray tooLong = a;
    // One more than the largest payload, so the header alone is enough to refuse the frame.
    tooLong[3] = char(FrameCodec::MaxPayload + 1);
    const QByteArray syncs = QByteArray::fromHex("a5a5a55aa5");

    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("readings");
    QTest::addColumn<int>("badChecksum");
    QTest::addColumn<int>("badLength");
    QTest::newRow("garbage before") << QByteArray("noise\x00\xff", 7) + a << 1 << 0 << 0;
    QTest::newRow("garbage between") << a + QByteArray("\x12\x34\x5a", 3) + b << 2 << 0 << 0;
    // The third a5 and the 5a look like the start of a frame. The byte in the length position is
    // then the first byte of the real frame, a5 or 165, which is refused as a bad length. The
    // search must resume early enough to find the real frame.
    QTest::newRow("sync bytes before") << syncs + a << 1 << 0 << 1;
    // The cut frame's length reaches into the next frame, so the checksum is taken over borrowed
    // bytes and fails. Dropping all of those bytes would lose the good frame, so the decoder has
    // to search them again.
    QTest::newRow("frame cut short, then a frame") << a.left(9) + b << 1 << 1 << 0;
    // The outer frame fails its checksum because foreign bytes sit in its middle. The inner one is
    // found on the second search, and the outer frame's tail is left as garbage.
    QTest::newRow("frame inside a frame") << a.left(12) + b + a.mid(12) << 1 << 1 << 0;
    QTest::newRow("bad checksum, then a frame") << corrupt + b << 1 << 1 << 0;
    QTest::newRow("impossible length, then a frame") << tooLong + b << 1 << 0 << 1;
    // A frame of another type has a good checksum, so it gives no reading and raises neither error
    // count.
    QTest::newRow("command frame is not a reading")
        << FrameCodec::command(MeterCommand::Select) + a << 1 << 0 << 0;
}

void tst_FrameDecoder::resynchronises()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, readings);
    QFETCH(int, badChecksum);
    QFETCH(int, badLength);
    ReadingDecoder decoder;
    QCOMPARE(decode(decoder, stream).size(), readings);
    QCOMPARE(decoder.frameCounters().badChecksum, quint64(badChecksum));
    QCOMPARE(decoder.frameCounters().badLength, quint64(badLength));
}

// Flips each bit of each byte in turn, which covers the sync bytes, type, length, payload and
// checksum. An intact copy follows, and exactly one reading must come out. A flipped length bit
// can make the damaged frame claim bytes of the intact one, so this also tests that the search
// goes back far enough.
void tst_FrameDecoder::everySingleByteErrorIsCaught()
{
    const QByteArray good = frameOf(dcVolts);
    for (int position = 0; position < good.size(); ++position) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray bad = good;
            bad[position] = char(bad[position] ^ (1 << bit));
            ReadingDecoder decoder;
            const QList<MeterReading> readings = decode(decoder, bad + good);
            QCOMPARE(readings.size(), 1);
            QVERIFY(sameReading(readings[0], dcVolts));
        }
    }
}

// Each row spoils one property of a valid payload. The frame is built around it afterwards with a
// matching checksum, so only the check of the content can refuse it.
void tst_FrameDecoder::rejectsContent_data()
{
    QTest::addColumn<QByteArray>("payload");
    const QByteArray good = dcVolts.toPayload();
    QByteArray unknownFunction = good;
    unknownFunction[0] = char(11);
    QByteArray rangeOutside = good;
    // The number of ranges is one past the last valid index.
    rangeOutside[1] = char(MeterFunction::find(1)->ranges().size());
    QByteArray exponentOutside = good;
    exponentOutside[8] = char(16);
    QByteArray unprintable = good;
    unprintable[10] = '\n';
    QByteArray textCountWrong = good;
    // Byte 9 holds the text length. It now claims one character more than the payload carries,
    // which would lead a trusting reader past the end.
    textCountWrong[9] = char(good.size() - MeterReading::FixedSize + 1);
    QTest::newRow("unknown function") << unknownFunction;
    QTest::newRow("range past the table") << rangeOutside;
    QTest::newRow("exponent out of bounds") << exponentOutside;
    QTest::newRow("unprintable text") << unprintable;
    QTest::newRow("text longer than the payload") << textCountWrong;
    // One byte short of the fixed fields, so not even an empty text would make it complete.
    QTest::newRow("payload too short") << good.left(MeterReading::FixedSize - 1);
}

void tst_FrameDecoder::rejectsContent()
{
    QFETCH(QByteArray, payload);
    ReadingDecoder decoder;
    const QByteArray stream = FrameCodec::frame(FrameCodec::Reading, payload) + frameOf(ohms);
    const QList<MeterReading> readings = decode(decoder, stream);
    QCOMPARE(readings.size(), 1);
    QVERIFY(sameReading(readings[0], ohms));
    // Refused content has its own counter, apart from the checksum and length errors in
    // frameCounters().
    QCOMPARE(decoder.badContent(), quint64(1));
}

void tst_FrameDecoder::frameSplitOverManyReports_data()
{
    QTest::addColumn<int>("chunk");
    // The sizes run from single bytes, which cut through every field, up to 63, the most a data
    // report carries.
    for (int chunk : {1, 2, 3, 7, 21, 63})
        QTest::addRow("%d bytes a report", chunk) << chunk;
}

void tst_FrameDecoder::frameSplitOverManyReports()
{
    QFETCH(int, chunk);
    QByteArray stream;
    QList<MeterReading> sent;
    for (int i = 0; i < 40; ++i) {
        const MeterReading reading =
            makeReading(1, 1, MeterReading::DcCoupling, 5000 + i, -3, QByteArray::number(5000 + i));
        sent.append(reading);
        stream += frameOf(reading);
        // The junk starts with the first sync byte, so the decoder has to begin a match and give
        // it up again, even when the chunk ends right behind that byte.
        if (i % 5 == 0)
            stream += QByteArray("\xa5junk", 5);
    }
    ReadingDecoder decoder;
    const QList<MeterReading> readings = decodeInChunks(decoder, stream, chunk);
    QCOMPARE(readings.size(), sent.size());
    for (int i = 0; i < sent.size(); ++i)
        QVERIFY(sameReading(readings[i], sent[i]));
    // Junk was added for i = 0, 5, 10 and so on up to 35. That is 8 times 5 bytes, so 40 skipped
    // bytes show that nothing was taken from the real frames.
    QCOMPARE(decoder.frameCounters().skippedBytes, quint64(8 * 5));
}

void tst_FrameDecoder::overloadIsNoNumber_data()
{
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::addColumn<MeterReading>("reading");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("OL") << makeReading(4, 5, MeterReading::Overload, 5999, 4, "OL") << infinity
                        << "OL";
    // The sign of the counts decides the sign of the infinity: -5999 with the overload flag gives
    // minus infinity.
    QTest::newRow("-OL") << makeReading(1, 0, MeterReading::Overload, -5999, -4, "-OL") << -infinity
                         << "-OL";
    QTest::newRow("open continuity")
        << makeReading(7, 0, MeterReading::Overload, 5999, -1, "OL") << infinity << "OL";
    // The flag alone is not enough for infinity. All flags are set here, yet the display shows
    // digits, so the value is -8888 times 0.001, or -8.888.
    QTest::newRow("display test lights overload, shows digits")
        << makeReading(25, 4, MeterReading::AllFlags, -8888, -3, "-8.8.8.8") << -8.888
        << "-8.8.8.8";
    // The counts are 5999 as in the overload rows, but without the flag they are an ordinary
    // 5.999.
    QTest::newRow("full scale is a number")
        << makeReading(1, 1, MeterReading::DcCoupling, 5999, -3, "5.999") << 5.999 << "5.999";
}

void tst_FrameDecoder::overloadIsNoNumber()
{
    QFETCH(MeterReading, reading);
    QFETCH(double, value);
    QFETCH(QString, text);
    ReadingDecoder decoder;
    const QList<MeterReading> readings = decode(decoder, frameOf(reading));
    QCOMPARE(readings.size(), 1);
    // A null time will do, as none of the checks below looks at it.
    const std::unique_ptr<DmmData> data(ReadingBuilder::build(readings.first(), QDateTime()));
    // QCOMPARE allows finite doubles a tiny relative difference, unlike the comparison of 17
    // digits in roundTrip().
    QCOMPARE(data->value(), value);
    QCOMPARE(data->valueText(), text);
    // The flag is passed on even where the value is a number, as in the display test row.
    QCOMPARE(data->overload(), reading.has(MeterReading::Overload));
}

QTEST_GUILESS_MAIN(tst_FrameDecoder)
#include "tst_FrameDecoder.moc"
