// SPDX-License-Identifier: GPL-3.0-or-later
// A meter plug-in that offers only the driver interface: an incomplete plug-in set.
#pragma once

#include "IDmm.h"

#include <QObject>

class PartialMeter : public QObject, public IDmm
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IDmm_iid)
    Q_INTERFACES(IDmm)

public:
    QObject *object() override { return this; }
    bool open(ISerialDevice *) override { return false; }
    void close() override {}
    bool isOpen() const override { return false; }
};
