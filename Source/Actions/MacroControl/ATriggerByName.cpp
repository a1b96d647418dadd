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

const PlistFields<ATriggerByName>& ATriggerByName::Fields()
{
    static const PlistFields<ATriggerByName> fields{
        PlistKey<&ATriggerByName::mInitialSearch>(kInitialSearchKey, QStringLiteral(""),
                                                  PlistWrite::IfNotEmpty),
    };
    return fields;
}

void ATriggerByName::SaveOtherKeys(QVariantMap& dictionary) const
{
    mMacrosAllowed.SaveToDictionary(dictionary, kMacrosKey, kAllowedKey);
}

void ATriggerByName::LoadOtherKeys(const QVariantMap& dictionary)
{
    mMacrosAllowed.LoadFromDictionary(dictionary, kMacrosKey, kAllowedKey);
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
    const QString search = TokenText::GetResult(mInitialSearch, {.timeSaved = &expansion});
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
