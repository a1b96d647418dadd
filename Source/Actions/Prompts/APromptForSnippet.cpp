#include "Actions/Prompts/APromptForSnippet.h"

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Defines/QVVariables.h"
#include "MFramework/InsertText.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
void SetSnippetResultButton(const QString& text)
{
    QVVariables::SetExecutionGroupSpecialValue(VariableInstanceInformation::FromCurrent(),
                                               kQVVariablesResultButton, text);
}
} // namespace

QV_DEFINE_ACTION_MAKER(APromptForSnippet)
{
    Q_UNUSED(kind);
    return std::make_unique<APromptForSnippet>();
}

const PlistFields<APromptForSnippet>& APromptForSnippet::Fields()
{
    static const PlistFields<APromptForSnippet> fields{
        PlistKey<&APromptForSnippet::mTitle>(QStringLiteral("Title"), QStringLiteral(""), PlistWrite::Always)
            .ForNew(QStringLiteral("Fill in the Snippet Fields")),
        PlistKey<&APromptForSnippet::mText>(QStringLiteral("Text"), QStringLiteral(""), PlistWrite::Always),
        PlistKey<&APromptForSnippet::mProcessingMode>(QStringLiteral("ProcessingMode"), kTokenTextProcessingModes),
    };
    return fields;
}

void APromptForSnippet::LoadOtherKeys(const QVariantMap& dictionary)
{
    mDisplay.InitializeFromDictionary(dictionary);
}

void APromptForSnippet::SaveOtherKeys(QVariantMap& dictionary) const
{
    mDisplay.SaveToDictionary(dictionary);
}

void APromptForSnippet::SetVariable(const QString& name)
{
    QVAssertMessage(!name.isNull(), "inVariable");
    mDisplay.SetVariable(name.isNull() ? QStringLiteral("") : name);
}

void APromptForSnippet::SetSaveToPath(const QString& path)
{
    QVAssertMessage(!path.isNull(), "inSaveToPath");
    mDisplay.SetSaveToPath(path.isNull() ? QStringLiteral("") : path);
}

void APromptForSnippet::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mTitle);
    searchee.Add(mText);
    mDisplay.AddMatchStrings(searchee);
}

QStringList APromptForSnippet::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("ask"),    QStringLiteral("dialog"), QStringLiteral("window"),
            QStringLiteral("choose"), QStringLiteral("select"), QStringLiteral("input"),
            QStringLiteral("InputBox")};
}

float APromptForSnippet::DoAction()
{
    QVAssertMessage(false, "false");
    return 0;
}

float APromptForSnippet::DoAction(std::unique_ptr<HBaseExecutionInfo>& info)
{
    float textEstimate = 0;
    float titleEstimate = 0;
    HPromptForSnippetContents contents;
    contents.text = TokenText::GetResult(mText, {.mode = mProcessingMode, .timeSaved = &textEstimate});
    contents.title = TokenText::GetResult(mTitle, {.mode = mProcessingMode, .timeSaved = &titleEstimate});
    contents.nextEngineWindow = HExecuteActionListManager::ExecutingNextEngineWindow();
    HExecuteActionListManager::ClearExecutingNextEngineWindow();
    SetSnippetResultButton(QString());
    auto window = HEngineWindows::Get().NewPromptForSnippet(contents);
    if (!window)
    {
        // Nothing shows, so nothing can be filled in; with no execution state the action is
        // complete at once.
        RecordFailure(window.error());
        return textEstimate + titleEstimate + 0.02f;
    }
    const int64_t windowNumber = (*window)->WindowNumber();
    info = std::make_unique<APromptForSnippetInfo>(std::move(*window), GetActionUID());
    HExecuteActionListManager::SetExecutingLastWindowID(windowNumber);
    return textEstimate + titleEstimate + 0.02f;
}

bool APromptForSnippet::IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info)
{
    if (!info)
        return true;
    auto* snippet = dynamic_cast<APromptForSnippetInfo*>(info.get());
    if (!snippet)
    {
        QVAssertMessage(false, "ainfo");
        return true;
    }
    return snippet->IsActionCompleted(mDisplay, [this](const QString& message) { ThisActionFailed(message); });
}

void APromptForSnippet::ActionAborted(std::unique_ptr<HBaseExecutionInfo>& info)
{
    info.reset();
}

APromptForSnippetInfo::APromptForSnippetInfo(std::unique_ptr<HPromptForSnippetController> controller,
                                             int64_t actionUID)
    : mController(std::move(controller)), mActionUID(actionUID)
{
}

APromptForSnippetInfo::~APromptForSnippetInfo()
{
    if (mController)
        mController->ActionDestroyed();
}

bool APromptForSnippetInfo::IsActionCompleted(const DisplayResults::Data& display,
                                              const std::function<void(const QString&)>& fail)
{
    if (mController && mController->IsComplete())
    {
        SetSnippetResultButton(mController->ResultButton());
        if (mController->Cancel())
            HExecuteActionListManager::CancelThisExecutionGroup(
                mActionUID, qvr::localized(QStringLiteral("UserCanceledAction")));
        else
        {
            QString error;
            mInsertion = display.DisplayResults(mController->Result().value_or(QString()),
                                                QStringLiteral("qvPromptForSnippetWindowTitle"), &error);
            if (!error.isEmpty())
                fail(error);
        }
        mController.reset();
    }
    if (mInsertion && mInsertion->IsActionCompleted())
        mInsertion.reset();
    return !mController && !mInsertion;
}

void APromptForSnippet::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mDisplay.UpdateToDefaultValues(forNewAction);
}
