#include "Actions/MacroControl/ATriggerByName.h"

#include "Actions/Executor/HEngineWindows.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kInitialSearchKey = QStringLiteral("InitialSearch");
const QString kMacrosKey = QStringLiteral("Macros");
const QString kAllowedKey = QStringLiteral("Allowed");
} // namespace

QV_DEFINE_ACTION_MAKER(ATriggerByName)
{
    Q_UNUSED(kind);
    return std::make_unique<ATriggerByName>();
}

ATriggerByName::ATriggerByName(const ATriggerByName& other)
    : HBaseAction(other), mInitialSearch(other.mInitialSearch), mMacrosAllowed(other.mMacrosAllowed),
      mWindow(other.mWindow)
{
}

void ATriggerByName::SaveToDictionary(QVariantMap& dictionary) const
{
    if (!mInitialSearch.isEmpty())
        dictionary.insert(kInitialSearchKey, mInitialSearch);
    mMacrosAllowed.SaveToDictionary(dictionary, kMacrosKey, kAllowedKey);
}

void ATriggerByName::InitializeFromDictionary(const QVariantMap& dictionary)
{
    mInitialSearch = PlistString(dictionary.value(kInitialSearchKey)).value_or(QStringLiteral(""));
    mMacrosAllowed.LoadFromDictionary(dictionary, kMacrosKey, kAllowedKey);
}

std::unique_ptr<HBaseAction> ATriggerByName::Clone() const
{
    return std::make_unique<ATriggerByName>(*this);
}

void ATriggerByName::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mMacrosAllowed.AddMatchStrings(searchee);
}

float ATriggerByName::DoAction()
{
    float timeSaved = 5;
    float expansion = 0;
    const QString search = TokenText::GetResult(mInitialSearch, &expansion, kNormal, kNo);
    timeSaved += expansion;
    auto window = HEngineWindows::Get().NewTriggerByNameWindow(mMacrosAllowed, search);
    if (!window)
    {
        RecordFailure(window.error());
        return timeSaved;
    }
    mWindow.Set(std::move(*window));
    return timeSaved;
}

bool ATriggerByName::IsActionCompleted()
{
    return mWindow.ReleaseIfComplete();
}

void ATriggerByName::ActionAborted()
{
    mWindow.Destroy();
}
