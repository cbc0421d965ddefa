// SPDX-License-Identifier: GPL-3.0-or-later
// Test-side handle on the scripted meter plug-in.
#pragma once

#include <QStringList>
#include <QtPlugin>

class DmmData;

class FakeMeterControl
{
public:
    virtual ~FakeMeterControl() = default;

    // Back to the plug-in defaults: one device, open succeeds, an empty call log.
    virtual void reset() = 0;
    // Every interface call the host made since the last reset, e.g. "setSamplePoints(42)".
    virtual QStringList calls() const = 0;
    virtual void setDevices(const QStringList &descriptions) = 0;
    virtual void setOpenResult(bool ok) = 0;

    virtual void emitOpened() = 0;
    virtual void emitClosed() = 0;
    virtual void emitUsbRefreshed(int count) = 0;
    virtual void emitDisplay(const DmmData *data) = 0;
};

#define FakeMeterControl_iid "test.FakeMeterControl"
Q_DECLARE_INTERFACE(FakeMeterControl, FakeMeterControl_iid)
