// The four meter interfaces in one object, as the plug-in's root object offers them.
#pragma once

#include "BridgePort.h"
#include "MeterDriver.h"

// IDmm and ISerialDevice each name their own signal object through object().
class MeterPlugin : public BridgePort, public MeterDriver
{
public:
    explicit MeterPlugin(bool watchBus = true) : BridgePort(watchBus), MeterDriver(this) {}
};
