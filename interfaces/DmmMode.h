// SPDX-License-Identifier: GPL-3.0-or-later
// Descriptor of one meter mode; readings point to a record owned by the plug-in.
#pragma once

#include <QString>
#include <QtGlobal>

class DmmMode
{
public:
    DmmMode(quint64 code, quint32 rangeCount, const QString &name)
        : m_code(code), m_rangeCount(rangeCount), m_name(name)
    {
    }

    // Bits 8 to 15 hold the function code; the other bits belong to the plug-in.
    quint64 code() const { return m_code; }
    quint32 rangeCount() const { return m_rangeCount; }
    QString name() const { return m_name; }

    int functionCode() const { return int((m_code >> 8) & 0xFF); }

private:
    quint64 m_code;
    quint32 m_rangeCount;
    QString m_name;
};
