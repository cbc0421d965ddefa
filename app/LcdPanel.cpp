// SPDX-License-Identifier: GPL-3.0-or-later
// The LCD dock's fields showing the newest reading: value, unit, function and the flags.
#include "LcdPanel.h"
#include "ui_Widget.h"

#include "DmmData.h"
#include "FunctionCodes.h"

namespace {

// Most readings leave the value as it was; setting a line edit's text redraws it and moves its
// cursor all the same, where a label ignores an unchanged text by itself.
void setTextIfChanged(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

QPixmap symbol(const QString &fileName)
{
    return QPixmap(fileName).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

LcdPanel::LcdPanel(const Ui::Widget &form) : m_form(form)
{
    m_form.lcdFlagTop1->setPixmap(symbol(QStringLiteral(":/image/xudianchi.png")));
    m_form.lcdFlagTop1->hide();
}

void LcdPanel::show(const DmmData &data)
{
    setTextIfChanged(m_form.lcdPrimary, data.valueText());
    m_form.lcdUnit2->setText(data.unit());
    m_form.lcdLeftFlag1->setText(data.function());
    m_form.lcdLeftFlag2->setText(data.hold() ? QStringLiteral("H") : QString());
    m_form.lcdFlagBottom5->setText(data.bottomFlag().trimmed().isEmpty() ? data.bottomFlagAlt()
                                                                         : data.bottomFlag());
    m_form.lcdFlagBottom4->setText(data.relative() ? QStringLiteral("Rel") : QString());

    const int function = data.mode()->functionCode();
    const int picture =
        function == FunctionCodes::continuity || function == FunctionCodes::diode ? function : 0;
    if (picture != m_symbol) {
        m_symbol = picture;
        if (picture == FunctionCodes::continuity)
            m_form.lcdFlagTop2->setPixmap(symbol(QStringLiteral(":/image/sc.png")));
        else if (picture == FunctionCodes::diode)
            m_form.lcdFlagTop2->setPixmap(symbol(QStringLiteral(":/image/diode2.png")));
        else
            m_form.lcdFlagTop2->setPixmap(QPixmap());
    }

    const bool noAuto = data.manualRange() || function == FunctionCodes::continuity ||
                        function == FunctionCodes::diode || function == FunctionCodes::temperature;
    m_form.lcdFlagBottom1->setText(noAuto ? QString() : QStringLiteral("AUTO"));
    m_form.lcdFlagTop1->setVisible(data.lowBattery());
    m_form.lcdLeftFlag3->setText(data.acDc());
}
