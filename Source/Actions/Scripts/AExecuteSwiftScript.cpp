#include "Actions/Scripts/AExecuteBaseScript.h"

#include "Actions/Sources/TempScriptHolder.h"
#include "Defines/QVPreferences.h"
#include "XCAF/XErrorHandler.h"

QV_DEFINE_ACTION_MAKER(AExecuteSwiftScript)
{
    Q_UNUSED(kind);
    return std::make_unique<AExecuteSwiftScript>();
}

QString AExecuteSwiftScript::ShellCommandForTempScriptHolder(const TempScriptHolder& holder) const
{
    return QVFormat("%@ %@", QVPreferences::GetSwiftCommand(), holder.ShellQuotedPath());
}
