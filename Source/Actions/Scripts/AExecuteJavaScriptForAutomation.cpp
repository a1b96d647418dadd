#include "Actions/Scripts/AExecuteBaseScript.h"

#include "Actions/Sources/TempScriptHolder.h"
#include "Defines/QVPreferences.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

QV_DEFINE_ACTION_MAKER(AExecuteJavaScriptForAutomation)
{
    Q_UNUSED(kind);
    return std::make_unique<AExecuteJavaScriptForAutomation>();
}

QString AExecuteJavaScriptForAutomation::ShellCommandForTempScriptHolder(const TempScriptHolder& holder) const
{
    return QVFormat("%@ -l JavaScript %@", QVPreferences::GetOSAScriptCommand(), holder.ShellQuotedPath());
}

QStringList AExecuteJavaScriptForAutomation::GetAddActionByNameExtraSearchString() const
{
    return AExecuteBaseScript::GetAddActionByNameExtraSearchString() << QStringLiteral("jxa");
}

void AExecuteJavaScriptForAutomation::AddMatchStrings(StringSearchee& searchee) const
{
    AExecuteBaseScript::AddMatchStrings(searchee);
    if (mModernSyntax != kJavaScriptModernSyntax)
        searchee.AddDeprecated();
}
