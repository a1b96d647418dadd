#include "Actions/EngineControl/ASearch.h"

#include "Actions/Executor/HEngineWindows.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kTitleKey = QStringLiteral("Title");
const QString kURLKey = QStringLiteral("URL");
const QString kDefaultKey = QStringLiteral("Default");

QString DefaultTitle()
{
    return qvr::localized(QStringLiteral("DefaultSearchTitle"));
}

QString DefaultURL()
{
    return qvr::localized(QStringLiteral("DefaultSearchURL"));
}
} // namespace

QV_DEFINE_ACTION_MAKER(ASearch)
{
    Q_UNUSED(kind);
    return std::make_unique<ASearch>();
}

ASearch::ASearch()
{
    TakeFieldDefaults();
}

const PlistFields<ASearch>& ASearch::Fields()
{
    static const PlistFields<ASearch> fields{
        PlistKey<&ASearch::mTitle>(kTitleKey, DefaultTitle(), PlistWrite::Always),
        PlistKey<&ASearch::mURL>(kURLKey, DefaultURL(), PlistWrite::Always),
        PlistKey<&ASearch::mDefault>(kDefaultKey, QStringLiteral(""), PlistWrite::Always),
    };
    return fields;
}

void ASearch::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mTitle);
    searchee.Add(mURL);
    searchee.Add(mDefault);
}

QStringList ASearch::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("regular"), QStringLiteral("expression")};
}

float ASearch::DoAction()
{
    float timeSaved = 20;
    float expansion = 0;
    const QString title = TokenText::GetResult(mTitle);
    const QString defaultSearch = TokenText::GetResult(mDefault, {.timeSaved = &expansion});
    timeSaved += expansion;
    auto window = HEngineWindows::Get().NewSearchWindow(title, mURL, defaultSearch);
    if (!window)
        RecordFailure(window.error());
    else
        mWindow.Set(std::move(*window));
    return timeSaved;
}

bool ASearch::IsActionCompleted()
{
    return mWindow.ReleaseIfComplete();
}

void ASearch::ActionAborted()
{
    mWindow.Destroy();
}
