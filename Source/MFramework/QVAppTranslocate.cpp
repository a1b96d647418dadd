#include "MFramework/QVAppTranslocate.h"

#include <sys/statvfs.h>

#include <QCoreApplication>

#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "MFramework/SecurityAlert.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

std::optional<bool> QVAppTranslocate::FakeTranslocation()
{
    return QVPreferences::Get(QVPreferences::kFakeTranslocationID);
}

bool QVAppTranslocate::IsProbablyTranslocatedPath(const QString& path)
{
    return IsProbablyTranslocatedPath(path, FakeTranslocation());
}

bool QVAppTranslocate::IsProbablyTranslocatedPath(const QString& path, std::optional<bool> fake)
{
    if (fake)
        return *fake;
    return path.contains(QLatin1String("Translocation")) || path.startsWith(QLatin1String("/tmp/")) ||
           path.startsWith(QLatin1String("/private/")) || path.startsWith(QLatin1String("/var/"));
}

namespace
{
// The test on the running program; logged ("always") when it looks moved.
bool OwnProgramLooksTranslocated()
{
    const QString program = QCoreApplication::applicationFilePath();
    struct statvfs mount{};
    const bool readOnly = !program.isEmpty() && statvfs(program.toLocal8Bit().constData(), &mount) == 0 &&
                          (mount.f_flag & ST_RDONLY);
    const bool translocated =
        QVPreferences::Get(QVPreferences::kFakeTranslocationID).has_value() || readOnly
            ? QVAppTranslocate::IsProbablyTranslocatedPath(program)
            : false;
    if (translocated)
        QVLog("always", "AppTranslocation Security is active, this will cause problems");
    return translocated;
}
} // namespace

bool QVAppTranslocate::IsProbablyTranslocated()
{
    const bool translocated = OwnProgramLooksTranslocated();
    QVPreferences::SetSecurityBoolean(QVPreferences::kEngineIsTranslocatedID, translocated);
    return translocated;
}

bool QVAppTranslocate::EitherIsProbablyTranslocated()
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_CheckTranslocated"));
    // The editor's own answer is not the engine's, so it is not recorded as the engine's flag.
    const bool editor = OwnProgramLooksTranslocated();
    return editor || QVPreferences::Get(QVPreferences::kEngineIsTranslocatedID);
}

void QVAppTranslocate::ShowModalAlert()
{
    SecurityAlert alert = SecurityAlert::FromKeys(QStringLiteral("TranslocationWarningTitle"),
                                                  qvr::localized(QStringLiteral("TranslocationWarningMessage")),
                                                  QString(), QStringLiteral("TranslocationWarningHelpButton"));
    alert.button2Action = [] { qvr::qvOpen(QUrl(QVOpen::LinkThroughURL(QStringLiteral("translocationhelp")))); };
    SecurityAlert::Show(alert);
}
