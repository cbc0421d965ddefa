// SPDX-License-Identifier: GPL-3.0-or-later
// The window with the lab plug-in, a real broker and the logger on the virtual meter: the
// window records what the logger logs, and commands reach the meter only when it accepts them.
#include "ILabBroker.h"
#include "JournalFixture.h"
#include "LoggerApp.h"
#include "MqttBroker.h"
#include "MqttClient.h"
#include "ReadingFormat.h"
#include "ReadingParser.h"
#include "RecordingReader.h"
#include "Widget.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QPluginLoader>
#include <QTableView>
#include <QtTest>
#include <csignal>

namespace {

const QByteArray meterBase = "lab/bench-3/virtual-meter-simulation";
const QString deviceName = QString::fromUtf8("bench-3 — Virtual meter (simulation) (lab broker)");

// The settings a lab user keeps: the broker, every reading recorded, none thinned out. The
// plug-in stays loaded from one window to the next: it forgets the last test's broker first.
void writeSettings(const QString &brokerUrl)
{
    QPluginLoader loader(QCoreApplication::applicationDirPath() + "/Lib/libdv215340lab.so");
    auto *lab = qobject_cast<ILabBroker *>(loader.instance());
    QVERIFY(lab);
    QCOMPARE(lab->setBroker(QString(), QString(), QString(), QByteArray()), QString());
    QFile file(QCoreApplication::applicationDirPath() + "/options.xml");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QStringLiteral("<?xml version=\"1.0\"?>\n<options>"
                              "<SamplePoints>100000</SamplePoints><Infinite>1</Infinite>"
                              "<SampleRate>0</SampleRate><SkipRepeat>0</SkipRepeat>"
                              "<LabBrokerUrl>%1</LabBrokerUrl></options>\n")
                   .arg(brokerUrl)
                   .toUtf8());
}

// A CSV record as the window's table shows it: time to the second, function, range, the
// display's text, unit.
QStringList tableCells(const QStringList &csv)
{
    qint64 ms = 0;
    int offset = 0;
    const QByteArray time = csv.value(0).toLatin1();
    if (!ReadingParser::parseIsoTime(time.constData(), time.size(), &ms, &offset))
        return {};
    const QString stamp = QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset)
                              .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return {stamp, csv.value(1), csv.value(2), csv.value(5), csv.value(6)};
}

QStringList rowCells(const QAbstractItemModel *table, int row)
{
    QStringList cells;
    for (int column = 1; column <= 5; ++column)
        cells << table->index(row, column).data().toString();
    return cells;
}

QList<QStringList> csvRows(const QString &fileName)
{
    QList<QStringList> rows;
    const QStringList lines = fileLines(fileName);
    for (int i = 1; i < lines.size(); ++i)
        rows << tableCells(csvFields(lines.at(i)));
    return rows;
}

} // namespace

class tst_LabMeterSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tableEqualsLoggerCsv();
    void commandsOnlyWhenTheLoggerAcceptsThem_data();
    void commandsOnlyWhenTheLoggerAcceptsThem();

private:
    QAction *action(Widget &window, const char *name) { return window.findChild<QAction *>(name); }
    // Connects the window to the one meter on the broker.
    void connectToMeter(Widget &window);
};

void tst_LabMeterSession::initTestCase()
{
    // The window sees no meter of its own: the lab's is the only device.
    qunsetenv("DV215340_SIMULATION");
    // No secret service here: nothing is remembered, nothing waits for one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
}

void tst_LabMeterSession::connectToMeter(Widget &window)
{
    QTRY_VERIFY_WITH_TIMEOUT(action(window, "actionConnect")->isEnabled(), 30000);
    action(window, "actionConnect")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(action(window, "actionDisconnect")->isEnabled(), 20000);
    // The status bar names simulated readings as such, from the logger's word.
    auto *note = window.findChild<QLabel *>("noteVirtualMeter");
    QVERIFY(note && note->isVisible());
}

void tst_LabMeterSession::tableEqualsLoggerCsv()
{
    MqttBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    writeSettings(broker.url("lab"));
    clearJournals();
    Widget window;
    window.show();

    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "fast");
    QProcess logger;
    app.start(&logger, {"-o", "run.csv", "--mqtt", broker.url("lab/bench-3"), "--quiet"});
    QVERIFY(logger.waitForStarted());
    connectToMeter(window);
    QAbstractItemModel *table = window.findChild<QTableView *>("tv")->model();
    QTRY_VERIFY_WITH_TIMEOUT(table->rowCount() >= 50, 20000);

    const int before = table->rowCount();
    QTRY_VERIFY_WITH_TIMEOUT(table->rowCount() >= before + 200, 30000);
    QVERIFY(action(window, "actionDisconnect")->isEnabled());

    ::kill(pid_t(logger.processId()), SIGTERM);
    QVERIFY(logger.waitForFinished(30000));
    QVERIFY2(logger.exitCode() == 0, logger.readAllStandardError().constData());
    // The logger said goodbye after its last reading: the link closes.
    QTRY_VERIFY_WITH_TIMEOUT(action(window, "actionConnect")->isEnabled(), 20000);

    // The window's rows are the CSV's last ones, cell for cell: none missing, none twice,
    // none out of order, each under its own time stamp.
    const QList<QStringList> csv = csvRows(app.path("run.csv"));
    const int rows = table->rowCount();
    QVERIFY(rows > before + 200);
    QVERIFY(csv.size() >= rows);
    const int first = csv.size() - rows;
    for (int row = 0; row < rows; ++row) {
        QCOMPARE(table->index(row, 0).data().toInt(), row + 1);
        QCOMPARE(rowCells(table, row), csv.at(first + row));
    }
    window.close();

    // The journals keep every field as the logger wrote it, to the millisecond: written out
    // again, they are the CSV's lines.
    const QStringList lines = fileLines(app.path("run.csv"));
    QStringList journaled;
    for (const QString &journal : journalFiles()) {
        LoadedRecording recording;
        QCOMPARE(RecordingReader().read(journal, &recording), RecordingReader::Result::Read);
        for (const Reading &reading : recording.readings) {
            QByteArray line;
            ReadingFormat::appendCsv(&line, reading);
            journaled << QString::fromUtf8(line.chopped(2));
        }
    }
    QCOMPARE(journaled, lines.mid(lines.size() - rows));
}

void tst_LabMeterSession::commandsOnlyWhenTheLoggerAcceptsThem_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("--accept-commands") << true;
    QTest::newRow("without") << false;
}

void tst_LabMeterSession::commandsOnlyWhenTheLoggerAcceptsThem()
{
    QFETCH(bool, accept);
    MqttBroker broker;
    QVERIFY2(broker.start(), qPrintable(broker.error()));
    writeSettings(broker.url("lab"));
    MqttSubscriber results(broker.port(), meterBase + "/command/result");
    QVERIFY(results.waitSubscribed(10000));
    Widget window;
    window.show();

    LoggerApp app(QStringLiteral(METER_PLUGIN));
    QVERIFY(app.isValid());
    app.environment().insert("DV215340_SIMULATION", "1");
    QStringList arguments = {"-o", "run.csv", "--mqtt", broker.url("lab/bench-3"), "--quiet"};
    if (accept)
        arguments << "--accept-commands";
    QProcess logger;
    app.start(&logger, arguments);
    QVERIFY(logger.waitForStarted());
    connectToMeter(window);
    auto *hold = window.findChild<QLabel *>("lcdLeftFlag2");
    QAbstractItemModel *table = window.findChild<QTableView *>("tv")->model();
    QTRY_VERIFY_WITH_TIMEOUT(table->rowCount() >= 2, 20000);
    QCOMPARE(hold->text(), QString());

    QAction *holdAction = action(window, "actionHold");
    if (accept) {
        QTRY_VERIFY(holdAction->isEnabled());
        holdAction->trigger();
        QVERIFY(results.waitFor(meterBase + "/command/result", 1, 20000));
        QCOMPARE(results.payloads(meterBase + "/command/result").first(),
                 QByteArray("{\"command\":\"hold\",\"result\":\"sent\"}"));
        QTRY_COMPARE_WITH_TIMEOUT(hold->text(), QString("H"), 20000);
    } else {
        // The buttons say at once that this meter takes no commands ...
        QVERIFY(!holdAction->isEnabled());
        holdAction->trigger();
        // ... and one who publishes a command anyway reaches nothing.
        MqttUrl url;
        QString reason;
        QVERIFY(OptionValues::parseMqttUrl(broker.url("lab"), &url, &reason));
        MqttClient publisher(url);
        QSignalSpy reached(&publisher, &MqttClient::connected);
        QVERIFY(publisher.open());
        QVERIFY(reached.wait(10000));
        QVERIFY(publisher.publish(meterBase + "/command", "hold"));
        const int seen = table->rowCount();
        QTRY_VERIFY_WITH_TIMEOUT(table->rowCount() >= seen + 4, 20000);
        QCOMPARE(hold->text(), QString());
        QVERIFY(results.payloads(meterBase + "/command/result").isEmpty());
    }
    ::kill(pid_t(logger.processId()), SIGTERM);
    QVERIFY(logger.waitForFinished(30000));
    // The logger's own file agrees: held readings only where the command was carried out.
    bool anyHeld = false;
    const QStringList lines = fileLines(app.path("run.csv"));
    for (int i = 1; i < lines.size(); ++i)
        anyHeld = anyHeld || csvFields(lines.at(i)).value(7) == "1";
    QCOMPARE(anyHeld, accept);
    window.close();
}

QTEST_MAIN(tst_LabMeterSession)
#include "tst_LabMeterSession.moc"
