#include "Actions/Prompts/APromptForUserInput.h"

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Defines/QVVariables.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kTitleKey = QStringLiteral("Title");
const QString kPromptKey = QStringLiteral("Prompt");
const QString kVariablesKey = QStringLiteral("Variables");
const QString kButtonsKey = QStringLiteral("Buttons");
const QString kVariableKey = QStringLiteral("Variable");
const QString kDefaultKey = QStringLiteral("Default");
const QString kButtonKey = QStringLiteral("Button");
const QString kCancelKey = QStringLiteral("Cancel");

void SetResultButton(const QString& text)
{
    QVVariables::SetExecutionGroupSpecialValue(VariableInstanceInformation::FromCurrent(),
                                               kQVVariablesResultButton, text);
}

QString EntryString(const QVariant& element, const QString& key)
{
    const std::optional<QVariantMap> dictionary = PlistDictionary(element);
    return dictionary ? PlistString(dictionary->value(key)).value_or(QString()) : QString();
}
} // namespace

QV_DEFINE_ACTION_MAKER(APromptForUserInput)
{
    Q_UNUSED(kind);
    return std::make_unique<APromptForUserInput>();
}

const PlistFields<APromptForUserInput>& APromptForUserInput::Fields()
{
    static const PlistFields<APromptForUserInput> fields{
        PlistKey<&APromptForUserInput::mTitle>(kTitleKey, QStringLiteral("Untitled"), PlistWrite::Always),
        PlistKey<&APromptForUserInput::mPrompt>(
            kPromptKey, QStringLiteral("Please enter the details for these variables."), PlistWrite::Always),
    };
    return fields;
}

QVariantList APromptForUserInput::DefaultButtons()
{
    return {QVariantMap{{kButtonKey, QStringLiteral("OK")}},
            QVariantMap{{kButtonKey, QStringLiteral("Cancel")}, {kCancelKey, true}}};
}

void APromptForUserInput::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (const std::optional<QVariantList> variables = PlistArray(dictionary.value(kVariablesKey)))
        SetVariables(*variables);
    mButtons = PlistArray(dictionary.value(kButtonsKey)).value_or(DefaultButtons());
}

void APromptForUserInput::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kVariablesKey, mVariables);
    dictionary.insert(kButtonsKey, mButtons);
}

void APromptForUserInput::SetVariables(const QVariantList& variables)
{
    mVariables = variables;
    std::vector<VariableContainer> names;
    names.reserve(size_t(variables.size()));
    for (const QVariant& variable : variables)
        names.emplace_back(EntryString(variable, kVariableKey));
    mVariableNames = std::move(names);
}

QString APromptForUserInput::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("aPromptForUserInput_Format")), mTitle);
}

void APromptForUserInput::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mTitle);
    searchee.Add(mPrompt);
    for (const QVariant& variable : mVariables)
    {
        searchee.Add(EntryString(variable, kVariableKey));
        searchee.Add(EntryString(variable, kDefaultKey));
    }
    for (const QVariant& button : mButtons)
        searchee.Add(EntryString(button, kButtonKey));
}

QStringList APromptForUserInput::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("ask"),     QStringLiteral("dialog"), QStringLiteral("window"),
            QStringLiteral("choose"),  QStringLiteral("select"), QStringLiteral("input"),
            QStringLiteral("InputBox")};
}

float APromptForUserInput::DoAction()
{
    SetResultButton(QString());
    float titleEstimate = 0;
    float promptEstimate = 0;
    HPromptForUserInputContents contents;
    contents.title = TokenText::GetResult(mTitle, {.timeSaved = &titleEstimate});
    contents.prompt = TokenText::GetResult(mPrompt, {.timeSaved = &promptEstimate});
    contents.variables = mVariables;
    contents.buttons = mButtons;
    contents.nextEngineWindow = HExecuteActionListManager::ExecutingNextEngineWindow();
    HExecuteActionListManager::ClearExecutingNextEngineWindow();
    auto prompt = HEngineWindows::Get().NewPromptForUserInput(contents);
    if (!prompt)
    {
        // Nothing to wait for: IsActionCompleted answers at once with no button pressed.
        RecordFailure(prompt.error());
        return titleEstimate + promptEstimate + 5;
    }
    mPromptWindow = prompt->get();
    const int64_t windowNumber = mPromptWindow->WindowNumber();
    mController.Set(std::move(*prompt));
    HExecuteActionListManager::SetExecutingLastWindowID(windowNumber);
    return titleEstimate + promptEstimate + 5;
}

HPromptForUserInputController* APromptForUserInput::Prompt() const
{
    return mController.IsEmpty() ? nullptr : mPromptWindow;
}

bool APromptForUserInput::IsActionCompleted()
{
    HPromptForUserInputController* prompt = Prompt();
    if (prompt && !prompt->IsComplete())
        return false;
    SetResultButton(prompt ? prompt->ResultButton() : QString());
    if (prompt && prompt->Cancel())
        HExecuteActionListManager::CancelThisExecutionGroup(
            GetActionUID(), qvr::localized(QStringLiteral("UserCanceledAction")));
    mController.Destroy();
    mPromptWindow = nullptr;
    return true;
}

void APromptForUserInput::ActionAborted()
{
    mController.Destroy();
    mPromptWindow = nullptr;
}
