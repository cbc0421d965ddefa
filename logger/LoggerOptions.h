// SPDX-License-Identifier: GPL-3.0-or-later
// The logger's command line, checked as a whole before anything is opened.
#pragma once

#include "OptionValues.h"
#include "TextFileSink.h"

#include <QString>
#include <QStringList>
#include <QVector>

struct LoggerOptions
{
    enum Result { Run, ShowHelp, ShowVersion, Invalid };

    bool list = false;
    int device = 0; // 1-based; 0 picks the only device
    bool simulate = false;
    qint64 count = 0;      // 0: no limit
    qint64 durationMs = 0; // 0: no limit
    int intervalMs = 0;
    bool skipRepeat = false;
    QVector<quint8> commands;
    TextFileSink::Format format = TextFileSink::Csv;
    QString output; // empty (or "-" on the command line): standard output
    bool outputGiven = false;
    bool overwrite = false;
    FileRotation rotation;
    qint64 heartbeatMs = 0; // 0: no heartbeat lines
    QString sqlite;
    bool mqttGiven = false;
    MqttUrl mqtt;            // its user is the one of --mqtt-user when that is given
    QByteArray mqttPassword; // from --mqtt-password-file or the environment; empty: none
    QString mqttCaFile;      // empty: the system's certificate authorities
    QString mqttCertFile;
    QString mqttKeyFile;
    int mqttQos = 1;
    int mqttQueue = 100000;
    QString postgres;            // a libpq address without a password; empty: none
    int postgresQueue = 100000;  // readings kept while the database is away
    bool fromMqtt = false;       // readings from the broker of mqtt, not from a meter
    bool acceptCommands = false; // the meter's commands from PREFIX/<device>/command
    int syncMs = 1000;
    bool reconnect = false;
    bool stats = false;
    QVector<Alarm> alarms;
    bool quiet = false;

    // On Invalid, error holds one line; on ShowHelp, help holds the text. The broker password
    // is read here, from its file or the environment.
    static Result parse(const QStringList &arguments, LoggerOptions *options, QString *error,
                        QString *help);
};
