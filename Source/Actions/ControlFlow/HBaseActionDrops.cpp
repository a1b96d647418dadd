// The actions the editor makes from what the user drops on an action list (an exchange file, a
// folder, an application, a script, any file or a web address), and the containers it wraps a
// selection of actions in.
#include <QFileInfo>
#include <QUrl>

#include "Actions/ControlFlow/AFor.h"
#include "Actions/ControlFlow/AGroup.h"
#include "Actions/ControlFlow/AIfThenElse.h"
#include "Actions/ControlFlow/ARepeat.h"
#include "Actions/ControlFlow/ASwitch.h"
#include "Actions/ControlFlow/ATryCatch.h"
#include "Actions/ControlFlow/AUntil.h"
#include "Actions/ControlFlow/AWhile.h"
#include "Actions/ControlFlow/HCaseEntry.h"
#include "Actions/ControlFlow/HCaseEntryList.h"
#include "Actions/Files/AOpen1File.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/InterfaceControl/AActivateApplication.h"
#include "Actions/Scripts/AExecuteBaseScript.h"
#include "Actions/Scripts/AExecuteShortcut.h"
#include "Actions/Web/AOpenURL.h"
#include "Defines/QVFileTypes.h"
#include "Defines/QVPreferences.h"
#include "MFramework/XApplicationIdentifier.h"
#include "XCAF/XAlias.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
QString Quoted(const char* format, const QString& text)
{
    return QString::fromUtf8(format).arg(text);
}

template <typename Action>
std::unique_ptr<Action> MakeOf(HActionType type)
{
    std::unique_ptr<HBaseAction> made = HBaseAction::CreateActionOfType(type);
    if (auto* typed = dynamic_cast<Action*>(made.get()))
    {
        made.release();
        return std::unique_ptr<Action>(typed);
    }
    return nullptr;
}

// A script action running the file at `path` rather than its own text.
template <typename Script>
bool AppendScript(HActionList& list, HActionType type, const QString& path)
{
    auto script = MakeOf<Script>(type);
    if (!script)
        return false;
    script->SetPath(path);
    script->SetUseScriptText(false);
    list.AppendAction(std::move(script));
    return true;
}

void AppendOpen(HActionList& list, const QString& path)
{
    if (auto open = MakeOf<AOpen1File>(HActionType::Open1File))
    {
        open->SetPath(path);
        list.AppendAction(std::move(open));
    }
}

// The actions of a file: the first test that holds decides.
QString AppendForFile(HActionList& list, const QString& path)
{
    const QFileInfo info(path);
    const QString last = info.fileName();
    const QString abbreviated = XAlias::AbbreviateWithTilde(path);
    if (info.suffix().compare(QLatin1String("qvactions"), Qt::CaseInsensitive) == 0)
    {
        if (info.size() <= HBaseAction::kMaximumDroppedFileSize)
            if (const QVResult<QVariant> actions = PlistReadFile(path, HBaseAction::kMaximumDroppedFileSize); actions)
                list.AppendActionsFromPList(*actions);
        if (list.Count() > 0)
            QVPreferences::SetBoolean(QVPreferences::kEvaluateConditionResultsID, false);
        return info.completeBaseName();
    }
    if (info.isDir() && !QVFileTypes::ShouldShowApplication(path))
    {
        if (auto open = MakeOf<AOpen1File>(HActionType::Open1File))
        {
            open->SetPath(abbreviated);
            open->SetApplication(XApplicationIdentifier::FinderDefaultApplication());
            open->SetIsDefaultApplication(false);
            list.AppendAction(std::move(open));
        }
        return Quoted("Open \u201C%1\u201D", last);
    }
    // The panels' filters let missing names through so the user can type one; a dropped name
    // that is gone is no script to run.
    const bool exists = info.exists();
    if (exists && QVFileTypes::ShouldShowAppleScriptFilename(path) &&
        AppendScript<AExecuteAppleScript>(list, HActionType::ExecuteAppleScript, abbreviated))
        return Quoted("Execute \u201C%1\u201D", last);
    if (QVFileTypes::ShouldShowWorkflowFilename(path))
        if (auto workflow = MakeOf<AExecuteWorkflow>(HActionType::ExecuteWorkflow))
        {
            workflow->SetPath(path);
            list.AppendAction(std::move(workflow));
            return Quoted("Execute \u201C%1\u201D", last);
        }
    if (QVFileTypes::ShouldShowApplication(path))
    {
        const XApplicationIdentifier application(path);
        if (application.Exists())
            if (auto activate = MakeOf<AActivateApplication>(HActionType::ActivateApplication))
            {
                activate->SetApplication(application);
                list.AppendAction(std::move(activate));
                QString name = last;
                for (const char* suffix : {".app", ".xpc", ".desktop"})
                    if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
                        name.chop(qsizetype(strlen(suffix)));
                return Quoted("Activate \u201C%1\u201D", name);
            }
    }
    if (exists && QVFileTypes::ShouldShowSwiftScriptFilename(path) &&
        AppendScript<AExecuteSwiftScript>(list, HActionType::ExecuteSwift, path))
        return Quoted("Execute \u201C%1\u201D", last);
    if (exists && QVFileTypes::ShouldShowJavaScriptFilename(path) &&
        AppendScript<AExecuteJavaScriptForAutomation>(list, HActionType::ExecuteJavaScriptForAutomation, path))
        return Quoted("Execute \u201C%1\u201D", last);
    if (exists && QVFileTypes::ShouldShowShellScriptFilename(path) &&
        AppendScript<AExecuteShellScript>(list, HActionType::ExecuteShellScript, path))
        return Quoted("Execute \u201C%1\u201D", last);
    AppendOpen(list, path);
    return Quoted("Open \u201C%1\u201D", last);
}
} // namespace

std::unique_ptr<HActionList> HBaseAction::CreateActionsForDraggedURL(const QUrl& url, QString* name)
{
    auto list = std::make_unique<HActionList>();
    QString made;
    if (!url.isLocalFile())
    {
        const QString text = url.toString(QUrl::FullyEncoded);
        if (auto open = MakeOf<AOpenURL>(HActionType::OpenURL))
        {
            open->SetURL(text);
            list->AppendAction(std::move(open));
        }
        made = Quoted("Open URL \u201C%1\u201D", text);
    }
    else
        made = AppendForFile(*list, url.toLocalFile());
    if (list->Count() > 0 && made.isEmpty())
    {
        QVAssertFailed("name");
        made = QStringLiteral("Dragged Action");
    }
    if (name)
        *name = made;
    list->DoForEveryAction([](HBaseAction& action) { action.UpdateForPasteOrAdd(); });
    return list;
}

HBaseAction::Engrouped HBaseAction::CreateActionForForEngroup(
    const std::function<std::shared_ptr<HActionList>()>& newMacroForEngroup, EngroupSelection selection)
{
    Engrouped result;
    switch (selection)
    {
    case EngroupSelection::For:
        if (auto action = MakeOf<AFor>(HActionType::For))
            result.list = action->GetActionList(), result.action = std::move(action);
        break;
    case EngroupSelection::Group:
        if (auto action = MakeOf<AGroup>(HActionType::Group))
            result.list = action->GetActionList(), result.action = std::move(action);
        break;
    case EngroupSelection::IfThen:
    case EngroupSelection::IfElse:
        if (auto action = MakeOf<AIfThenElse>(HActionType::IfThenElse))
        {
            result.list = selection == EngroupSelection::IfThen ? action->GetThenActionList() : action->GetElseActionList();
            result.action = std::move(action);
        }
        break;
    case EngroupSelection::Repeat:
        if (auto action = MakeOf<ARepeat>(HActionType::Repeat))
            result.list = action->GetActionList(), result.action = std::move(action);
        break;
    case EngroupSelection::Switch:
        if (auto action = MakeOf<ASwitch>(HActionType::Switch))
        {
            // A new switch offers one case to put the selection in.
            const auto& cases = action->GetCaseEntries();
            if (cases && cases->Count() == 0)
                cases->AppendEntry(std::make_unique<HCaseEntry>());
            if (cases && cases->Count() > 0)
                result.list = cases->GetCaseEntry(0)->GetActionList();
            result.action = std::move(action);
        }
        break;
    case EngroupSelection::Until:
        if (auto action = MakeOf<AUntil>(HActionType::Until))
            result.list = action->GetActionList(), result.action = std::move(action);
        break;
    case EngroupSelection::While:
        if (auto action = MakeOf<AWhile>(HActionType::While))
            result.list = action->GetActionList(), result.action = std::move(action);
        break;
    case EngroupSelection::Try:
    case EngroupSelection::Catch:
        if (auto action = MakeOf<ATryCatch>(HActionType::TryCatch))
        {
            result.list = selection == EngroupSelection::Try ? action->GetTryActionList() : action->GetCatchActionList();
            result.action = std::move(action);
        }
        break;
    case EngroupSelection::NewMacro:
        if (newMacroForEngroup)
            result.list = newMacroForEngroup();
        break;
    default:
        return {};
    }
    if (result.action)
        result.action->UpdateForPasteOrAdd();
    return result;
}
