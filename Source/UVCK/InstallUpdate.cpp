#include "UVCK/InstallUpdate.h"

#include <QDir>
#include <QFileInfo>

#include "Prompts/UVCKResultsWindow.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

void InstallUpdate::Install(const QString& archivePath)
{
    QVLog("UVCK", "InstallUpdate");
    QVLog("always", "Installing updates is not available on this system");
    const QString folder = QFileInfo(archivePath).path();
    if (QFileInfo(folder).fileName().startsWith(QLatin1String("Quavrel-Update-")))
        QDir(folder).removeRecursively();
    Failed(QStringLiteral("kInstallFailed"));
}

void InstallUpdate::Failed(const QString& reasonKey)
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_InstallFailed"));
    XErrorBeep("Install Failed with reason: %@", qvr::localized(reasonKey));
    // The maker's download page has no built-in address here, so there is no page to open.
}

void InstallUpdate::InstallHooks()
{
    UVCKResultsWindow::SetInstallHooks(&InstallUpdate::Install, &InstallUpdate::Failed);
}
