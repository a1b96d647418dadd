#include "Actions/Clipboard/APasteByName.h"

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kPromptUIDKey = QStringLiteral("PromptUID");
constexpr float kPasteByNameCredit = 5;
} // namespace

QV_DEFINE_ACTION_MAKER(APasteByName)
{
    Q_UNUSED(kind);
    return std::make_unique<APasteByName>();
}

APasteByName::APasteByName() : mPromptUID(QVUUIDString())
{
    TakeFieldDefaults();
}

APasteByName::~APasteByName()
{
    if (mWindow)
        mWindow->ActionDestroyed();
}

const PlistFields<APasteByName>& APasteByName::Fields()
{
    static const PlistFields<APasteByName> fields{
        PlistKey<&APasteByName::mInitialSearch>(QStringLiteral("InitialSearch"), QString(), PlistWrite::IfNotEmpty),
        PlistKey<&APasteByName::mWindowWidth>(QStringLiteral("WindowWidth"), ByNameWidth::kTypes),
        PlistKey<&APasteByName::mAllowMultiple>(QStringLiteral("AllowMultiple"), false).ForNew(true),
        PlistKey<&APasteByName::mSort>(QStringLiteral("Sort"), true),
    };
    return fields;
}

void APasteByName::CopyOtherMembers(const APasteByName& from)
{
    mPromptUID = from.mPromptUID;
}

void APasteByName::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kPromptUIDKey, mPromptUID);
}

void APasteByName::LoadOtherKeys(const QVariantMap& dictionary)
{
    // A stored action without a UID keeps the one it was made with.
    if (const auto uid = PlistString(dictionary.value(kPromptUIDKey)))
        mPromptUID = *uid;
    else
        QVAssertText(false, "newUID");
}

void APasteByName::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mInitialSearch);
}

QStringList APasteByName::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("ask"), QStringLiteral("choose"), QStringLiteral("select")};
}

float APasteByName::DoAction()
{
    const QString search = TokenText::GetResult(mInitialSearch);
    auto window =
        HEngineWindows::Get().NewPasteByNameWindow(search, mWindowWidth, mSort, mAllowMultiple, mPromptUID);
    if (!window)
        ThisActionFailed(window.error());
    else
        mWindow = std::move(*window);
    return kPasteByNameCredit;
}

bool APasteByName::IsActionCompleted()
{
    if (!mWindow)
        return true;
    if (!mWindow->IsComplete())
        return false;
    if (mWindow->Good())
        HExecuteActionListManager::SetExecutingPasteByNameText(mWindow->AnswerText());
    else
        ThisActionFailed(QStringLiteral("Paste By Name was cancelled"));
    mWindow.reset();
    return true;
}

void APasteByName::ActionAborted()
{
    if (mWindow)
        mWindow->ActionDestroyed();
    mWindow.reset();
}

void APasteByName::UpdateForPasteOrAdd()
{
    HBaseAction::UpdateForPasteOrAdd();
    RenewPromptUID();
}

void APasteByName::RenewPromptUID()
{
    mPromptUID = QVUUIDString();
}
