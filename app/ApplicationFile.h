// SPDX-License-Identifier: GPL-3.0-or-later
// Files that come with the application: the translation and the manual.
#pragma once

#include <QString>

// The absolute path of fileName in the working directory, else in the application directory,
// else in the installation's data folder (share/dv215340), or an empty string when none holds it.
// The working directory comes first so that a copy there overrides the one installed with the
// program.
QString findApplicationFile(const QString &fileName);
