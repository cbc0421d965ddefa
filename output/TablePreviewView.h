// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of the printed table on screen, each painted only while it is in view.
#pragma once

#include "TablePageLayout.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QSize>
#include <QString>

class QPrinter;
class TablePrinter;

class TablePreviewView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // Neither the table nor the printer is owned; the printer's page set-up decides the pages.
    TablePreviewView(const TablePrinter *table, QPrinter *printer, QWidget *parent = nullptr);

    // The pages as one column; the table of the first page counts 1.
    int pageCount() const { return m_layout.pageCount(); }
    int currentPage() const;
    double zoom() const { return m_zoom; }

public slots:
    // Takes the printer's page set-up and the model's rows afresh, staying on the same page.
    void relayout();
    void fitWidth();
    void fitPage();
    void zoomIn();
    void zoomOut();
    // A zoom of its own: neither fit.
    void setZoom(double zoom);
    void setCurrentPage(int page);

signals:
    void currentPageChanged(int page, int pageCount);
    // A fit zoom follows the view's size.
    void zoomChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Fit { Width, Page, None };

    // Scroll units of the vertical bar per page: pixels could overflow its int range.
    static constexpr int UnitsPerPage = 1000;

    int paperCount() const { return qMax(1, m_layout.pageCount()); }
    double stride() const;
    void zoomTo(double zoom, Fit fit);
    void applyFit();
    void updateScrollBars(double pagePosition);
    double pagePosition() const;
    void reportPage();

    const TablePrinter *m_table;
    QPrinter *m_printer;
    TablePageLayout m_layout;
    QString m_printedAt;
    QSize m_paper;
    QPoint m_origin; // the printable area's corner on the paper
    double m_zoom = 1.0;
    Fit m_fit = Fit::Page;
    int m_reportedPage = -1;
    int m_reportedCount = -1;
};
