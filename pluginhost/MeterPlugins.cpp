// SPDX-License-Identifier: GPL-3.0-or-later
// The four meter interfaces as found in the plug-in files beside a program, and their set-up.
#include "MeterPlugins.h"

#include "DmmData.h"
#include "ICP2110.h"
#include "IDmm.h"
#include "ILabBroker.h"
#include "IMyDmm.h"
#include "ISerialDevice.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace {

// A plug-in file qualifies by the platform's shared-library suffix alone; a versioned
// name such as libx.so.1 does not.
#if defined(Q_OS_WIN)
const QLatin1String pluginSuffix("dll");
#elif defined(Q_OS_MACOS)
const QLatin1String pluginSuffix("dylib");
#else
const QLatin1String pluginSuffix("so");
#endif

} // namespace

MeterPlugins MeterPlugins::load(const QString &appDir, QList<MeterPlugins> *each)
{
    MeterPlugins plugins;
    QDir dir(appDir);
    dir.cd(QStringLiteral("Lib"));
    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile() || entry.suffix().toLower() != pluginSuffix)
            continue;
        // The loader is discarded but the plug-in stays loaded for the life of the process.
        QPluginLoader loader(entry.absoluteFilePath());
        QObject *root = loader.instance();
        if (!root)
            continue;
        const MeterPlugins offered{qobject_cast<ISerialDevice *>(root),
                                   qobject_cast<ICP2110 *>(root), qobject_cast<IDmm *>(root),
                                   qobject_cast<IMyDmm *>(root), qobject_cast<ILabBroker *>(root)};
        if (each && offered.complete())
            each->append(offered);
        if (offered.labBroker)
            continue;
        if (offered.serialDevice)
            plugins.serialDevice = offered.serialDevice;
        if (offered.cp2110)
            plugins.cp2110 = offered.cp2110;
        if (offered.dmm)
            plugins.dmm = offered.dmm;
        if (offered.myDmm)
            plugins.myDmm = offered.myDmm;
    }
    return plugins;
}

void MeterPlugins::prepare(const QString &appDir) const
{
    if (myDmm)
        myDmm->setModel(meterModel());
    if (cp2110) {
        cp2110->setLibraryPath(appDir + QStringLiteral("/SLABHIDtoUART.dll"));
        cp2110->setBaudRate(9600);
    }
    // Plug-ins may emit from threads of their own; the queued calls carry the reading pointer.
    qRegisterMetaType<const DmmData *>("const DmmData*");
}
