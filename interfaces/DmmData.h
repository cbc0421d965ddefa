// SPDX-License-Identifier: GPL-3.0-or-later
// One decoded meter reading, built by a plug-in and read by the host through const getters.
#pragma once

#include "DmmMode.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class DmmData : public QObject
{
    Q_OBJECT

public:
    // No parent: once emitted, the host owns and deletes recorded readings.
    explicit DmmData(const DmmMode *mode) : m_mode(mode) {}

    QDateTime dateTime() const { return m_dateTime; }
    double value() const { return m_value; }
    QString valueText() const { return m_valueText; }
    qint64 counts() const { return m_counts; }
    QString unit() const { return m_unit; }
    QString range() const { return m_range; }
    QString function() const { return m_function; }
    const DmmMode *mode() const { return m_mode; }
    QString bottomFlag() const { return m_bottomFlag; }
    bool hold() const { return m_hold; }
    bool relative() const { return m_relative; }
    bool overload() const { return m_overload; }
    bool manualRange() const { return m_manualRange; }
    bool lowBattery() const { return m_lowBattery; }
    QString bottomFlagAlt() const { return m_bottomFlagAlt; }
    QString acDc() const { return m_acDc; }

    // Filled by the plug-in before the reading is emitted; never changed afterwards.
    void setDateTime(const QDateTime &dateTime) { m_dateTime = dateTime; }
    void setValue(double value) { m_value = value; }
    void setValueText(const QString &text) { m_valueText = text; }
    void setCounts(qint64 counts) { m_counts = counts; }
    void setUnit(const QString &unit) { m_unit = unit; }
    void setRange(const QString &range) { m_range = range; }
    void setFunction(const QString &function) { m_function = function; }
    void setBottomFlag(const QString &flag) { m_bottomFlag = flag; }
    void setHold(bool on) { m_hold = on; }
    void setRelative(bool on) { m_relative = on; }
    void setOverload(bool on) { m_overload = on; }
    void setManualRange(bool on) { m_manualRange = on; }
    void setLowBattery(bool on) { m_lowBattery = on; }
    void setBottomFlagAlt(const QString &flag) { m_bottomFlagAlt = flag; }
    void setAcDc(const QString &acDc) { m_acDc = acDc; }

private:
    QDateTime m_dateTime;
    double m_value = 0.0;
    QString m_valueText;
    qint64 m_counts = 0; // the display's raw count, for the plug-in's own use
    QString m_unit;
    QString m_range;
    QString m_function;
    const DmmMode *m_mode;
    QString m_bottomFlag;
    bool m_hold = false;
    bool m_relative = false;
    bool m_overload = false;
    bool m_manualRange = false;
    bool m_lowBattery = false;
    QString m_bottomFlagAlt;
    QString m_acDc;
};
