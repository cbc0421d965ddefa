// SPDX-License-Identifier: GPL-3.0-or-later
// The "Lab broker" group of the options: where the lab's meters are found and how to log in.
#pragma once

#include <QGroupBox>

class QCheckBox;
class QLineEdit;
class QPushButton;

class LabBrokerGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit LabBrokerGroup(QWidget *parent = nullptr);

    // Filled and read by the caller around the dialog's exec().
    QLineEdit *edtUrl;
    QLineEdit *edtUser;
    QLineEdit *edtCaFile;
    QPushButton *btnCaFile;
    // Empty: the password is left as it is.
    QLineEdit *edtPassword;
    QCheckBox *chkRememberPassword;

private slots:
    void chooseCaFile();
};
