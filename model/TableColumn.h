// SPDX-License-Identifier: GPL-3.0-or-later
// Descriptor of one column of the record table: title and printed width.
#pragma once

#include <QRect>
#include <QString>

struct TableColumn
{
    QString title;
    QRect rect;
    // Share of the printed table's width, relative to the other columns.
    int width = 0;
};
