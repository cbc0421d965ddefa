// SPDX-License-Identifier: GPL-3.0-or-later
// The four meter interfaces as found in the plug-in files beside a program, and their set-up.
#pragma once

#include <QList>
#include <QString>

class ICP2110;
class IDmm;
class IMyDmm;
class ILabBroker;
class ISerialDevice;

struct MeterPlugins
{
    ISerialDevice *serialDevice = nullptr;
    ICP2110 *cp2110 = nullptr;
    IDmm *dmm = nullptr;
    IMyDmm *myDmm = nullptr;
    // Set for a plug-in whose devices are the meters on a lab broker.
    ILabBroker *labBroker = nullptr;

    bool complete() const { return serialDevice && cp2110 && dmm && myDmm; }

    // The meter both programs are made for, as the plug-in is told it.
    static QString meterModel() { return QStringLiteral("DV215340"); }

    // Loads every plug-in file in appDir/Lib, or in appDir itself when there is no Lib. A
    // later file (by name, ignoring case) replaces what an earlier one offered; the plug-ins
    // stay loaded for the life of the process. A lab plug-in's parts are not among them: its
    // meters are never opened in place of the computer's own. each, when given, receives every
    // plug-in that offers all four interfaces, in load order, the lab's among them.
    static MeterPlugins load(const QString &appDir, QList<MeterPlugins> *each = nullptr);
    // The set-up the window and the logger share, so that the plug-in cannot tell them apart:
    // the model, the bridge library beside the program and the line speed, on the parts found.
    void prepare(const QString &appDir) const;
};
