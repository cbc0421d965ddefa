// SPDX-License-Identifier: GPL-3.0-or-later
// The window's upper and lower limits: which readings lie outside, and each crossing.
#pragma once

#include "LimitRule.h"

#include <QObject>
#include <QString>

class DmmData;

// The limits as the user gave them, in their base unit; the hysteresis applies to both.
struct Limits
{
    bool hasUpper = false;
    bool hasLower = false;
    double upper = 0.0;
    double lower = 0.0;
    double hysteresis = 0.0;
    QString baseUnit; // empty: the limits apply to readings of every unit

    bool isSet() const { return hasUpper || hasLower; }
};

class LimitWatch : public QObject
{
    Q_OBJECT

public:
    explicit LimitWatch(QObject *parent = nullptr);

    const Limits &limits() const { return m_limits; }
    void setLimits(const Limits &limits);

    // Whether a reading as the display showed it lies outside the limits.
    bool isOutside(double value, const QString &valueText, const QString &unit) const;
    // Counts a recorded reading and reports a crossing of either limit.
    void check(const DmmData &data);
    // A new recording starts with no reading outside.
    void restartCount();

    int outsideCount() const { return m_outside; }
    int crossingCount() const { return m_crossings; }

signals:
    void limitsChanged();
    // One note per crossing into the region beyond a limit.
    void crossed(const QString &note);
    void countChanged();

private:
    bool applies(const QString &unit) const;

    Limits m_limits;
    LimitRule m_upper;
    LimitRule m_lower;
    int m_outside = 0;
    int m_crossings = 0;
};
