// SPDX-License-Identifier: GPL-3.0-or-later
// A style that paints an icon at the left of a dock widget's title bar.
#pragma once

#include <QIcon>
#include <QProxyStyle>

class QDockWidget;

class iconned_dock_style : public QProxyStyle
{
    Q_OBJECT

public:
    // Takes ownership of style, as QProxyStyle does; pass a style of its own, never one that
    // other widgets or the application use.
    iconned_dock_style(const QIcon &icon, QStyle *style = nullptr);
    ~iconned_dock_style() override;

    // Gives the dock a style of this kind over a fresh instance of the style it has; owner
    // keeps the style.
    static void install(QDockWidget *dock, const QString &iconFile, QObject *owner);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;

private:
    QIcon icon;
};
