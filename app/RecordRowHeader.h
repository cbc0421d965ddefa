// SPDX-License-Identifier: GPL-3.0-or-later
// The record table's row header, whose size is found without asking every row.
#pragma once

#include <QHeaderView>

class RecordRowHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit RecordRowHeader(QWidget *parent = nullptr);

    QSize sizeHint() const override;
};
