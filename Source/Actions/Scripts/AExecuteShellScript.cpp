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

std::unique_ptr<TempScriptHolder> AExecuteShellScript::GetTempScriptHolderForText(const QString& text) const
{
    std::unique_ptr<TempScriptHolder> holder = AExecuteBaseScript::GetTempScriptHolderForText(text);
    // Without an interpreter line the kernel refuses the file and the shell that asked for it
    // starts another shell to read it: that second shell, with the same arguments, is started
    // directly. A file with one still goes to the kernel, which picks its interpreter.
    if (holder && !text.startsWith(QLatin1String("#!")))
        holder->SetReadByShell(true);
    return holder;
}
