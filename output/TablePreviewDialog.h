// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's print preview with its page view swapped for one that paints pages on demand.
#pragma once

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class TablePreviewView;
class TablePrinter;

// The toolkit's own preview lays every page out before it shows the first, and keeps them all:
// minutes and gigabytes for a week's recording. Here its tool bar, texts and translations stay;
// its actions drive a view that paints only the pages in sight.
class TablePreviewDialog : public QPrintPreviewDialog
{
    Q_OBJECT

public:
    explicit TablePreviewDialog(const TablePrinter *table, QWidget *parent = nullptr);
    ~TablePreviewDialog() override;

    TablePreviewView *view() const { return m_view; }

private slots:
    void slotPageSetup();
    void slotPrint();
    void slotCurrentPageChanged(int page, int pageCount);
    void slotPageEdited();
    void slotZoomEdited();

private:
    void showZoom();

    const TablePrinter *m_table;
    // Handed to the base class, which keeps a pointer to it and leaves it to its creator.
    std::unique_ptr<QPrinter> m_printer;
    TablePreviewView *m_view;
    QLineEdit *m_pageEdit = nullptr;
    QLabel *m_pageLabel = nullptr;
    QComboBox *m_zoom = nullptr;
    QAction *m_first = nullptr;
    QAction *m_previous = nullptr;
    QAction *m_next = nullptr;
    QAction *m_last = nullptr;
};
