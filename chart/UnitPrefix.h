// SPDX-License-Identifier: GPL-3.0-or-later
// One SI prefix: the factor it stands for and the text shown for it.
#pragma once

#include <QString>

struct UnitPrefix
{
    double multiplier;
    QString symbol;
};
