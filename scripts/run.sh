#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up the machine, builds the application and starts it from its build directory.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

# A configured tree reconfigures itself when a CMakeLists.txt changed. A new one is made for
# Ninja: it finds an unchanged tree up to date in a fraction of a second, where make runs a
# dependency check and the moc/uic scan of every target on each start (seconds on a busy machine).
if [ ! -f build/CMakeCache.txt ]; then
    cmake -G Ninja -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
elif grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' build/CMakeCache.txt; then
    echo "build/ is set up for make, which checks every target on each start; remove build/ to have it set up for Ninja, which starts at once."
fi
# The window, its meter and lab plug-ins and the logger dv215340-log beside it.
cmake --build build -j"$(nproc)" --target runnable

# The program looks for its translation and manual in the working directory.
cd build/bin
# Without a meter at hand the virtual meter stands in, named as a simulation in the device list.
export DV215340_SIMULATION=1
echo "The virtual meter is offered as a simulation (DV215340_SIMULATION=1); to list real meters only, start build/bin/DV215340 without that variable."
app=./DV215340
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting the application under Xvfb, a virtual X display that is not shown on any screen."
    echo "Stop it with Ctrl+C."
    export QT_XCB_GL_INTEGRATION=none
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$app"
fi
exec "$app"
