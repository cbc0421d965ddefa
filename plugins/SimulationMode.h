// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the plug-in offers its virtual meter, and at what pace, as the user asked for it.
#pragma once

enum class SimulationMode {
    Off,   // real bridges only
    Paced, // the virtual meter at the real meter's pace
    Fast,  // the virtual meter as fast as its emulated bridge carries frames
};

// From DV215340_SIMULATION: "1" is Paced, "fast" is Fast, unset or anything else is Off.
SimulationMode simulationModeFromEnvironment();
