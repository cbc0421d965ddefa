// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in's root object: offers the four meter interfaces to the host.
#include "Dv215340Plugin.h"

#include "HidapiBus.h"

// The simulation variable is read here once: the device list is fixed to it for the run.
Dv215340Plugin::Dv215340Plugin(QObject *parent)
    : QObject(parent), MeterPlugin(simulationModeFromEnvironment(), std::make_unique<HidapiBus>())
{
}
