// SPDX-License-Identifier: GPL-3.0-or-later
// A style that paints an icon at the left of a dock widget's title bar.
#include "iconned_dock_style.h"

#include <QDockWidget>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

iconned_dock_style::iconned_dock_style(const QIcon &icon, QStyle *style)
    : QProxyStyle(style), icon(icon)
{
}

iconned_dock_style::~iconned_dock_style() = default;

void iconned_dock_style::install(QDockWidget *dock, const QString &iconFile, QObject *owner)
{
    // A proxy style owns its base style, so each dock gets its own instance of the style it
    // has; handing over the shared application style would let the proxy delete it.
    QStyle *base = QStyleFactory::create(dock->style()->objectName());
    auto *style = new iconned_dock_style(QIcon(iconFile), base);
    style->setParent(owner);
    dock->setStyle(style);
}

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
