// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of the printed table on screen, each painted only while it is in view.
#include "TablePreviewView.h"

#include "TablePrinter.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <cmath>

namespace {

// In viewport pixels, and not scaled by the zoom.
constexpr int Gap = 12;
constexpr double MinZoom = 0.1;
constexpr double MaxZoom = 5.0;
constexpr double ZoomStep = 1.25;

} // namespace

// The print time is taken once here, so repainting a page later does not change it.
TablePreviewView::TablePreviewView(const TablePrinter *table, QPrinter *printer, QWidget *parent)
    : QAbstractScrollArea(parent), m_table(table), m_printer(printer),
      m_printedAt(TablePrinter::printedAt(QDateTime::currentDateTime()))
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    // Rows recorded while the preview is open join it, as they would join a fresh one.
    QAbstractItemModel *model = table->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &TablePreviewView::relayout);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TablePreviewView::relayout);
    connect(model, &QAbstractItemModel::modelReset, this, &TablePreviewView::relayout);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TablePreviewView::relayout);
    // Changed data moves no rows between pages, so a repaint is enough.
    connect(model, &QAbstractItemModel::dataChanged, viewport(), qOverload<>(&QWidget::update));
    relayout();
}

// The distance in pixels from the top of one sheet to the top of the next: paper 1000 high at zoom
// 0.5 gives 512.
double TablePreviewView::stride() const
{
    return m_paper.height() * m_zoom + Gap;
}

// The vertical scroll bar counts fractions of a page, not pixels, so a position keeps its meaning
// when the zoom or the paper changes. 2.5 is halfway through the third page's stride.
double TablePreviewView::pagePosition() const
{
    return double(verticalScrollBar()->value()) / UnitsPerPage;
}

int TablePreviewView::currentPage() const
{
    // The page that fills the middle of the view.
    const double middle = pagePosition() + viewport()->height() / 2.0 / stride();
    return qBound(0, int(middle), paperCount() - 1);
}

void TablePreviewView::relayout()
{
    // Read before anything changes. The steps below build on each other: the fit needs the new
    // paper size, and the scroll ranges need the zoom that the fit sets.
    const double position = pagePosition();
    const QRect paper = m_printer->paperRect(QPrinter::DevicePixel).toRect();
    const QRect printable = m_printer->pageRect(QPrinter::DevicePixel).toRect();
    m_layout = m_table->layoutFor(printable, m_printer);
    m_paper = paper.size();
    // Where the printable area starts on the sheet; paintEvent() shifts the page's contents by it.
    m_origin = printable.topLeft() - paper.topLeft();
    applyFit();
    updateScrollBars(position);
    viewport()->update();
    reportPage();
}

void TablePreviewView::updateScrollBars(double pagePosition)
{
    const double pageStride = stride();
    const double contentHeight = paperCount() * pageStride + Gap;
    const int view = viewport()->height();
    QScrollBar *vertical = verticalScrollBar();
    // The hidden height in pages, times the units: 10 sheets of stride 512 are 5132 pixels high,
    // so a view of 620 leaves 4512 / 512 = 8.8125 pages to scroll. The range is set before the
    // value, which is clamped to it; as this can already move the old value, callers pass the
    // position in.
    vertical->setRange(0, int(qMax(0.0, (contentHeight - view) / pageStride * UnitsPerPage)));
    vertical->setPageStep(qMax(1, int(view / pageStride * UnitsPerPage)));
    vertical->setSingleStep(qMax(1, int(40 / pageStride * UnitsPerPage)));
    vertical->setValue(int(std::lround(pagePosition * UnitsPerPage)));

    QScrollBar *horizontal = horizontalScrollBar();
    const int contentWidth = int(m_paper.width() * m_zoom) + 2 * Gap;
    horizontal->setRange(0, qMax(0, contentWidth - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(40);
}

void TablePreviewView::applyFit()
{
    if (m_paper.isEmpty() || m_fit == Fit::None)
        return;
    const double width = double(viewport()->width() - 2 * Gap) / m_paper.width();
    const double height = double(viewport()->height() - 2 * Gap) / m_paper.height();
    // With paper of 800 x 1000 in a viewport of 824 x 624, the width allows 1.0 and the height
    // 0.6; fitting the page takes the smaller.
    const double zoom = qBound(MinZoom, m_fit == Fit::Width ? width : qMin(width, height), MaxZoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    emit zoomChanged();
}

// Keeps the current page but not the place within it: the whole page number becomes the new
// position. With Fit::None applyFit() leaves the zoom alone and zoomChanged is not emitted, so the
// caller shows the new value itself.
void TablePreviewView::zoomTo(double zoom, Fit fit)
{
    const int page = currentPage();
    m_fit = fit;
    m_zoom = qBound(MinZoom, zoom, MaxZoom);
    applyFit();
    updateScrollBars(page);
    viewport()->update();
}

void TablePreviewView::fitWidth()
{
    // The zoom passed here is only a starting value, which applyFit() replaces when there is a
    // paper size to fit.
    zoomTo(m_zoom, Fit::Width);
}

void TablePreviewView::fitPage()
{
    zoomTo(m_zoom, Fit::Page);
}

void TablePreviewView::zoomIn()
{
    // Fit::None ends a fit, so later resizes keep this zoom.
    zoomTo(m_zoom * ZoomStep, Fit::None);
}

void TablePreviewView::zoomOut()
{
    zoomTo(m_zoom / ZoomStep, Fit::None);
}

void TablePreviewView::setZoom(double zoom)
{
    zoomTo(zoom, Fit::None);
}

void TablePreviewView::setCurrentPage(int page)
{
    // Clamped, so callers may pass one page before the first or after the last.
    verticalScrollBar()->setValue(qBound(0, page, paperCount() - 1) * UnitsPerPage);
}

void TablePreviewView::reportPage()
{
    const int page = currentPage();
    // Scrolling within a page comes through here as well; only a new page or page count is
    // signalled.
    if (page == m_reportedPage && pageCount() == m_reportedCount)
        return;
    m_reportedPage = page;
    m_reportedCount = pageCount();
    emit currentPageChanged(page, pageCount());
}

void TablePreviewView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const double position = pagePosition();
    applyFit();
    updateScrollBars(position);
    reportPage();
}

void TablePreviewView::scrollContentsBy(int dx, int dy)
{
    // The deltas are in scroll bar units, not pixels, so the viewport is repainted whole instead
    // of being shifted.
    Q_UNUSED(dx)
    Q_UNUSED(dy)
    viewport()->update();
    reportPage();
}

void TablePreviewView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(viewport());
    const double pageStride = stride();
    const double top = pagePosition() * pageStride;
    const QSizeF paper = QSizeF(m_paper) * m_zoom;
    const double contentWidth = paper.width() + 2 * Gap;
    // A sheet narrower than the view is centred; a wider one follows the horizontal scroll bar.
    const double x = contentWidth <= viewport()->width() ? (viewport()->width() - paper.width()) / 2
                                                         : Gap - horizontalScrollBar()->value();
    const QFont font = TablePrinter::pageFont();
    // Starts at the page that holds the top edge and stops at the first sheet below the view, so
    // the cost does not grow with the table. At position 2.5 and stride 512, top is 1280 and page
    // 2 starts at y = 12 + 1024 - 1280 = -244.
    for (int page = int(top / pageStride); page < paperCount(); ++page) {
        const double y = Gap + page * pageStride - top;
        if (y >= viewport()->height())
            break;
        const QRectF sheet(QPointF(x, y), paper);
        painter.fillRect(sheet.translated(3, 3), palette().shadow());
        painter.fillRect(sheet, Qt::white);
        // A sheet with no table page behind it stays blank.
        if (page >= pageCount())
            continue;
        painter.save();
        // The order matters: first to the sheet's corner in viewport pixels, then the zoom, then
        // the margin in unscaled printer pixels. From there on, the clip and paintPage() use the
        // layout's own coordinates.
        painter.translate(sheet.topLeft());
        painter.scale(m_zoom, m_zoom);
        painter.translate(m_origin);
        painter.setClipRect(QRect(0, 0, m_layout.width(), m_layout.height()));
        painter.setPen(Qt::black);
        painter.setFont(font);
        m_table->paintPage(&painter, m_layout, page, m_printedAt);
        painter.restore();
    }
}
