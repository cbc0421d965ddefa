// SPDX-License-Identifier: GPL-3.0-or-later
// The "Lab broker" group of the options: where the lab's meters are found and how to log in.
#include "LabBrokerGroup.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

// Builds the form in which the user types the lab broker's address, login and CA file, and holds
// the texts until the caller takes them. It neither checks nor stores what is typed: the caller
// fills the public fields before the dialog runs and reads them afterwards. The one action of its
// own is the Browse button, which runs chooseCaFile() to put a picked path into the CA field.
LabBrokerGroup::LabBrokerGroup(QWidget *parent)
    : QGroupBox(tr("Lab broker"), parent), edtUrl(new QLineEdit(this)),
      edtUser(new QLineEdit(this)), edtCaFile(new QLineEdit(this)),
      btnCaFile(new QPushButton(tr("Browse..."), this)), edtPassword(new QLineEdit(this)),
      chkRememberPassword(new QCheckBox(tr("Remember the password"), this))
{
    setObjectName(QStringLiteral("grpLabBroker"));
    edtUrl->setObjectName(QStringLiteral("edtLabBrokerUrl"));
    edtUser->setObjectName(QStringLiteral("edtLabBrokerUser"));
    edtCaFile->setObjectName(QStringLiteral("edtLabBrokerCaFile"));
    edtPassword->setObjectName(QStringLiteral("edtLabBrokerPassword"));
    chkRememberPassword->setObjectName(QStringLiteral("chkLabBrokerRememberPassword"));
    edtUrl->setPlaceholderText(QStringLiteral("mqtts://broker.example/lab"));
    edtUser->setPlaceholderText(tr("none"));
    edtCaFile->setPlaceholderText(tr("the system's authorities"));
    edtPassword->setEchoMode(QLineEdit::Password);
    // An empty field means that the password stays as it is, so the hint says that instead of
    // "none".
    edtPassword->setPlaceholderText(tr("unchanged"));
    chkRememberPassword->setToolTip(
        tr("Keeps the password in the desktop's secret store, never in the settings file."));

    auto *caRow = new QHBoxLayout;
    caRow->addWidget(edtCaFile);
    caRow->addWidget(btnCaFile);
    auto *form = new QFormLayout(this);
    form->addRow(tr("Address"), edtUrl);
    form->addRow(tr("User"), edtUser);
    form->addRow(tr("Password"), edtPassword);
    form->addRow(QString(), chkRememberPassword);
    form->addRow(tr("CA file"), caRow);
    connect(btnCaFile, &QPushButton::clicked, this, &LabBrokerGroup::chooseCaFile);
}

void LabBrokerGroup::chooseCaFile()
{
    // The dialog opens at the path already in the field, which can also be typed by hand.
    const QString file =
        QFileDialog::getOpenFileName(this, tr("Certificate authorities"), edtCaFile->text(),
                                     QStringLiteral("PEM (*.pem *.crt);;All files (*)"));
    // A cancelled dialog returns an empty name, which must not wipe the path entered before.
    if (!file.isEmpty())
        edtCaFile->setText(file);
}
