// SPDX-License-Identifier: GPL-3.0-or-later
// The logger's broker options: addresses with users and TLS, where the password comes from,
// and the client library's failures in plain words.
#include "LoggerOptions.h"
#include "MqttReason.h"
#include "OptionValues.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_MqttOptions : public QObject
{
    Q_OBJECT

private slots:
    void url_data();
    void url();
    void options_data();
    void options();
    void reason_data();
    void reason();
};

void tst_MqttOptions::url_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("plain") << "mqtt://broker.lab/x" << true << false << ""
                           << "broker.lab" << 1883 << "x";
    QTest::newRow("tls default port") << "mqtts://broker.lab/x" << true << true << ""
                                      << "broker.lab" << 8883 << "x";
    QTest::newRow("tls port") << "mqtts://10.0.0.2:8884/x" << true << true << ""
                              << "10.0.0.2" << 8884 << "x";
    QTest::newRow("user") << "mqtt://alice@broker.lab/x" << true << false << "alice"
                          << "broker.lab" << 1883 << "x";
    QTest::newRow("escaped user") << "mqtts://lab%40site@[::1]:9000/x" << true << true << "lab@site"
                                  << "::1" << 9000 << "x";
    QTest::newRow("empty user") << "mqtt://@broker.lab/x" << false << false << ""
                                << "" << 0 << "x";
    QTest::newRow("two at signs") << "mqtt://a@b@broker.lab/x" << false << false << ""
                                  << "" << 0 << "x";
    QTest::newRow("control character in user")
        << "mqtt://a%0Ab@broker.lab/x" << false << false << ""
        << "" << 0 << "x";
    QTest::newRow("at sign in the prefix") << "mqtt://broker.lab/x@y" << true << false << ""
                                           << "broker.lab" << 1883 << "x@y";
    QTest::newRow("password after a bad scheme")
        << "\u00e9tt://alice:hunter2@broker.lab/x" << false << false << ""
        << "" << 0 << "x";
    QTest::newRow("scheme in capitals") << "MQTTS://broker.lab/x" << false << false << ""
                                        << "" << 0 << "x";
}

void tst_MqttOptions::url()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    MqttUrl url;
    QString reason;
    QCOMPARE(OptionValues::parseMqttUrl(text, &url, &reason), valid);
    if (!valid) {
        // Repeated for the user to see, unless a user part might hide a password in it.
        QCOMPARE(reason.contains(text), !text.contains('@'));
        return;
    }
    QTEST(url.tls, "tls");
    QTEST(url.user, "user");
    QTEST(url.host, "host");
    QTEST(url.port, "port");
    QTEST(url.prefix, "prefix");
}

void tst_MqttOptions::options_data()
{
    QTest::addColumn<QStringList>("arguments");  // FILE stands for the password file
    QTest::addColumn<QByteArray>("fileText");    // the password file; null: none made
    QTest::addColumn<QByteArray>("environment"); // DV215340_MQTT_PASSWORD; null: unset
    QTest::addColumn<QString>("error");          // a part of the one line; empty: accepted
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("password");

    const QString plain = QStringLiteral("mqtt://broker.lab/x");
    const QString tls = QStringLiteral("mqtts://broker.lab/x");
    const QString envName = QStringLiteral("DV215340_MQTT_PASSWORD");
    QTest::newRow("password from the environment")
        << QStringList{"--mqtt", plain, "--mqtt-user", "alice"} << QByteArray() << QByteArray("pw")
        << ""
        << "alice" << QByteArray("pw");
    QTest::newRow("file before the environment")
        << QStringList{"--mqtt", plain, "--mqtt-user", "alice", "--mqtt-password-file", "FILE"}
        << QByteArray("from file\r\nsecond line\n") << QByteArray("from environment") << ""
        << "alice" << QByteArray("from file");
    QTest::newRow("file without a line end")
        << QStringList{"--mqtt", "mqtt://alice@broker.lab/x", "--mqtt-password-file", "FILE"}
        << QByteArray("pw") << QByteArray() << ""
        << "alice" << QByteArray("pw");
    QTest::newRow("same user twice")
        << QStringList{"--mqtt", "mqtt://alice@broker.lab/x", "--mqtt-user", "alice"}
        << QByteArray() << QByteArray() << ""
        << "alice" << QByteArray();
    QTest::newRow("password in the address")
        << QStringList{"--mqtt", "mqtt://alice:hunter2@broker.lab/x"} << QByteArray()
        << QByteArray() << envName << "" << QByteArray();
    QTest::newRow("password option")
        << QStringList{"--mqtt", plain, "--mqtt-password=hunter2"} << QByteArray() << QByteArray()
        << envName << "" << QByteArray();
    QTest::newRow("password without a user")
        << QStringList{"--mqtt", plain} << QByteArray() << QByteArray("pw") << "needs a user name"
        << "" << QByteArray();
    QTest::newRow("two users") << QStringList{"--mqtt", "mqtt://alice@broker.lab/x", "--mqtt-user",
                                              "bob"}
                               << QByteArray() << QByteArray() << "two MQTT user names"
                               << "" << QByteArray();
    QTest::newRow("empty password file")
        << QStringList{"--mqtt", plain, "--mqtt-user", "alice", "--mqtt-password-file", "FILE"}
        << QByteArray("\n") << QByteArray() << "holds no password"
        << "" << QByteArray();
    QTest::newRow("missing password file")
        << QStringList{"--mqtt", plain, "--mqtt-user", "alice", "--mqtt-password-file", "FILE"}
        << QByteArray() << QByteArray() << "cannot read the MQTT password file"
        << "" << QByteArray();
    QTest::newRow("user without a broker") << QStringList{"--mqtt-user", "alice"} << QByteArray()
                                           << QByteArray() << "--mqtt-user needs --mqtt"
                                           << "" << QByteArray();
    QTest::newRow("commands without a broker") << QStringList{"--accept-commands"} << QByteArray()
                                               << QByteArray() << "--accept-commands needs --mqtt"
                                               << "" << QByteArray();
    QTest::newRow("commands of a collector")
        << QStringList{"--from-mqtt", plain + "/#", "--sqlite", "x.db", "--accept-commands"}
        << QByteArray() << QByteArray() << "--accept-commands does not go with --from-mqtt"
        << "" << QByteArray();
    QTest::newRow("CA file without TLS")
        << QStringList{"--mqtt", plain, "--mqtt-cafile", "ca.pem"} << QByteArray() << QByteArray()
        << "--mqtt-cafile needs an mqtts://"
        << "" << QByteArray();
    QTest::newRow("certificate without key") << QStringList{"--mqtt", tls, "--mqtt-cert", "c.pem"}
                                             << QByteArray() << QByteArray() << "together"
                                             << "" << QByteArray();
    QTest::newRow("TLS files") << QStringList{"--mqtt",      tls,     "--mqtt-cafile", "ca.pem",
                                              "--mqtt-cert", "c.pem", "--mqtt-key",    "c.key"}
                               << QByteArray() << QByteArray() << ""
                               << "" << QByteArray();
}

void tst_MqttOptions::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, fileText);
    QFETCH(QByteArray, environment);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath("password");
    if (!fileText.isNull()) {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(fileText), qint64(fileText.size()));
    }
    arguments.replaceInStrings(QRegularExpression("^FILE$"), fileName);
    arguments.prepend("dv215340-log");
    const QByteArray saved = qgetenv(OptionValues::mqttPasswordVariable);
    const bool wasSet = qEnvironmentVariableIsSet(OptionValues::mqttPasswordVariable);
    if (environment.isNull())
        qunsetenv(OptionValues::mqttPasswordVariable);
    else
        qputenv(OptionValues::mqttPasswordVariable, environment);

    LoggerOptions options;
    QString reason;
    QString help;
    const LoggerOptions::Result result = LoggerOptions::parse(arguments, &options, &reason, &help);
    if (wasSet)
        qputenv(OptionValues::mqttPasswordVariable, saved);
    else
        qunsetenv(OptionValues::mqttPasswordVariable);

    if (!error.isEmpty()) {
        QCOMPARE(result, LoggerOptions::Invalid);
        QVERIFY2(reason.contains(error), qPrintable(reason));
        QVERIFY(!reason.contains('\n'));
        // A password given where it must not be is never repeated.
        QVERIFY2(!reason.contains("hunter2"), qPrintable(reason));
        return;
    }
    QVERIFY2(result == LoggerOptions::Run, qPrintable(reason));
    QTEST(options.mqtt.user, "user");
    QTEST(options.mqttPassword, "password");
}

void tst_MqttOptions::reason_data()
{
    QTest::addColumn<QString>("libraryText");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("finalForTls");
    QTest::newRow("refusal") << "Connection Refused: not authorised."
                             << "not authorised" << true;
    QTest::newRow("OpenSSL error")
        << "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed"
        << "certificate verify failed" << true;
    QTest::newRow("library error") << "Error: host name verification failed."
                                   << "host name verification failed" << true;
    QTest::newRow("cut short")
        << "OpenSSL Error[0]: error:0A000126:SSL routines::unexpected eof while reading"
        << "unexpected eof while reading" << false;
    QTest::newRow("other text") << "Connection refused"
                                << "Connection refused" << true;
}

void tst_MqttOptions::reason()
{
    QFETCH(QString, libraryText);
    QFETCH(QString, plain);
    QCOMPARE(MqttReason::plain(libraryText), plain);
    QTEST(MqttReason::tlsFailureIsFinal(plain), "finalForTls");
    // Repeated lines, as a client retrying writes them, are told once.
    QCOMPARE(MqttReason::joined({libraryText, libraryText}), plain);
}

QTEST_GUILESS_MAIN(tst_MqttOptions)
#include "tst_MqttOptions.moc"
