// SPDX-License-Identifier: GPL-3.0-or-later
// Streaming reader of the settings file options.xml.
#pragma once

#include <QString>

#include <functional>

class QIODevice;

class SettingsReader
{
public:
    // Receives the current key and one piece of non-blank character data; returns true to keep
    // the key current for the data that follows, false to clear it.
    using Taker = std::function<bool(const QString &key, const QString &text)>;

    // The settings file beside the executable where the user may write that folder (a file can
    // only be replaced whole where a temporary can be made beside it); otherwise options.xml in
    // the folder "DV215340" of the user's configuration directory ($XDG_CONFIG_HOME, by default
    // ~/.config). Writing goes here, and so does reading, so a run reads back what the previous
    // one wrote.
    static QString filePath();
    // An installed program never writes into its own folder, whoever runs it (root may write
    // there, and every user would then read root's choices): from this call on, filePath() is
    // always the user's own file, and no file beside the executable is read.
    static void useUserFileOnly();

    // Keys are element names at any depth except "options"; an end tag leaves the key as it is.
    // Stops at the end of the document or at the first parse error.
    static void read(QIODevice *device, const Taker &take);
    // Opens filePath() and reads it. Until the user's own file exists, one beside the executable
    // (installed with it, or left from before its folder became read-only) is read instead,
    // unless useUserFileOnly() was called.
    // A file that cannot be opened, or that is no regular file (a FIFO, a device, a folder),
    // is silently skipped, as a damaged one is: the defaults stay.
    static void readFile(const Taker &take);

    // Settings numbers are decimal integers; any other text counts as 0.
    static int toInt(const QString &text);
};

// The interface language stored in the settings file, or an empty string.
QString readLanguage();
