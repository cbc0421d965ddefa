// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the plug-in offers its virtual meter, and at what pace, as the user asked for it.
#include "SimulationMode.h"

#include <QByteArray>
#include <QtGlobal>

SimulationMode simulationModeFromEnvironment()
{
    const QByteArray value = qgetenv("DV215340_SIMULATION");
    if (value == "1")
        return SimulationMode::Paced;
    if (value == "fast")
        return SimulationMode::Fast;
    return SimulationMode::Off;
}
