#include "Utility/CachedCompiledScripts/CachedCompiledScripts.h"

#include <QVariantMap>

#include "Platform/Platform.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
// The answer comes after the caller returns, as a background compile's would.
void PostFailedCompile(const QString& source, bool appleScript)
{
    const QString error = appleScript ? QStringLiteral("AppleScript is not available on this system")
                                      : QStringLiteral("JavaScript for Automation is not available on this system");
    Platform::RunOnMainThread([source, appleScript, error] {
        XNotificationCenter::PostApplicationInternalNotification(
            CachedCompiledScripts::kCompiledTextResultNotification, QVariant(),
            QVariantMap{{QStringLiteral("Source"), source},
                        {QStringLiteral("Result"), error},
                        {QStringLiteral("AppleScript"), appleScript},
                        {QStringLiteral("JavaScript"), !appleScript}});
    });
}

std::optional<QVStyledText> Compiled(const QString& source, bool appleScript)
{
    if (source.isEmpty())
        return std::nullopt;
    PostFailedCompile(source, appleScript);
    return std::nullopt;
}
} // namespace

std::optional<QVStyledText> CachedCompiledScripts::CompiledAppleScript(const QString& source, bool)
{
    return Compiled(source, true);
}

std::optional<QVStyledText> CachedCompiledScripts::CompiledJavaScript(const QString& source, bool)
{
    return Compiled(source, false);
}
