// SPDX-License-Identifier: GPL-3.0-or-later
// A USB bus with scripted bridges: each one opens to an emulated bridge with a meter behind it.
#pragma once

#include "BridgeBus.h"
#include "EmulatedBridge.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// Plays the part of the USB bus in tests: a test sets how many bridges exist, and the plug-in then
// lists and opens them through the BridgeBus interface. Each method takes the same mutex, so a
// test can read the counters while another thread enumerates or opens. The enumeration count and
// the opened paths record what the plug-in did.
class ScriptedBus : public BridgeBus
{
public:
    // Bridges "Bridge 1", "Bridge 2", ... at /dev/scripted/hidraw1, 2, ...
    void setBridgeCount(int count)
    {
        QMutexLocker lock(&m_mutex);
        m_bridges.clear();
        for (int i = 1; i <= count; ++i) {
            m_bridges.append({"/dev/scripted/hidraw" + QByteArray::number(i), 0x10C4, 0xEA80,
                              0x0100, QStringLiteral("Bridge %1").arg(i)});
        }
    }
    int enumerations() const
    {
        QMutexLocker lock(&m_mutex);
        return m_enumerations;
    }
    QStringList opened() const
    {
        QMutexLocker lock(&m_mutex);
        return m_opened;
    }

    QVector<BridgeInfo> enumerate() override
    {
        QMutexLocker lock(&m_mutex);
        ++m_enumerations;
        return m_bridges;
    }
    std::unique_ptr<HidTransport> open(const QByteArray &path, QString *error) override
    {
        QMutexLocker lock(&m_mutex);
        // A path from an earlier, longer list finds no match and ends in the error below, so
        // m_opened holds successful opens only.
        for (const BridgeInfo &bridge : qAsConst(m_bridges)) {
            if (bridge.path == path) {
                m_opened.append(QString::fromLatin1(path));
                return std::make_unique<EmulatedBridge>();
            }
        }
        *error = QStringLiteral("The device is gone.");
        return nullptr;
    }

private:
    // Mutable so that the const getters can lock it as well.
    mutable QMutex m_mutex;
    QVector<BridgeInfo> m_bridges;
    int m_enumerations = 0;
    QStringList m_opened;
};
