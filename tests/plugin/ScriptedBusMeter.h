// SPDX-License-Identifier: GPL-3.0-or-later
// The real meter plug-in with a scripted bus in place of hidapi, as a loadable module.
#pragma once

#include "MeterPlugin.h"
#include "ScriptedBus.h"
#include "ScriptedBusControl.h"

#include <QObject>

class ScriptedBusMeter : public QObject, public MeterPlugin, public ScriptedBusControl
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IDmm_iid)
    Q_INTERFACES(IDmm IMyDmm ISerialDevice ICP2110 ScriptedBusControl)

public:
    ScriptedBusMeter() : ScriptedBusMeter(new ScriptedBus) {}

    void setBridgeCount(int count) override
    {
        m_bus->setBridgeCount(count);
        deviceList().update(m_bus->enumerate());
    }
    QStringList opened() const override { return m_bus->opened(); }

private:
    // The simulation variable is read as the shipped plug-in reads it.
    explicit ScriptedBusMeter(ScriptedBus *bus)
        : MeterPlugin(simulationModeFromEnvironment(), std::unique_ptr<BridgeBus>(bus)), m_bus(bus)
    {
    }

    ScriptedBus *m_bus;
};
