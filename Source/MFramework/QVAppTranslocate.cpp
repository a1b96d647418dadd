#include "MFramework/QVAppTranslocate.h"

#include <sys/statvfs.h>

#include <QCoreApplication>

#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "MFramework/SecurityAlert.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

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

bool QVAppTranslocate::IsProbablyTranslocated()
{
    const QString program = QCoreApplication::applicationFilePath();
    struct statvfs mount{};
    const bool readOnly = !program.isEmpty() && statvfs(program.toLocal8Bit().constData(), &mount) == 0 &&
                          (mount.f_flag & ST_RDONLY);
    const bool translocated =
        QVPreferences::Get(QVPreferences::kFakeTranslocationID).has_value() || readOnly
            ? IsProbablyTranslocatedPath(program)
            : false;
    QVPreferences::SetSecurityBoolean(QVPreferences::kEngineIsTranslocatedID, translocated);
    if (translocated)
        QVLog("always", "AppTranslocation Security is active, this will cause problems");
    return translocated;
}

void QVAppTranslocate::ShowModalAlert()
{
    SecurityAlert alert = SecurityAlert::FromKeys(QStringLiteral("TranslocationWarningTitle"),
                                                  qvr::localized(QStringLiteral("TranslocationWarningMessage")),
                                                  QString(), QStringLiteral("TranslocationWarningHelpButton"));
    alert.button2Action = [] { qvr::qvOpen(QUrl(QVOpen::LinkThroughURL(QStringLiteral("translocationhelp")))); };
    SecurityAlert::Show(alert);
}
