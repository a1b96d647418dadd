#include "Actions/Text/ASearchRegEx.h"

#include <mutex>

#include <QHash>

#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kSearchRegExActionKey = QStringLiteral("Action");
const QString kSearchRegExSearchKey = QStringLiteral("Search");
const QString kCapturesKey = QStringLiteral("Captures");

// Expanded pattern -> slot count. Loading fits every action's list, and a macro file holds the
// same few patterns many times, so each is compiled once; the bound keeps patterns made from
// changing tokens from piling up.
struct CaptureCounts
{
    std::mutex lock;
    QHash<QString, int> counts;
};

CaptureCounts gRequiredCaptureCounts;

QVRegexOptions OptionsFor(SearchVariableActionType type)
{
    return type == kSearchVariableIgnoreCaseRegEx ? kQVRegexCaseInsensitive : kQVRegexNoOptions;
}

// A pattern's text tokens are expanded before it is compiled; most patterns hold none.
QString ExpandedPattern(const QString& pattern, float* credit)
{
    if (!pattern.contains(u'%'))
    {
        if (credit)
            *credit = 0;
        return pattern;
    }
    return TokenText::GetResult(pattern, {.mode = kTextTokensOnly, .timeSaved = credit});
}

QStringList FixArraySize(const QStringList& list, int count)
{
    if (!list.isEmpty() && (count == 0 || list.size() == count))
        return list;
    QStringList fitted = list.isEmpty() ? QStringList{QString("")} : list;
    if (count != 0)
    {
        while (fitted.size() < count)
            fitted.append(QString(""));
        fitted = fitted.mid(0, count);
    }
    return fitted;
}

} // namespace

QV_DEFINE_ACTION_MAKER(ASearchRegEx)
{
    Q_UNUSED(kind);
    return std::make_unique<ASearchRegEx>();
}

ASearchRegEx::ASearchRegEx()
{
    TakeFieldDefaults();
}

void ASearchRegEx::SaveCaptures(QVariantMap& dictionary, const QStringList& captures)
{
    QVariantList list;
    list.reserve(captures.size());
    for (const QString& name : captures)
        list.append(name);
    dictionary.insert(kCapturesKey, list);
}

void ASearchRegEx::LoadCaptures(const QVariantMap& dictionary, QStringList& captures)
{
    const std::optional<QVariantList> list = PlistArray(dictionary.value(kCapturesKey));
    if (!list)
        return;
    captures.clear();
    for (const QVariant& entry : *list)
        captures.append(PlistString(entry).value_or(QString("")));
}

const PlistFields<ASearchRegEx>& ASearchRegEx::Fields()
{
    static const PlistFields<ASearchRegEx> fields{
        PlistKey<&ASearchRegEx::mSearchType>(kSearchRegExActionKey, kSearchVariableActionTypes, PlistWrite::Always),
        PlistKey<&ASearchRegEx::mSearch>(kSearchRegExSearchKey, QString(), PlistWrite::Always),
    };
    return fields;
}

void ASearchRegEx::SaveOtherKeys(QVariantMap& dictionary) const
{
    mSource.SaveToDictionary(dictionary, false);
    SaveCaptures(dictionary, mCaptures);
}

void ASearchRegEx::LoadOtherKeys(const QVariantMap& dictionary)
{
    mSource.InitializeFromDictionary(dictionary, false);
    LoadCaptures(dictionary, mCaptures);
    SetRequiredCaptures();
}

void ASearchRegEx::CopyOtherMembers(const ASearchRegEx& from)
{
    mSource = from.mSource;
    mCaptures = from.mCaptures;
}

int ASearchRegEx::RequiredCaptureCount() const
{
    const QString pattern = ExpandedPattern(mSearch, nullptr);
    CaptureCounts& cache = gRequiredCaptureCounts;
    {
        std::lock_guard<std::mutex> hold(cache.lock);
        if (const auto found = cache.counts.constFind(pattern); found != cache.counts.constEnd())
            return *found;
    }
    // Compiled outside the lock: another thread may compile the same pattern meanwhile, and
    // both store the same count.
    const QVRegularExpressionPtr expression =
        NSStringRegularExpressions::RegularExpressionWithPattern(pattern, kQVRegexNoOptions);
    const int count = expression ? expression->captureCount() + 1 : 0;
    std::lock_guard<std::mutex> hold(cache.lock);
    if (size_t(cache.counts.size()) > kMaxCachedCaptureCounts)
        cache.counts.clear();
    cache.counts.insert(pattern, count);
    return count;
}

size_t ASearchRegEx::CachedCaptureCountsForTesting()
{
    CaptureCounts& cache = gRequiredCaptureCounts;
    std::lock_guard<std::mutex> hold(cache.lock);
    return size_t(cache.counts.size());
}

void ASearchRegEx::SetRequiredCaptures()
{
    const int count = RequiredCaptureCount();
    mCaptures = FixArraySize(mCaptures, count);
    QVAssertMessage(!mCaptures.isEmpty() && (count == 0 || mCaptures.size() == count),
                    "mCaptures.count > 0 && (count == 0 || mCaptures.count == count)");
}

void ASearchRegEx::SetSearch(const QString& pattern)
{
    mSearch = pattern;
    SetRequiredCaptures();
}

void ASearchRegEx::SetCaptures(const QStringList& names)
{
    const int count = RequiredCaptureCount();
    QVAssertMessage(count == 0 || names.size() == count, "count == 0 || captures.count == count");
    mCaptures = names;
    SetRequiredCaptures();
}

QStringList ASearchRegEx::GetCaptures() const
{
    return FixArraySize(mCaptures, RequiredCaptureCount());
}

std::optional<QStringList> ASearchRegEx::PrivateGetCurrentResults(float* credit, bool compileCheck,
                                                                  bool preview) const
{
    const QString pattern = ExpandedPattern(mSearch, credit);
    const QVRegexOptions options = OptionsFor(mSearchType);
    if (compileCheck && !NSStringRegularExpressions::RegularExpressionWithPattern(pattern, kQVRegexNoOptions))
        return std::nullopt;
    // A clipboard without text is searched as its placeholder text.
    const QString text = preview ? mSource.SafeGetSourceResult(true).alwaysText : mSource.GetSourceResult(true).alwaysText;
    if (pattern.isEmpty())
        return std::nullopt;
    return qvr::captureComponentsMatchedByRegex(text, pattern, options);
}

float ASearchRegEx::DoAction()
{
    float credit = 0;
    const std::optional<QStringList> results = PrivateGetCurrentResults(&credit, false);
    if (!results || results->isEmpty())
    {
        ThisActionFailed(QVFormat("Search Regular Expression failed to match %@", mSearch));
        return credit;
    }
    const VariableInstanceInformation scope = VariableInstanceInformation::FromCurrent();
    bool setAny = false;
    for (qsizetype slot = 0; slot < mCaptures.size(); ++slot)
    {
        // Names are taken as typed: a name that would need expanding is no variable name.
        const QString& name = mCaptures[slot];
        if (name.isEmpty() || !QVVariables::ValidVariable(name))
            continue;
        const QString value = slot < results->size() ? results->at(slot) : QString("");
        if (QVVariables::Set(scope, name, value, QVVariables::kFromEngineAction))
            setAny = true;
    }
    if (setAny)
        credit += 5;
    return credit;
}

QString ASearchRegEx::InternalGetActionDescriptionString() const
{
    const QString key = mSearchType == kSearchVariableCaseSensitiveRegEx
                            ? QStringLiteral("SearchRegEx::kCaseSensitiveRegEx")
                            : QStringLiteral("SearchRegEx::kIgnoreCaseRegEx");
    return QVFormat(qvr::localized(key), mSource.GetActionDescriptionString().value_or(QString()));
}

XIcon ASearchRegEx::GetActionXIcon() const
{
    return mSource.GetXIcon();
}

void ASearchRegEx::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mSource.AddMatchStrings(searchee);
    searchee.Add(mSearch);
    for (const QString& name : mCaptures)
        searchee.Add(name);
}

void ASearchRegEx::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mSource.UpdateClipboardReference(forNewAction);
}
