// SPDX-License-Identifier: GPL-3.0-or-later
// Asks for the upper and lower limits and their hysteresis, each with an optional unit.
#pragma once

#include "LimitWatch.h"

#include <QDialog>

class QLabel;
class QLineEdit;

class LimitsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LimitsDialog(const Limits &limits, QWidget *parent = nullptr);

    // What the fields say; valid only when accept() let the dialog close.
    Limits limits() const { return m_limits; }

    // Reads the three fields ("5.1V", "4.9 V", "10mV"; empty for none). False with a reason
    // when a field is not a quantity, the units differ, or the lower limit is not below the upper.
    static bool parse(const QString &upper, const QString &lower, const QString &hysteresis,
                      Limits *limits, QString *reason);

    QLineEdit *upperField() const { return m_upper; }
    QLineEdit *lowerField() const { return m_lower; }
    QLineEdit *hysteresisField() const { return m_hysteresis; }

public slots:
    void accept() override;

private:
    QLineEdit *m_upper;
    QLineEdit *m_lower;
    QLineEdit *m_hysteresis;
    QLabel *m_reason;
    Limits m_limits;
};
