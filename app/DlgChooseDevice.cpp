// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that lets the user pick one of several meter devices.
#include "DlgChooseDevice.h"
#include "ui_DlgChooseDevice.h"

// Lists the devices in a combo box, each entry carrying its handle as item data, and keeps the
// current handle for selectedDevice(). The slot is connected through its name by setupUi().
DlgChooseDevice::DlgChooseDevice(QList<DeviceHandle> devices, QWidget *parent)
    : QDialog(parent), ui(new Ui::DlgChooseDevice)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Device List"));
    ui->cbbObjs->clear();
    for (DeviceHandle device : devices)
        ui->cbbObjs->addItem(device->description, QVariant::fromValue(device));
    ui->cbbObjs->setCurrentIndex(0);
    // An empty list leaves the selection null.
    m_selectedDevice = devices.isEmpty() ? nullptr : devices.first();
}

DlgChooseDevice::~DlgChooseDevice()
{
    delete ui;
}

void DlgChooseDevice::on_cbbObjs_currentIndexChanged(int index)
{
    // An index of -1, as after clear(), yields a null handle and keeps the previous selection.
    if (const DeviceHandle device = ui->cbbObjs->itemData(index).value<DeviceHandle>())
        m_selectedDevice = device;
}
