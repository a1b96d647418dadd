#include "Actions/Scripts/AExecuteBaseScript.h"

#include "Actions/Sources/TempScriptHolder.h"
#include "Defines/QVPreferences.h"
#include "XCAF/XErrorHandler.h"

QV_DEFINE_ACTION_MAKER(AExecuteAppleScript)
{
    Q_UNUSED(kind);
    return std::make_unique<AExecuteAppleScript>();
}

QString AExecuteAppleScript::ShellCommandForTempScriptHolder(const TempScriptHolder& holder) const
{
    return QVFormat("%@ %@", QVPreferences::GetOSAScriptCommand(), holder.ShellQuotedPath());
}
