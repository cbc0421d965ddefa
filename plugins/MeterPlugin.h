// SPDX-License-Identifier: GPL-3.0-or-later
// The four meter interfaces in one object, as the plug-in's root object offers them.
#pragma once

#include "BridgePort.h"
#include "MeterDriver.h"

// IDmm and ISerialDevice each name their own signal object through object().
class MeterPlugin : public BridgePort, public MeterDriver
{
public:
    MeterPlugin(SimulationMode simulation, std::unique_ptr<BridgeBus> bus, bool watchBus = true)
        : BridgePort(simulation, std::move(bus), watchBus), MeterDriver(this)
    {
    }
};
