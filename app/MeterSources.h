// SPDX-License-Identifier: GPL-3.0-or-later
// The devices of every meter plug-in in one list, and the plug-in behind the one chosen.
#pragma once

#include "DeviceRecord.h"
#include "MeterPlugins.h"

#include <QList>
#include <QObject>

class ILabBroker;
class QActionGroup;
class QWidget;

class MeterSources : public QObject
{
    Q_OBJECT

public:
    // each: every complete plug-in (MeterPlugins::load), the computer's own among them.
    MeterSources(const QList<MeterPlugins> &each, QObject *parent = nullptr);

    const QList<MeterPlugins> &all() const { return m_each; }
    QList<ILabBroker *> labBrokers() const;
    int deviceCount() const;
    // The devices of all when the plug-in whose port object is reporter has just counted count.
    int deviceCount(const QObject *reporter, int count) const;
    QList<DeviceHandle> devices() const;
    // The device to connect: the user's choice when there are several, null when the user
    // cancelled or there is none.
    DeviceHandle choose(QWidget *window) const;

    // The plug-ins' commands go through this group: a lab meter that takes none greys it out.
    void setCommandActions(QActionGroup *group);
    // Makes the plug-in that lists device the current one, in place of current: the sampling
    // options go over to it and the other one's link is closed. Unchanged for a device no
    // plug-in lists.
    void switchTo(DeviceHandle device, MeterPlugins *current);

private slots:
    void takeCommandsAccepted(bool accepted);

private:
    QList<MeterPlugins> m_each;
    QActionGroup *m_commands = nullptr;
    QObject *m_currentDriver = nullptr;
};
