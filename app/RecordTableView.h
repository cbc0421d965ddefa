// SPDX-License-Identifier: GPL-3.0-or-later
// The record table's view: rows appended at the end repaint only themselves.
#pragma once

#include <QMetaObject>
#include <QTableView>

class RecordTableView : public QTableView
{
    Q_OBJECT

public:
    explicit RecordTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void doItemsLayout() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void rowsAppended(const QModelIndex &parent, int first, int last);
    void otherChange() { m_onlyAppended = false; }

    QList<QMetaObject::Connection> m_connections;
    // Since the last layout: the first row appended, or -1; false once anything else changed.
    int m_appendedFrom = -1;
    bool m_onlyAppended = true;
};
