// SPDX-License-Identifier: GPL-3.0-or-later
// A style that paints an icon at the left of a dock widget's title bar.
#include "iconned_dock_style.h"

#include <QPainter>
#include <QStyleOption>

iconned_dock_style::iconned_dock_style(const QIcon &icon, QStyle *style)
    : QProxyStyle(style), icon(icon)
{
}

iconned_dock_style::~iconned_dock_style() = default;

void iconned_dock_style::drawControl(ControlElement element, const QStyleOption *option,
                                     QPainter *painter, const QWidget *widget) const
{
    const auto *title = qstyleoption_cast<const QStyleOptionDockWidget *>(option);
    if (element != QStyle::CE_DockWidgetTitle || !title) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const int size = pixelMetric(QStyle::PM_ToolBarIconSize) - 2;
    painter->drawPixmap(0, 0, icon.pixmap(size, size));
    // The base style then draws the title text to the right of the icon.
    QStyleOptionDockWidget moved(*title);
    moved.rect.adjust(size, 0, 0, 0);
    QProxyStyle::drawControl(element, &moved, painter, widget);
}
