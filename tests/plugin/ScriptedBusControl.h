// SPDX-License-Identifier: GPL-3.0-or-later
// Test-side handle on the meter plug-in built over a scripted bus.
#pragma once

#include <QStringList>
#include <QtPlugin>

class ScriptedBusControl
{
public:
    virtual ~ScriptedBusControl() = default;

    // Puts that many bridges on the bus and has the plug-in enumerate it at once.
    virtual void setBridgeCount(int count) = 0;
    // The device nodes of the bridges opened so far.
    virtual QStringList opened() const = 0;
};

#define ScriptedBusControl_iid "test.ScriptedBusControl"
Q_DECLARE_INTERFACE(ScriptedBusControl, ScriptedBusControl_iid)
