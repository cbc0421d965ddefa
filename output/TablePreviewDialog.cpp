// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's print preview with its page view swapped for one that paints pages on demand.
#include "TablePreviewDialog.h"

#include "TablePreviewView.h"
#include "TablePrintJob.h"
#include "TablePrinter.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QScreen>
#include <QStyle>

TablePreviewDialog::TablePreviewDialog(const TablePrinter *table, QWidget *parent)
    : QPrintPreviewDialog(new QPrinter(QPrinter::ScreenResolution), parent), m_table(table),
      m_printer(printer()), m_view(new TablePreviewView(table, m_printer.get(), this))
{
    // The toolkit's page view stays, empty and hidden: nothing is connected to its requests.
    // It is the central widget of a main window inside the dialog, below the tool bar.
    auto *frame = findChild<QMainWindow *>();
    QWidget *pages = frame->takeCentralWidget();
    disconnect(pages, nullptr, this, nullptr);
    pages->hide();
    pages->setParent(this);
    frame->setCentralWidget(m_view);

    // Its handlers of these would page, set up and print the hidden view; ours take over. The
    // toolkit names few of its actions: they are found by their groups, in the order it makes
    // them (pages: next, previous, first, last; fit; zoom: in, out; orientation; mode; printer:
    // print, set-up).
    const QList<QActionGroup *> groups =
        findChildren<QActionGroup *>(QString(), Qt::FindDirectChildrenOnly);
    const QList<QAction *> paging = groups.value(0)->actions();
    const QList<QAction *> zooms = groups.value(2)->actions();
    const QList<QAction *> orientations = groups.value(3)->actions();
    const QList<QAction *> printing = groups.value(5)->actions();
    QAction *next = m_next = paging.value(0);
    QAction *previous = m_previous = paging.value(1);
    QAction *first = m_first = paging.value(2);
    QAction *last = m_last = paging.value(3);
    QAction *print = printing.value(0);
    QAction *pageSetup = printing.value(1);
    const auto action = [this](const char *name) {
        return findChild<QAction *>(QLatin1String(name));
    };
    disconnect(first->actionGroup(), nullptr, this, nullptr);
    disconnect(pageSetup, nullptr, this, nullptr);
    disconnect(print, nullptr, this, nullptr);
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        if (!qobject_cast<QComboBox *>(edit->parentWidget()))
            m_pageEdit = edit;
    }
    m_pageLabel = findChild<QLabel *>();
    m_zoom = findChild<QComboBox *>();
    disconnect(m_pageEdit, nullptr, this, nullptr);
    disconnect(m_zoom, nullptr, this, nullptr);
    disconnect(m_zoom->lineEdit(), nullptr, this, nullptr);
    // Pages side by side are not offered: one column of pages is what scrolls on demand.
    for (const char *name : {"singleModeAction", "facingModeAction", "overviewModeAction"})
        action(name)->setVisible(false);

    connect(first, &QAction::triggered, m_view, [this] { m_view->setCurrentPage(0); });
    connect(previous, &QAction::triggered, m_view,
            [this] { m_view->setCurrentPage(m_view->currentPage() - 1); });
    connect(next, &QAction::triggered, m_view,
            [this] { m_view->setCurrentPage(m_view->currentPage() + 1); });
    connect(last, &QAction::triggered, m_view,
            [this] { m_view->setCurrentPage(m_view->pageCount() - 1); });
    connect(pageSetup, &QAction::triggered, this, &TablePreviewDialog::slotPageSetup);
    connect(print, &QAction::triggered, this, &TablePreviewDialog::slotPrint);
    connect(m_pageEdit, &QLineEdit::editingFinished, this, &TablePreviewDialog::slotPageEdited);
    connect(m_zoom->lineEdit(), &QLineEdit::editingFinished, this,
            &TablePreviewDialog::slotZoomEdited);
    connect(m_zoom, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TablePreviewDialog::slotZoomEdited);
    // After the toolkit's own handlers, which set the hidden view, its zoom text and the
    // printer's orientation: the fits are handled by their group, as the toolkit's are.
    QAction *fitWidth = action("fitWidthAction");
    connect(fitWidth->actionGroup(), &QActionGroup::triggered, m_view,
            [this, fitWidth](QAction *fit) {
                if (fit == fitWidth)
                    m_view->fitWidth();
                else
                    m_view->fitPage();
                showZoom();
            });
    connect(zooms.value(0), &QAction::triggered, m_view, [this] {
        m_view->zoomIn();
        showZoom();
    });
    connect(zooms.value(1), &QAction::triggered, m_view, [this] {
        m_view->zoomOut();
        showZoom();
    });
    for (QAction *orientation : orientations)
        connect(orientation, &QAction::triggered, m_view, &TablePreviewView::relayout);
    connect(m_view, &TablePreviewView::currentPageChanged, this,
            &TablePreviewDialog::slotCurrentPageChanged);
    connect(m_view, &TablePreviewView::zoomChanged, this, &TablePreviewDialog::showZoom);
    slotCurrentPageChanged(m_view->currentPage(), m_view->pageCount());

    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    // Without a window manager, or with one that declines to maximise, the dialog would
    // open at its small size hint: it covers most of the screen in any case, and the zoom
    // shows a whole page.
    const QWidget *active = QApplication::activeWindow();
    if (const QScreen *screen =
            active && active->screen() ? active->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, available.size() * 0.9,
                                        available));
    }
    setWindowState(Qt::WindowMaximized);
    action("fitPageAction")->trigger();
}

TablePreviewDialog::~TablePreviewDialog()
{
    // The view paints from the printer's set-up: it goes first, and the edits that lose their
    // focus while the dialog goes away no longer reach it.
    disconnect(m_pageEdit, nullptr, this, nullptr);
    disconnect(m_zoom, nullptr, this, nullptr);
    disconnect(m_zoom->lineEdit(), nullptr, this, nullptr);
    delete m_view;
}

void TablePreviewDialog::showZoom()
{
    const QSignalBlocker blocker(m_zoom);
    m_zoom->setEditText(QStringLiteral("%1%").arg(qRound(m_view->zoom() * 100)));
}

void TablePreviewDialog::slotZoomEdited()
{
    QString text = m_zoom->lineEdit()->text();
    text.remove(QLatin1Char('%'));
    bool ok = false;
    const double percent = text.trimmed().toDouble(&ok);
    if (ok && percent > 0) {
        for (QAction *fit : {findChild<QAction *>(QStringLiteral("fitWidthAction")),
                             findChild<QAction *>(QStringLiteral("fitPageAction"))})
            fit->setChecked(false);
        m_view->setZoom(percent / 100);
    }
    showZoom();
}

void TablePreviewDialog::slotPageEdited()
{
    bool ok = false;
    const int page = m_pageEdit->text().toInt(&ok);
    if (ok)
        m_view->setCurrentPage(page - 1);
    else
        slotCurrentPageChanged(m_view->currentPage(), m_view->pageCount());
}

void TablePreviewDialog::slotCurrentPageChanged(int page, int pageCount)
{
    m_pageEdit->setText(QString::number(pageCount > 0 ? page + 1 : 0));
    m_pageLabel->setText(QStringLiteral("/ %1").arg(pageCount));
    const bool forward = page + 1 < pageCount;
    const bool back = page > 0;
    m_first->setEnabled(back);
    m_previous->setEnabled(back);
    m_next->setEnabled(forward);
    m_last->setEnabled(forward);
}

void TablePreviewDialog::slotPageSetup()
{
    QPageSetupDialog dialog(m_printer.get(), this);
    if (dialog.exec() == QDialog::Accepted)
        m_view->relayout();
}

void TablePreviewDialog::slotPrint()
{
    QPrintDialog dialog(m_printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_view->relayout();
    if (TablePrintJob::run(*m_table, m_printer.get(), this) != TablePrintJob::Result::Failed)
        return;
    const QString fileName = m_printer->outputFileName();
    QMessageBox::warning(
        this, windowTitle(),
        fileName.isEmpty()
            ? tr("The table could not be printed.")
            : tr("The table could not be printed to %1.").arg(QDir::toNativeSeparators(fileName)));
}
