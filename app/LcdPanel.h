// SPDX-License-Identifier: GPL-3.0-or-later
// The LCD dock's fields showing the newest reading: value, unit, function and the flags.
#pragma once

class DmmData;

namespace Ui {
class Widget;
}

class LcdPanel
{
public:
    // The fields are those of the window's form; the battery symbol starts hidden.
    explicit LcdPanel(const Ui::Widget &form);

    void show(const DmmData &data);

private:
    const Ui::Widget &m_form;
    // The function code whose picture the panel shows (7 or 8), 0 for none.
    int m_symbol = 0;
};
