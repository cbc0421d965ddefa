// SPDX-License-Identifier: GPL-3.0-or-later
// The window by keyboard: shortcuts, tooltips, toolbar buttons in the tab order, Space for
// Start and Stop.
#include "KeyboardAccess.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

namespace {

// Sets up keyboard use of the main window once, at construction, by looking up its actions by
// object name and giving them shortcuts and tooltips. Toolbar buttons join the tab order, and one
// window-wide Space shortcut leads to toggleRecording(), which either presses the focused button
// or triggers Start or Stop. The actions and toolbar buttons must therefore exist before this
// object is created, as later ones are not picked up.
QAction *action(QMainWindow *window, const char *name)
{
    // Searches all descendants of the window and gives null when no action has that name.
    return window->findChild<QAction *>(QLatin1String(name));
}

} // namespace

KeyboardAccess::KeyboardAccess(QMainWindow *window) : QObject(window), m_window(window)
{
    // An empty key sequence means a tooltip only. Start and Stop name Space in their text but
    // carry no key, because one shortcut serves both and chooses between them.
    const struct
    {
        const char *name;
        QKeySequence key;
        QString toolTip;
    } actions[] = {
        {"actionImport", QKeySequence(Qt::CTRL | Qt::Key_O), tr("Open a recording from a file")},
        {"actionExport", QKeySequence(Qt::CTRL | Qt::Key_E), tr("Export the recording to a file")},
        {"actionPrint", QKeySequence(Qt::CTRL | Qt::Key_P), tr("Print the recorded table")},
        {"actionSaveImage", QKeySequence(Qt::CTRL | Qt::Key_S), tr("Save the chart as an image")},
        {"actionDelete", QKeySequence(Qt::Key_Delete), tr("Delete the recorded readings")},
        {"actionManual", QKeySequence(Qt::Key_F1), tr("Open the user manual")},
        {"actionClose", QKeySequence(Qt::CTRL | Qt::Key_Q), tr("Close the program")},
        {"actionStart", QKeySequence(), tr("Start recording (Space)")},
        {"actionStop", QKeySequence(), tr("Stop recording (Space)")},
        {"actionConnect", QKeySequence(), tr("Connect to the meter")},
        {"actionDisconnect", QKeySequence(), tr("Disconnect from the meter")},
        {"actionOption", QKeySequence(), tr("Sampling and language options")},
        {"actionRangeManual", QKeySequence(), tr("Manual range: step the meter's range")},
        {"actionRangeAuto", QKeySequence(), tr("Automatic range")},
        {"actionRel", QKeySequence(), tr("Relative: show readings against the present one")},
        {"actionHz", QKeySequence(), tr("Frequency and duty cycle")},
        {"actionHold", QKeySequence(), tr("Hold the display")},
        {"actionLight", QKeySequence(), tr("Switch the meter's backlight")},
        {"actionSelect", QKeySequence(), tr("Select the next function of the switch position")},
    };
    for (const auto &entry : actions) {
        QAction *found = action(window, entry.name);
        // A window without this action simply goes without its entry.
        if (!found)
            continue;
        if (!entry.key.isEmpty()) {
            found->setShortcut(entry.key);
            // Also while the dock that holds its button floats or is hidden.
            found->setShortcutContext(Qt::WindowShortcut);
            // A shortcut works only through a widget the action belongs to; the window itself is
            // one that stays visible when the dock does not.
            window->addAction(found);
        }
        // The key is appended in the platform's notation, for example "Open a recording from a
        // file (Ctrl+O)".
        found->setToolTip(entry.key.isEmpty()
                              ? entry.toolTip
                              : QStringLiteral("%1 (%2)").arg(
                                    entry.toolTip, entry.key.toString(QKeySequence::NativeText)));
    }

    // Tab reaches every toolbar button.
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        for (QToolButton *button : bar->findChildren<QToolButton *>())
            button->setFocusPolicy(Qt::TabFocus);
    }

    // A shortcut takes the key before the focused button sees it, which is why toggleRecording()
    // has to pass Space on.
    auto *space = new QShortcut(QKeySequence(Qt::Key_Space), window);
    connect(space, &QShortcut::activated, this, &KeyboardAccess::toggleRecording);
}

void KeyboardAccess::toggleRecording()
{
    // Space on a focused button presses that button, as everywhere else.
    if (auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget())) {
        // Shows the button going down and up as a real key press would, and does nothing on a
        // disabled button.
        button->animateClick();
        return;
    }
    // Start is tried first, so one press never triggers both, even if triggering Start enables
    // Stop. With neither enabled, Space has no effect.
    QAction *start = action(m_window, "actionStart");
    QAction *stop = action(m_window, "actionStop");
    if (start && start->isEnabled())
        start->trigger();
    else if (stop && stop->isEnabled())
        stop->trigger();
}
