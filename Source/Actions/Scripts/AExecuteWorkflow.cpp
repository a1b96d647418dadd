#include <QFileInfo>

#include "Actions/Scripts/AExecuteShortcut.h"
#include "Actions/Sources/TempScriptHolder.h"
#include "Defines/QVPreferences.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

QV_DEFINE_ACTION_MAKER(AExecuteWorkflow)
{
    Q_UNUSED(kind);
    return std::make_unique<AExecuteWorkflow>();
}

QString AExecuteWorkflow::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvExecuteWorkflowTitleFormat")), FileReference::PathToName(mPath));
}

void AExecuteWorkflow::AddMatchStrings(StringSearchee& searchee) const
{
    AExecuteRootScript::AddMatchStrings(searchee);
    searchee.Add(mPath);
}

std::unique_ptr<TempScriptHolder> AExecuteWorkflow::GetTempScriptHolder()
{
    const std::optional<QString> path = FileReference::PathToActualPath(mPath);
    if (!path)
        return nullptr;
    auto holder = TempScriptHolder::WithPath(*path);
    holder->SetShellCommand(QVFormat("%@ %@", QVPreferences::GetAutomatorCommand(), holder->ShellQuotedPath()));
    return holder;
}

void AExecuteWorkflow::SaveToDictionary(QVariantMap& dictionary) const
{
    FileReference::SavePathToDictionary(dictionary, mPath, QStringLiteral("Path"));
}

void AExecuteWorkflow::InitializeFromDictionary(const QVariantMap& dictionary)
{
    FileReference::LoadPathFromDictionary(dictionary, mPath, QStringLiteral("NewFile"), QStringLiteral("Path"));
}
