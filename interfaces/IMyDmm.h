// SPDX-License-Identifier: GPL-3.0-or-later
// Commands and acquisition settings of a meter plug-in.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtPlugin>

class IMyDmm
{
public:
    virtual ~IMyDmm() = default;

    // One command byte for the meter; dropped when no link is open.
    virtual void sendCommand(const QByteArray &command) = 0;
    virtual bool skipRepeat() const = 0;
    virtual void setSkipRepeat(bool skip) = 0;
    // Milliseconds between emitted readings; 0 emits every reading.
    virtual int sampleRate() const = 0;
    virtual void setSampleRate(int milliseconds) = 0;
    virtual int samplePoints() const = 0;
    virtual void setSamplePoints(int points) = 0;
    virtual bool infinite() const = 0;
    virtual void setInfinite(bool infinite) = 0;
    virtual void runTest() = 0;
    virtual void setModel(const QString &model) = 0;
};

#define IMyDmm_iid "com.davrin.IMyDmm"
Q_DECLARE_INTERFACE(IMyDmm, IMyDmm_iid)
