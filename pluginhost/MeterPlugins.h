// The four meter interfaces as found in the plug-in files beside a program.
#pragma once

#include <QString>

class ICP2110;
class IDmm;
class IMyDmm;
class ISerialDevice;

struct MeterPlugins
{
    ISerialDevice *serialDevice = nullptr;
    ICP2110 *cp2110 = nullptr;
    IDmm *dmm = nullptr;
    IMyDmm *myDmm = nullptr;

    bool complete() const { return serialDevice && cp2110 && dmm && myDmm; }

    // Loads every plug-in file in appDir/Lib, or in appDir itself when there is no Lib. A
    // later file (by name, ignoring case) replaces what an earlier one offered; the plug-ins
    // stay loaded for the life of the process.
    static MeterPlugins load(const QString &appDir);
};
