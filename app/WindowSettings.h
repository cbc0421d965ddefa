// SPDX-License-Identifier: GPL-3.0-or-later
// What the settings file holds for the window: its layout, the language, the meter's sampling
// options, the lab broker's settings and the choice of milliseconds.
#pragma once

#include <QString>

class IMyDmm;
class LabBrokerSetup;
class MillisecondsDisplay;
class QMainWindow;

class WindowSettings
{
public:
    // The values the window keeps itself.
    struct Values
    {
        bool fixedLanguage = false;
        QString language;
        QString model;
        QString version;
    };

    // Fills the language and its lock, the sampling options of myDmm (when there is
    // one) and the lab broker's settings from the file; what the file lacks stays as it was.
    static void read(bool &fixedLanguage, QString &language, IMyDmm *myDmm,
                     LabBrokerSetup &labBroker);
    // Writes the whole file in one step; false when it could not be written (the old one stays).
    static bool write(const QMainWindow &window, const Values &values, const IMyDmm *myDmm,
                      const LabBrokerSetup &labBroker, const MillisecondsDisplay &milliseconds);
    // Applies the stored geometry and dock layout, then keeps the window on the screen.
    static void restoreLayout(QMainWindow &window);
};
