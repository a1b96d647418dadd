#include "Actions/Prompts/APromptWithList.h"

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kPromptWithListUIDKey = QStringLiteral("PromptUID");
} // namespace

QV_DEFINE_ACTION_MAKER(APromptWithList)
{
    Q_UNUSED(kind);
    return std::make_unique<APromptWithList>();
}

APromptWithList::APromptWithList() : mPromptUID(QVUUIDString())
{
    TakeFieldDefaults();
}

APromptWithList::~APromptWithList()
{
    DropWindow();
}

const PlistFields<APromptWithList>& APromptWithList::Fields()
{
    static const PlistFields<APromptWithList> fields{
        PlistKey<&APromptWithList::mWindowTitle>(QStringLiteral("WindowTitle"), QStringLiteral(""),
                                                 PlistWrite::IfNotEmpty),
        PlistKey<&APromptWithList::mInitialSearch>(QStringLiteral("InitialSearch"), QStringLiteral(""),
                                                   PlistWrite::IfNotEmpty),
        PlistKey<&APromptWithList::mWidth>(QStringLiteral("WindowWidth"), ByNameWidth::kTypes),
        PlistKey<&APromptWithList::mAllowMultiple>(QStringLiteral("AllowMultiple"), false),
        PlistKey<&APromptWithList::mSort>(QStringLiteral("Sort"), true),
        PlistKey<&APromptWithList::mAlwaysShowAllEntries>(QStringLiteral("AlwaysShowAllEntries"), false),
        PlistKey<&APromptWithList::mTrimLines>(QStringLiteral("TrimLines"), true),
    };
    return fields;
}

void APromptWithList::LoadOtherKeys(const QVariantMap& dictionary)
{
    mSource.InitializeFromDictionary(dictionary, false);
    mDestination.InitializeFromDictionary(dictionary, false);
    const QVariant uid = dictionary.value(kPromptWithListUIDKey);
    if (uid.typeId() == QMetaType::QString)
        mPromptUID = uid.toString();
    else
        QVAssertFailed("newUID");
}

void APromptWithList::SaveOtherKeys(QVariantMap& dictionary) const
{
    mSource.SaveToDictionary(dictionary, false);
    mDestination.SaveToDictionary(dictionary, false);
    dictionary.insert(kPromptWithListUIDKey, mPromptUID);
}

QString APromptWithList::InternalGetActionDescriptionString() const
{
    const QString source = mSource.GetActionDescriptionString().value_or(QString());
    if (!mWindowTitle.isEmpty())
        return QVFormat(qvr::localized(QStringLiteral("qvPromptWithListActionName")), mWindowTitle, source);
    return QVFormat(qvr::localized(QStringLiteral("qvPromptWithListNoTitleActionName")), source);
}

void APromptWithList::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mSource.AddMatchStrings(searchee);
    mDestination.AddMatchStrings(searchee);
    searchee.Add(mWindowTitle);
    searchee.Add(mInitialSearch);
}

QStringList APromptWithList::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("ask"), QStringLiteral("choose"), QStringLiteral("select"), QStringLiteral("input")};
}

void APromptWithList::DropWindow()
{
    if (mWindow)
        mWindow->ActionDestroyed();
    mWindow.reset();
}

float APromptWithList::DoAction()
{
    DropWindow();
    const ActionTextResult source = mSource.GetSourceResult(mDestination.WantsPlainText(mSource.GetSourceType()));
    // A clipboard with nothing on it, or nothing textual, is an empty list rather than a
    // source that could not be read.
    const ActionTextSourceType kind = mSource.GetSourceType();
    const bool clipboard = kind == ActionTextSourceType::kClipboard || kind == ActionTextSourceType::kNamedClipboard ||
                           kind == ActionTextSourceType::kTriggerClipboard;
    if (!source.text && clipboard)
    {
        ThisActionFailed(QStringLiteral("Prompt With List failed with no result"));
        return 5;
    }
    if (!source.text)
    {
        ThisActionFailed(QStringLiteral("Prompt With List failed to get source"));
        return 5;
    }
    if (source.text->isEmpty())
    {
        ThisActionFailed(QStringLiteral("Prompt With List failed with no result"));
        return 5;
    }
    HPromptWithListContents contents;
    contents.list = *source.text;
    contents.title = TokenText::GetResult(mWindowTitle);
    contents.initialSearch = TokenText::GetResult(mInitialSearch);
    contents.width = mWidth;
    contents.sort = mSort;
    contents.allowMultiple = mAllowMultiple;
    contents.alwaysShowAllEntries = mAlwaysShowAllEntries;
    contents.trimLines = mTrimLines;
    contents.promptUID = mPromptUID;
    auto window = HEngineWindows::Get().NewPromptWithListWindow(contents);
    if (!window)
    {
        ThisActionFailed(window.error());
        return 5;
    }
    mWindow = std::move(*window);
    return 5;
}

bool APromptWithList::IsActionCompleted()
{
    if (!mWindow)
        return true;
    if (!mWindow->IsComplete())
        return false;
    const std::optional<QString> answer = mWindow->Answer();
    const QString typed = mWindow->AnswerText();
    const uint32_t modifiers = mWindow->AnswerModifiers();
    mWindow.reset();
    if (!answer)
    {
        ThisActionFailed(QStringLiteral("Prompt With List returned without an answer"));
        return true;
    }
    HExecuteActionListManager::SetExecutingPromptWithListText(typed);
    HExecuteActionListManager::SetExecutingPromptWithListModifiers(SystemDefinedKeys::GetModifierText(modifiers));
    const QVResult<void> set = mDestination.SetFromString(mSource, *answer);
    if (!set)
        ThisActionFailed(QVFormat("Prompt With List action failed to set result with error %@", set.error()));
    return true;
}

void APromptWithList::ActionAborted()
{
    if (mWindow)
        mWindow->Abandon();
    mWindow.reset();
}

void APromptWithList::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mSource.UpdateClipboardReference(true);
    mDestination.UpdateClipboardReference(true);
    Q_UNUSED(forNewAction);
}

void APromptWithList::UpdateForPasteOrAdd()
{
    HBaseAction::UpdateForPasteOrAdd();
    mPromptUID = QVUUIDString();
}
