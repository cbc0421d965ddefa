// SPDX-License-Identifier: GPL-3.0-or-later
// Asks for the upper and lower limits and their hysteresis, each with an optional unit.
#include "LimitsDialog.h"

#include "SiUnit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Lets the user type the limits as text and turns them into a Limits value in base units. The
// constructor writes the current limits into the fields through quantityText(), and OK leads to
// accept(), which has parse() read all three fields together. If parse() refuses, the dialog stays
// open with the reason below the fields, and limits() still returns the earlier values.
QString quantityText(bool present, double value, const QString &baseUnit)
{
    if (!present)
        return QString();
    // Twelve digits keep rounding noise out of the field: 0.1 + 0.2 is shown as 0.3, not
    // 0.30000000000000004.
    return QString::number(value, 'g', 12) + baseUnit;
}

} // namespace

LimitsDialog::LimitsDialog(const Limits &limits, QWidget *parent)
    : QDialog(parent), m_upper(new QLineEdit(this)), m_lower(new QLineEdit(this)),
      m_hysteresis(new QLineEdit(this)), m_reason(new QLabel(this)), m_limits(limits)
{
    setWindowTitle(tr("Limits"));
    m_upper->setObjectName(QStringLiteral("leUpper"));
    m_lower->setObjectName(QStringLiteral("leLower"));
    m_hysteresis->setObjectName(QStringLiteral("leHysteresis"));
    m_upper->setText(quantityText(limits.hasUpper, limits.upper, limits.baseUnit));
    m_lower->setText(quantityText(limits.hasLower, limits.lower, limits.baseUnit));
    // A hysteresis of 0 is the same as none, so the field shows its placeholder instead of "0V".
    m_hysteresis->setText(
        quantityText(limits.isSet() && limits.hysteresis > 0, limits.hysteresis, limits.baseUnit));
    for (QLineEdit *field : {m_upper, m_lower, m_hysteresis})
        field->setPlaceholderText(tr("none"));
    m_upper->setToolTip(tr("A value with an optional unit, e.g. 5.1V or 120mA"));
    m_lower->setToolTip(m_upper->toolTip());
    m_hysteresis->setToolTip(
        tr("How far a reading must come back inside a limit before the next crossing counts"));
    m_reason->setWordWrap(true);
    m_reason->hide();

    auto *layout = new QFormLayout(this);
    layout->addRow(tr("Upper limit:"), m_upper);
    layout->addRow(tr("Lower limit:"), m_lower);
    layout->addRow(tr("Hysteresis:"), m_hysteresis);
    layout->addRow(m_reason);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &LimitsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LimitsDialog::reject);
}

bool LimitsDialog::parse(const QString &upper, const QString &lower, const QString &hysteresis,
                         Limits *limits, QString *reason)
{
    // Filled in place of the caller's limits, which stay untouched when a later check fails.
    Limits parsed;
    QString units[3];
    // One row per field, so that the loop treats them alike. The hysteresis has no flag of its
    // own: left empty, it simply stays 0.
    const struct
    {
        const QString &text;
        bool *present;
        double *value;
        QString *unit;
    } fields[] = {{upper, &parsed.hasUpper, &parsed.upper, &units[0]},
                  {lower, &parsed.hasLower, &parsed.lower, &units[1]},
                  {hysteresis, nullptr, &parsed.hysteresis, &units[2]}};
    for (const auto &field : fields) {
        // An empty field is no error; its limit stays unset. Three empty fields therefore switch
        // the limits off.
        if (field.text.trimmed().isEmpty())
            continue;
        if (!SiUnit::parseQuantity(field.text, field.value, field.unit)) {
            *reason = tr("'%1' is not a value: use a number with an optional unit, e.g. 5.1V")
                          .arg(field.text.trimmed());
            return false;
        }
        if (field.present)
            *field.present = true;
        // The first unit found counts for all fields, and a bare number adopts it: "5.1V", "4.9"
        // and "10mV" give limits of 5.1 and 4.9 with a hysteresis of 0.01, all in V. If no field
        // names a unit, baseUnit stays empty and the limits apply to readings of every unit.
        if (!field.unit->isEmpty()) {
            if (!parsed.baseUnit.isEmpty() && parsed.baseUnit != *field.unit) {
                *reason = tr("The limits and the hysteresis must be in one unit.");
                return false;
            }
            parsed.baseUnit = *field.unit;
        }
    }
    if (parsed.hysteresis < 0) {
        *reason = tr("The hysteresis cannot be negative.");
        return false;
    }
    // Compared only when both are given. Equal limits are refused too, since 5V and 5V leave no
    // range between them.
    if (parsed.hasUpper && parsed.hasLower && parsed.lower >= parsed.upper) {
        *reason = tr("The lower limit must be below the upper limit.");
        return false;
    }
    *limits = parsed;
    return true;
}

void LimitsDialog::accept()
{
    QString reason;
    // Writes m_limits only on success, so it is current by the time the dialog closes.
    if (!parse(m_upper->text(), m_lower->text(), m_hysteresis->text(), &m_limits, &reason)) {
        m_reason->setText(reason);
        m_reason->show();
        return;
    }
    QDialog::accept();
}
