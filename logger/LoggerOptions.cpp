// SPDX-License-Identifier: GPL-3.0-or-later
// The logger's command line, checked as a whole before anything is opened.
#include "LoggerOptions.h"

#include "MeterCommand.h"
#include "PostgresSink.h"

#include <QCommandLineParser>
#include <QFile>

namespace {

// Turns the argument list into one checked LoggerOptions, or into one line that says why not.
// parse() declares the options, lets the Qt parser split the arguments, then converts and
// cross-checks the values, stopping at the first fault. Later checks build on earlier ones: the
// broker address comes before the user name, password and TLS files, and the alarms before their
// hysteresis. Numbers with a plain range go through the helper here, which leaves its target alone
// on failure; the other helper reads the broker password from a file.
bool parseInt(const QString &text, int minimum, int maximum, int *value)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number < minimum || number > maximum)
        return false;
    *value = int(number);
    return true;
}

// The first line of the file, without its line end.
bool readPassword(const QString &fileName, QByteArray *password, QString *reason)
{
    constexpr int MaxPassword = 65535; // the protocol's limit
    QFile file(fileName);
    QByteArray text;
    // The read is capped two bytes above the longest password, which leaves room for a line end of
    // "\r\n". A first line of 65535 bytes with that ending fills the 65537 bytes exactly and
    // passes, while a longer one still has more than 65535 bytes after trimming and is refused
    // below.
    if (file.open(QIODevice::ReadOnly))
        text = file.read(MaxPassword + 2);
    // A read can fail after the open succeeded, so both are tested; otherwise such a file could be
    // reported as holding no password.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        *reason = QStringLiteral("cannot read the MQTT password file '%1': %2")
                      .arg(fileName, file.errorString());
        return false;
    }
    // A file without a line end counts as one line. Only one '\r' is dropped, so a file with
    // Windows line ends gives the same password as one with plain ones; spaces stay part of the
    // password.
    const int end = text.indexOf('\n');
    QByteArray line = end < 0 ? text : text.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    // An empty first line is an error even when later lines hold text, and the caller's password
    // is written only after this check.
    if (line.isEmpty() || line.size() > MaxPassword) {
        *reason = QStringLiteral("the MQTT password file '%1' %2")
                      .arg(fileName, line.isEmpty() ? QStringLiteral("holds no password on its "
                                                                     "first line")
                                                    : QStringLiteral("holds a password longer "
                                                                     "than 65535 bytes"));
        return false;
    }
    *password = line;
    return true;
}

} // namespace

// The work is done on a local copy that is handed over just before Run is returned, so with the
// other results *options keeps what the caller had in it. The first argument has to be the
// program's name, as QCommandLineParser skips it.
LoggerOptions::Result LoggerOptions::parse(const QStringList &arguments, LoggerOptions *options,
                                           QString *error, QString *help)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Logs the readings of a DV215340 meter to files, SQLite, PostgreSQL and MQTT, "
        "or collects those of a lab's meters from an MQTT broker."));
    // One dash then works like two for long names: -sqlite means --sqlite. It also means that
    // short options cannot be bundled, so -qh is looked up as one option named qh.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help and exit."));
    const QCommandLineOption versionOption({QStringLiteral("V"), QStringLiteral("version")},
                                           QStringLiteral("Show the version and exit."));
    const QCommandLineOption list(QStringLiteral("list"),
                                  QStringLiteral("Print the devices, one a line, and exit."));
    const QCommandLineOption device(QStringLiteral("device"),
                                    QStringLiteral("Log device N of --list. Without it the only "
                                                   "device is logged; with several the program "
                                                   "lists them and exits."),
                                    QStringLiteral("N"));
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Offer the virtual meter (simulated "
                                                     "readings)."));
    const QCommandLineOption count(QStringLiteral("count"),
                                   QStringLiteral("Stop after N readings."), QStringLiteral("N"));
    const QCommandLineOption duration(QStringLiteral("duration"),
                                      QStringLiteral("Stop after a time: 90s, 30m, 12h, 2d."),
                                      QStringLiteral("TIME"));
    const QCommandLineOption interval(QStringLiteral("interval"),
                                      QStringLiteral("At most one reading per MS milliseconds "
                                                     "(default 0: every reading)."),
                                      QStringLiteral("MS"));
    const QCommandLineOption skipRepeat(QStringLiteral("skip-repeat"),
                                        QStringLiteral("Leave out a reading whose display text "
                                                       "repeats the previous one."));
    const QCommandLineOption command(
        QStringLiteral("command"),
        QStringLiteral("Send a remote command before logging, once the readings show the one "
                       "before took (repeatable): %1.")
            .arg(MeterCommand::names().join(QStringLiteral(", "))),
        QStringLiteral("NAME"));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("csv (default) or jsonl."),
                                    QStringLiteral("FORMAT"));
    const QCommandLineOption output(
        {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("Append to FILE, '-' for standard output (the default "
                       "without --sqlite and --mqtt)."),
        QStringLiteral("FILE"));
    const QCommandLineOption sqlite(QStringLiteral("sqlite"),
                                    QStringLiteral("Also log into the SQLite database FILE."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption mqtt(
        QStringLiteral("mqtt"),
        QStringLiteral("Also publish to mqtt://[USER@]HOST[:PORT]/PREFIX, "
                       "or mqtts:// for TLS."),
        QStringLiteral("URL"));
    const QCommandLineOption mqttUser(QStringLiteral("mqtt-user"),
                                      QStringLiteral("Log in to the broker as NAME."),
                                      QStringLiteral("NAME"));
    const QCommandLineOption mqttPasswordFile(
        QStringLiteral("mqtt-password-file"),
        QStringLiteral("The broker password is the first line of FILE (default: the "
                       "environment variable %1).")
            .arg(QLatin1String(OptionValues::mqttPasswordVariable)),
        QStringLiteral("FILE"));
    const QCommandLineOption mqttCaFile(QStringLiteral("mqtt-cafile"),
                                        QStringLiteral("Trust the certificate authorities in FILE "
                                                       "for mqtts:// (default: the system's)."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption mqttCert(QStringLiteral("mqtt-cert"),
                                      QStringLiteral("Client certificate for mqtts:// (with "
                                                     "--mqtt-key)."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption mqttKey(QStringLiteral("mqtt-key"),
                                     QStringLiteral("Private key of --mqtt-cert, without a "
                                                    "passphrase."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption mqttQos(QStringLiteral("mqtt-qos"),
                                     QStringLiteral("MQTT quality of service, 0 or 1 (default "
                                                    "1)."),
                                     QStringLiteral("QOS"));
    const QCommandLineOption mqttQueue(QStringLiteral("mqtt-queue"),
                                       QStringLiteral("Readings kept while the broker is away "
                                                      "(default 100000)."),
                                       QStringLiteral("N"));
    const QCommandLineOption syncMs(QStringLiteral("sync-ms"),
                                    QStringLiteral("Sync the files every MS milliseconds "
                                                   "(default 1000)."),
                                    QStringLiteral("MS"));
    const QCommandLineOption reconnect(QStringLiteral("reconnect"),
                                       QStringLiteral("Wait for a vanished device and go on."));
    const QCommandLineOption stats(QStringLiteral("stats"),
                                   QStringLiteral("Print statistics at the end and on SIGUSR1."));
    const QCommandLineOption alarm(
        QStringLiteral("alarm"),
        QStringLiteral("'above X' or 'below X', X with an optional unit: "
                       "'above 5.1V', 'below 100mA' (repeatable)."),
        QStringLiteral("RULE"));
    const QCommandLineOption quiet({QStringLiteral("q"), QStringLiteral("quiet")},
                                   QStringLiteral("No status line."));
    const QCommandLineOption acceptCommands(
        QStringLiteral("accept-commands"),
        QStringLiteral("Act on the meter's commands that arrive on the broker under "
                       "PREFIX/<device>/command; the broker's access list says who may send "
                       "them."));
    // An option has to be registered before parse() runs, or the parser reports it as unknown;
    // defining its QCommandLineOption alone is not enough.
    parser.addOptions(
        {helpOption, versionOption,    list,       device,   simulate, count,   duration,
         interval,   skipRepeat,       command,    format,   output,   sqlite,  mqtt,
         mqttUser,   mqttPasswordFile, mqttCaFile, mqttCert, mqttKey,  mqttQos, mqttQueue,
         syncMs,     reconnect,        stats,      alarm,    quiet});
    parser.addOption(acceptCommands);
    const QCommandLineOption overwrite(QStringLiteral("overwrite"),
                                       QStringLiteral("Start the output file and the database "
                                                      "afresh instead of appending."));
    const QCommandLineOption rotate(QStringLiteral("rotate"),
                                    QStringLiteral("Move on to a new output file daily (named "
                                                   "with the date) or before it grows past SIZE, "
                                                   "e.g. 100M (named with a counter)."),
                                    QStringLiteral("daily|SIZE"));
    const QCommandLineOption hysteresis(QStringLiteral("alarm-hysteresis"),
                                        QStringLiteral("Re-arm an alarm only once the value is "
                                                       "back by this much, e.g. 0.01V "
                                                       "(repeatable, one per unit)."),
                                        QStringLiteral("AMOUNT"));
    const QCommandLineOption heartbeat(QStringLiteral("heartbeat"),
                                       QStringLiteral("Print a line with the progress at this "
                                                      "period, e.g. 10m (for the system log)."),
                                       QStringLiteral("TIME"));
    parser.addOptions({overwrite, rotate, hysteresis, heartbeat});
    const QCommandLineOption postgres(
        QStringLiteral("postgres"),
        QStringLiteral("Also log into PostgreSQL at URL, e.g. "
                       "postgresql://USER@HOST/DB?sslmode=verify-full; the password comes from "
                       "~/.pgpass or PGPASSWORD."),
        QStringLiteral("URL"));
    const QCommandLineOption postgresQueue(QStringLiteral("postgres-queue"),
                                           QStringLiteral("Readings kept while PostgreSQL is "
                                                          "away (default 100000)."),
                                           QStringLiteral("N"));
    const QCommandLineOption fromMqtt(
        QStringLiteral("from-mqtt"),
        QStringLiteral("Collect the readings of every meter publishing under "
                       "mqtt[s]://[USER@]HOST[:PORT]/PREFIX/# instead of logging a meter, into "
                       "--postgres or --sqlite."),
        QStringLiteral("URL"));
    parser.addOptions({postgres, postgresQueue, fromMqtt});

    auto invalid = [error](const QString &text) {
        *error = text;
        return Invalid;
    };
    // Arguments show in the process list; there is deliberately no option for the password.
    for (const QString &argument : arguments) {
        // The name is what stands before the first '=', so --mqtt-password=x is caught while
        // --mqtt-password-file=x is not. The single-dash spelling is tested too because the parser
        // would read it as the long option. This runs before the parser, which would merely call
        // the option unknown.
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        if (name == QLatin1String("--mqtt-password") || name == QLatin1String("-mqtt-password"))
            return invalid(QStringLiteral("a password on the command line would show in the "
                                          "process list: give it in the environment variable "
                                          "%1 or with --mqtt-password-file FILE")
                               .arg(QLatin1String(OptionValues::mqttPasswordVariable)));
    }
    // parse() only reports a fault; process() would print it and end the program, taking the
    // decision from the caller.
    if (!parser.parse(arguments))
        return invalid(parser.errorText());
    // Unquoted, --alarm above 5.1V gives the rule 'above' and the stray word '5.1V', which is
    // refused here instead of being dropped.
    if (!parser.positionalArguments().isEmpty())
        return invalid(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    // A value option given twice would silently keep one of them.
    for (const QCommandLineOption *single :
         {&device, &count, &duration, &interval, &format, &output, &sqlite, &mqtt, &mqttUser,
          &mqttPasswordFile, &mqttCaFile, &mqttCert, &mqttKey, &mqttQos, &mqttQueue, &syncMs,
          &rotate, &heartbeat}) {
        // The last name is the long one: the output option has the names o and output and is
        // reported as --output. The value options missing from this list and the next, --command,
        // --alarm and --alarm-hysteresis, are the repeatable ones.
        if (parser.values(*single).size() > 1)
            return invalid(QStringLiteral("--%1 given more than once").arg(single->names().last()));
    }
    for (const QCommandLineOption *single : {&postgres, &postgresQueue, &fromMqtt}) {
        if (parser.values(*single).size() > 1)
            return invalid(QStringLiteral("--%1 given more than once").arg(single->names().last()));
    }
    // Help and version come after the syntax and repetition checks but before values are looked
    // at: --help with --count abc still shows the help, while --help with an unknown option is an
    // error. With both given, help wins.
    if (parser.isSet(helpOption)) {
        *help = parser.helpText();
        return ShowHelp;
    }
    if (parser.isSet(versionOption))
        return ShowVersion;

    // Starts with the header's defaults; the number and rule checks below run only for an option
    // that is set, so an absent one keeps its default.
    LoggerOptions parsed;
    QString reason;
    parsed.list = parser.isSet(list);
    parsed.simulate = parser.isSet(simulate);
    parsed.skipRepeat = parser.isSet(skipRepeat);
    parsed.reconnect = parser.isSet(reconnect);
    parsed.stats = parser.isSet(stats);
    parsed.quiet = parser.isSet(quiet);
    // The lower bound is 1 since 0 in this field stands for the only device, which the user gets
    // by leaving the option out.
    if (parser.isSet(device) && !parseInt(parser.value(device), 1, 1 << 20, &parsed.device))
        return invalid(QStringLiteral("bad device number '%1': use a number from --list")
                           .arg(parser.value(device)));
    if (parser.isSet(count) &&
        !OptionValues::parseCount(parser.value(count), &parsed.count, &reason))
        return invalid(reason);
    if (parser.isSet(duration) &&
        !OptionValues::parseDuration(parser.value(duration), &parsed.durationMs, &reason))
        return invalid(reason);
    // The upper bound is one day, 86,400,000 ms, which still fits an int.
    if (parser.isSet(interval) &&
        !parseInt(parser.value(interval), 0, 24 * 3600 * 1000, &parsed.intervalMs))
        return invalid(QStringLiteral("bad interval '%1': use milliseconds, 0 or more")
                           .arg(parser.value(interval)));
    // Commands keep the order of the command line, and a repeated one is kept as well, since each
    // entry stands for one to send.
    for (const QString &name : parser.values(command)) {
        MeterCommand::Code code;
        if (!MeterCommand::fromName(name, &code))
            return invalid(QStringLiteral("unknown command '%1': use one of %2")
                               .arg(name, MeterCommand::names().join(QStringLiteral(", "))));
        parsed.commands.append(quint8(code));
    }
    // csv needs no assignment as it is the default; the names are compared with their case, so CSV
    // is refused.
    if (parser.isSet(format)) {
        const QString name = parser.value(format);
        if (name == QLatin1String("jsonl"))
            parsed.format = TextFileSink::JsonLines;
        else if (name != QLatin1String("csv"))
            return invalid(QStringLiteral("bad format '%1': use csv or jsonl").arg(name));
    }
    // The order matters. The flag is taken and an empty name refused before '-' is turned into an
    // empty output; afterwards '-o -' and no --output both leave output empty, and only
    // outputGiven tells them apart.
    parsed.outputGiven = parser.isSet(output);
    parsed.output = parser.value(output);
    if (parsed.outputGiven && parsed.output.isEmpty())
        return invalid(QStringLiteral("empty output file name"));
    if (parsed.output == QLatin1String("-"))
        parsed.output.clear();
    parsed.overwrite = parser.isSet(overwrite);
    if (parser.isSet(rotate) &&
        !OptionValues::parseRotation(parser.value(rotate), &parsed.rotation, &reason))
        return invalid(reason);
    // An empty output here means standard output, whether by '-' or by leaving --output out, and
    // there is no file to move on from. So --rotate 100M with -o - is refused.
    if (parsed.rotation.kind != FileRotation::None && parsed.output.isEmpty())
        return invalid(QStringLiteral("--rotate needs an output file (--output FILE)"));
    if (parser.isSet(heartbeat) &&
        !OptionValues::parseDuration(parser.value(heartbeat), &parsed.heartbeatMs, &reason))
        return invalid(reason);
    // The value is empty both for an absent option and for one given an empty text, hence the look
    // at isSet(); an empty name must not pass for no database.
    parsed.sqlite = parser.value(sqlite);
    if (parser.isSet(sqlite) && parsed.sqlite.isEmpty())
        return invalid(QStringLiteral("empty database file name"));
    parsed.mqttGiven = parser.isSet(mqtt);
    parsed.acceptCommands = parser.isSet(acceptCommands);
    if (parsed.mqttGiven && !OptionValues::parseMqttUrl(parser.value(mqtt), &parsed.mqtt, &reason))
        return invalid(reason);
    parsed.fromMqtt = parser.isSet(fromMqtt);
    if (parsed.fromMqtt) {
        // The broker options name the broker the readings come from.
        if (parsed.mqttGiven)
            return invalid(QStringLiteral("--mqtt and --from-mqtt together would publish the "
                                          "collected readings again: use one of them"));
        // The address fills the same mqtt field that --mqtt uses, so the user, password and TLS
        // steps below serve both modes. A trailing /# is optional: a prefix given as lab/# is cut
        // by two characters to lab before the address is parsed.
        QString address = parser.value(fromMqtt);
        if (address.endsWith(QLatin1String("/#")))
            address.chop(2);
        if (!OptionValues::parseMqttUrl(address, &parsed.mqtt, &reason))
            return invalid(reason);
        // A collector has no meter, and stores each reading with its own run and device.
        for (const QCommandLineOption *meterOnly :
             {&list, &device, &simulate, &command, &reconnect, &interval, &skipRepeat, &output,
              &format, &rotate, &acceptCommands}) {
            // Options that are not in the list, such as --count, --duration and --alarm, pass this
            // check and can go with a collector. An option for a single meter that is added later
            // belongs in the list.
            if (parser.isSet(*meterOnly))
                return invalid(QStringLiteral("--%1 does not go with --from-mqtt, which takes "
                                              "readings from the broker")
                                   .arg(meterOnly->names().last()));
        }
        if (!parser.isSet(postgres) && !parser.isSet(sqlite))
            return invalid(QStringLiteral("--from-mqtt needs --postgres or --sqlite to store the "
                                          "readings in"));
    }
    if (!parsed.mqttGiven && !parsed.fromMqtt) {
        // Past this point a user name, password file or TLS file implies that parsed.mqtt holds a
        // parsed address, which the later checks rely on. --accept-commands was already refused
        // with --from-mqtt, so it gets through only with --mqtt.
        for (const QCommandLineOption *needsBroker :
             {&mqttUser, &mqttPasswordFile, &mqttCaFile, &mqttCert, &mqttKey, &acceptCommands}) {
            if (parser.isSet(*needsBroker))
                return invalid(QStringLiteral("--%1 needs --mqtt or --from-mqtt")
                                   .arg(needsBroker->names().last()));
        }
    }
    if (parser.isSet(postgres)) {
        parsed.postgres = parser.value(postgres);
        // An empty address is refused here with its own message; otherwise checkUrl() judges it
        // and returns the reason for refusing, or an empty text to accept.
        const QString refused = parsed.postgres.isEmpty()
                                    ? QStringLiteral("empty PostgreSQL address")
                                    : PostgresSink::checkUrl(parsed.postgres);
        if (!refused.isEmpty())
            return invalid(refused);
    }
    if (parser.isSet(postgresQueue) &&
        !parseInt(parser.value(postgresQueue), 1, 100000000, &parsed.postgresQueue))
        return invalid(QStringLiteral("bad PostgreSQL queue size '%1': use a whole number above 0")
                           .arg(parser.value(postgresQueue)));
    if (parser.isSet(mqttUser)) {
        const QString user = parser.value(mqttUser);
        if (user.isEmpty() || !OptionValues::validUserName(user))
            return invalid(QStringLiteral("bad MQTT user name: use text on one line"));
        // The user may be named in the address, by the option, or in both places with the same
        // name. Two different names are refused, as either choice could log in as the wrong one.
        // From here on parsed.mqtt.user is the single user name that counts.
        if (!parsed.mqtt.user.isEmpty() && parsed.mqtt.user != user)
            return invalid(QStringLiteral("two MQTT user names: '%1' in the address and '%2' "
                                          "with --mqtt-user")
                               .arg(parsed.mqtt.user, user));
        parsed.mqtt.user = user;
    }
    for (const QCommandLineOption *file : {&mqttPasswordFile, &mqttCaFile, &mqttCert, &mqttKey}) {
        // In the stored options an empty name means not given. Without this check an empty
        // --mqtt-cafile would silently fall back to the system's certificate authorities.
        if (parser.isSet(*file) && parser.value(*file).isEmpty())
            return invalid(QStringLiteral("empty file name for --%1").arg(file->names().last()));
    }
    // The file wins over the environment and the two are not mixed: a file that cannot be read is
    // an error, with no fallback. The variable is read only when a broker is in use, so that one
    // left set in the shell does not make a run without MQTT fail the user name check below.
    if (parser.isSet(mqttPasswordFile)) {
        if (!readPassword(parser.value(mqttPasswordFile), &parsed.mqttPassword, &reason))
            return invalid(reason);
    } else if (parsed.mqttGiven || parsed.fromMqtt) {
        parsed.mqttPassword = qgetenv(OptionValues::mqttPasswordVariable);
    }
    // The protocol has no password without a user name.
    if (!parsed.mqttPassword.isEmpty() && parsed.mqtt.user.isEmpty())
        return invalid(QStringLiteral("an MQTT password (from %1) needs a user name: give "
                                      "--mqtt-user NAME")
                           .arg(parser.isSet(mqttPasswordFile)
                                    ? QStringLiteral("--mqtt-password-file")
                                    : QLatin1String(OptionValues::mqttPasswordVariable)));
    if (!parsed.mqtt.tls) {
        for (const QCommandLineOption *needsTls : {&mqttCaFile, &mqttCert, &mqttKey}) {
            if (parser.isSet(*needsTls))
                return invalid(QStringLiteral("--%1 needs an mqtts:// broker address")
                                   .arg(needsTls->names().last()));
        }
    }
    // Unequal means that exactly one of the two is set. Both or neither passes; a certificate
    // without its private key cannot prove anything to the broker.
    if (parser.isSet(mqttCert) != parser.isSet(mqttKey))
        return invalid(QStringLiteral("give --mqtt-cert and --mqtt-key together"));
    parsed.mqttCaFile = parser.value(mqttCaFile);
    parsed.mqttCertFile = parser.value(mqttCert);
    parsed.mqttKeyFile = parser.value(mqttKey);
    if (parser.isSet(mqttQos) && !parseInt(parser.value(mqttQos), 0, 1, &parsed.mqttQos))
        return invalid(QStringLiteral("bad MQTT QoS '%1': use 0 or 1").arg(parser.value(mqttQos)));
    if (parser.isSet(mqttQueue) &&
        !parseInt(parser.value(mqttQueue), 1, 100000000, &parsed.mqttQueue))
        return invalid(QStringLiteral("bad MQTT queue size '%1': use a whole number above 0")
                           .arg(parser.value(mqttQueue)));
    // 1000 is both the default and the upper bound, so the option can only make syncs more
    // frequent, and 0 is refused.
    if (parser.isSet(syncMs) && !parseInt(parser.value(syncMs), 1, 1000, &parsed.syncMs))
        return invalid(QStringLiteral("bad sync interval '%1': use 1 to 1000 milliseconds")
                           .arg(parser.value(syncMs)));
    // The alarms are parsed before any hysteresis, which is matched against them; the order in
    // which the user gave the two kinds does not matter.
    for (const QString &rule : parser.values(alarm)) {
        Alarm parsedAlarm;
        if (!OptionValues::parseAlarm(rule, &parsedAlarm, &reason))
            return invalid(reason);
        parsed.alarms.append(parsedAlarm);
    }
    // Each hysteresis goes to the alarms of its unit; one without a unit to the others.
    QVector<Quantity> amounts;
    for (const QString &text : parser.values(hysteresis)) {
        Quantity amount;
        if (!OptionValues::parseHysteresis(text, &amount, &reason))
            return invalid(reason);
        bool used = false;
        // With no alarms the loop does not run, and even a hysteresis without a unit is refused.
        // With at least one alarm a unitless one counts as used, while 0.01V needs an alarm in V.
        for (const Alarm &rule : qAsConst(parsed.alarms))
            used = used || amount.baseUnit.isEmpty() || amount.baseUnit == rule.baseUnit;
        if (!used)
            return invalid(QStringLiteral("hysteresis '%1' belongs to no alarm: give an --alarm "
                                          "in the same unit")
                               .arg(text));
        // Which of two would hold is no choice to make silently.
        for (const Quantity &earlier : qAsConst(amounts)) {
            // Two amounts without a unit compare equal as well, so at most one such amount gets
            // into the list, and prepending it is enough to keep it first.
            if (earlier.baseUnit == amount.baseUnit)
                return invalid(QStringLiteral("hysteresis '%1': a hysteresis %2 was given already")
                                   .arg(text, amount.baseUnit.isEmpty()
                                                  ? QStringLiteral("without a unit")
                                                  : QStringLiteral("for %1").arg(amount.baseUnit)));
        }
        // Unitless first, so that one of the alarm's own unit wins whatever the order.
        if (amount.baseUnit.isEmpty())
            amounts.prepend(amount);
        else
            amounts.append(amount);
    }
    // Later amounts overwrite earlier ones. With alarms in V and A and the amounts 0.002 and
    // 0.01V, the first pass sets both alarms to 0.002 and the second sets the V alarm to 0.01; the
    // A alarm keeps 0.002. An alarm without a matching amount keeps the hysteresis it had after
    // parsing.
    for (const Quantity &amount : qAsConst(amounts)) {
        for (Alarm &rule : parsed.alarms) {
            if (amount.baseUnit.isEmpty() || amount.baseUnit == rule.baseUnit)
                rule.hysteresis = amount.value;
        }
    }
    *options = parsed;
    return Run;
}
