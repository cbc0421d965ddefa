// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that lets the user pick one of several meter devices.
#pragma once

#include "DeviceRecord.h"

#include <QDialog>
#include <QList>

namespace Ui {
class DlgChooseDevice;
}

class DlgChooseDevice : public QDialog
{
    Q_OBJECT

public:
    DlgChooseDevice(QList<DeviceHandle> devices, QWidget *parent = nullptr);
    ~DlgChooseDevice() override;

    DeviceHandle selectedDevice() const { return m_selectedDevice; }

private slots:
    void on_cbbObjs_currentIndexChanged(int index);

private:
    Ui::DlgChooseDevice *ui;
    DeviceHandle m_selectedDevice = nullptr;
};
