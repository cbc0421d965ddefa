// SPDX-License-Identifier: GPL-3.0-or-later
// The devices of every meter plug-in in one list, and the plug-in behind the one chosen.
#include "MeterSources.h"

#include "DlgChooseDevice.h"
#include "ICP2110.h"
#include "IDmm.h"
#include "IMyDmm.h"
#include "ISerialDevice.h"

#include <QActionGroup>
#include <algorithm>

// Presents the devices of several meter plug-ins as one list and switches the window to the
// plug-in that owns the chosen one. Counting, listing and choosing go through m_each, whose order
// is settled here once. switchTo() replaces the caller's current plug-in set and remembers its
// driver, and takeCommandsAccepted() uses that driver to tell whose signal may enable the command
// actions.
MeterSources::MeterSources(const QList<MeterPlugins> &each, QObject *parent)
    : QObject(parent), m_each(each)
{
    // The computer's own meters come first in the chooser, the lab's after them.
    std::stable_partition(m_each.begin(), m_each.end(),
                          [](const MeterPlugins &plugin) { return !plugin.labBroker; });
    for (const MeterPlugins &plugin : qAsConst(m_each)) {
        if (plugin.labBroker)
            connect(plugin.dmm->object(), SIGNAL(commandsAccepted(bool)), this,
                    SLOT(takeCommandsAccepted(bool)));
    }
}

QList<ILabBroker *> MeterSources::labBrokers() const
{
    QList<ILabBroker *> brokers;
    for (const MeterPlugins &plugin : m_each) {
        if (plugin.labBroker)
            brokers.append(plugin.labBroker);
    }
    return brokers;
}

int MeterSources::deviceCount() const
{
    int count = 0;
    for (const MeterPlugins &plugin : m_each)
        count += plugin.cp2110->deviceCount();
    return count;
}

// The reporter's new count replaces its own, while the others are asked: if it reports 2 and the
// others have 1 and 0, the total is 3.
int MeterSources::deviceCount(const QObject *reporter, int count) const
{
    int total = count;
    for (const MeterPlugins &plugin : m_each) {
        if (plugin.serialDevice->object() != reporter)
            total += plugin.cp2110->deviceCount();
    }
    return total;
}

QList<DeviceHandle> MeterSources::devices() const
{
    QList<DeviceHandle> list;
    for (const MeterPlugins &plugin : m_each)
        list += plugin.cp2110->devices();
    return list;
}

DeviceHandle MeterSources::choose(QWidget *window) const
{
    // With a single device there is nothing to ask, and with none the result is null. Null also
    // comes back when the dialog is cancelled.
    if (deviceCount() <= 1)
        return devices().value(0, nullptr);
    DlgChooseDevice dialog(devices(), window);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedDevice() : nullptr;
}

void MeterSources::setCommandActions(QActionGroup *group)
{
    m_commands = group;
}

// Finds the plug-in by asking which one lists the device. If none does, the current plug-in and
// the command actions stay as they are.
void MeterSources::switchTo(DeviceHandle device, MeterPlugins *current)
{
    for (const MeterPlugins &plugin : qAsConst(m_each)) {
        if (!plugin.cp2110->devices().contains(device))
            continue;
        // Another device of the same plug-in leaves its driver open and its settings alone.
        if (plugin.dmm != current->dmm) {
            if (current->dmm)
                current->dmm->close();
            // The sampling settings live in the plug-in, so they are carried over before current
            // is overwritten; otherwise the new meter would run with its own.
            if (current->myDmm) {
                plugin.myDmm->setSampleRate(current->myDmm->sampleRate());
                plugin.myDmm->setInfinite(current->myDmm->infinite());
                plugin.myDmm->setSkipRepeat(current->myDmm->skipRepeat());
                plugin.myDmm->setSamplePoints(current->myDmm->samplePoints());
            }
            *current = plugin;
        }
        // A lab meter takes commands once its logger says it does.
        m_currentDriver = plugin.dmm->object();
        // Enabled at once for the computer's own meters; for a lab meter takeCommandsAccepted()
        // does it later.
        if (m_commands)
            m_commands->setEnabled(!plugin.labBroker);
        return;
    }
}

void MeterSources::takeCommandsAccepted(bool accepted)
{
    // The lab plug-ins are all connected to this slot, so one that is not in use must not switch
    // the actions of the chosen meter.
    if (m_commands && sender() == m_currentDriver)
        m_commands->setEnabled(accepted);
}
