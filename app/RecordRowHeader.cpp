// SPDX-License-Identifier: GPL-3.0-or-later
// The record table's row header.
#include "RecordRowHeader.h"

#include <QAbstractItemModel>

RecordRowHeader::RecordRowHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    // As the table view's own row header is.
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize RecordRowHeader::sizeHint() const
{
    // The base measures up to 200 rows each time one is added. Rows without a header text
    // all measure the same, so the first stands for them all.
    const QAbstractItemModel *rows = model();
    if (count() == 0 || isSectionHidden(0) || !rows ||
        rows->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid())
        return QHeaderView::sizeHint();
    return sectionSizeFromContents(0);
}
