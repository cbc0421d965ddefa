// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in's root object: offers the four meter interfaces to the host.
#pragma once

#include "MeterPlugin.h"

#include <QObject>

class Dv215340Plugin : public QObject, public MeterPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IDmm_iid FILE "dv215340meter.json")
    Q_INTERFACES(IDmm IMyDmm ISerialDevice ICP2110)

public:
    explicit Dv215340Plugin(QObject *parent = nullptr);
};
