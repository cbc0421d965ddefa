// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's version, as its title, its settings file and --version show it.
#pragma once

#include <QString>

inline QString applicationVersion()
{
    return QStringLiteral("1.03");
}
