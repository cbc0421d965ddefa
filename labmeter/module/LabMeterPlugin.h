// SPDX-License-Identifier: GPL-3.0-or-later
// The lab plug-in's root object: offers the meters on the lab broker through the meter
// interfaces.
#pragma once

#include "LabMeter.h"

#include <QObject>

class LabMeterPlugin : public QObject, public LabMeter
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IDmm_iid FILE "dv215340lab.json")
    Q_INTERFACES(IDmm IMyDmm ISerialDevice ICP2110 ILabBroker)

public:
    explicit LabMeterPlugin(QObject *parent = nullptr) : QObject(parent) {}
};
