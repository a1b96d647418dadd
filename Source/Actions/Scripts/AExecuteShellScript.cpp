#include "Actions/Scripts/AExecuteBaseScript.h"

#include "Actions/Sources/TempScriptHolder.h"
#include "XCAF/XErrorHandler.h"

QV_DEFINE_ACTION_MAKER(AExecuteShellScript)
{
    Q_UNUSED(kind);
    return std::make_unique<AExecuteShellScript>();
}

QString AExecuteShellScript::ShellCommandForTempScriptHolder(const TempScriptHolder&) const
{
    // The shell hands the file (its $0) to the kernel, and reads it itself when it has no
    // interpreter line: the path never becomes part of shell text.
    return QStringLiteral("exec \"$0\"");
}
