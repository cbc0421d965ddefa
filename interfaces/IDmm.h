// SPDX-License-Identifier: GPL-3.0-or-later
// The meter driver interface of a meter plug-in.
#pragma once

#include <QtPlugin>

class ISerialDevice;

class IDmm
{
public:
    virtual ~IDmm() = default;

    // Emits "opened()", "closed()", "message(QString)" and "display(const DmmData *)".
    virtual QObject *object() = 0;
    virtual bool open(ISerialDevice *device) = 0;
    // Harmless when no link is open; may be called twice.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

#define IDmm_iid "com.davrin.IDmm"
Q_DECLARE_INTERFACE(IDmm, IDmm_iid)
