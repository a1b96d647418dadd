#include "Macros/MMacroSmartGroup.h"

#include <algorithm>

#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kName = QStringLiteral("Name");
const QString kSearchStrings = QStringLiteral("SearchStrings");

QString UntitledName()
{
    return qvr::localized(QStringLiteral("qvUntitledMacroSmartGroup"));
}

} // namespace

MMacroSmartGroup::MMacroSmartGroup(const QVariant& propertyList)
{
    LoadFromPropertyList(propertyList);
}

MMacroSmartGroup::~MMacroSmartGroup() = default;

void MMacroSmartGroup::LoadFromPropertyList(const QVariant& entry)
{
    std::optional<QVariantMap> dictionary = PlistDictionary(entry);
    if (!dictionary)
        QVThrow(QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
    mName.reset();
    if (auto name = PlistString(dictionary->value(kName)))
        SetName(*name);
    MMacroSerializedObject::LoadFromPropertyList(entry);
    std::optional<QVariantList> strings = PlistArray(dictionary->value(kSearchStrings));
    if (!strings)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"SearchStrings\"), strings )"));
    // Taken unchanged; an element that is not a string cannot be a search and yields no terms.
    mSearchStrings.clear();
    for (const QVariant& element : *strings)
        mSearchStrings.append(PlistString(element).value_or(QString()));
    if (mName && *mName == QLatin1String("All Macros"))
        mSearchStrings = QStringList{QStringLiteral("all:")};
}

QVariantMap MMacroSmartGroup::CopyToPropertyList() const
{
    QVariantMap dictionary = MMacroSerializedObject::CopyToPropertyList();
    if (mName && !mName->isEmpty())
        dictionary.insert(kName, *mName);
    dictionary.insert(kSearchStrings, mSearchStrings);
    return dictionary;
}

QString MMacroSmartGroup::SerializedObjectKindName() const
{
    return qvr::localized(QStringLiteral("SOKSmartGroup"));
}

QString MMacroSmartGroup::GetName() const
{
    return mName && !mName->isEmpty() ? *mName : UntitledName();
}

void MMacroSmartGroup::SetName(const QString& name)
{
    const QString shown = GetName();
    mName.reset();
    if (name.isEmpty() || name == shown || name == UntitledName())
        return;
    mName = name;
}

QString MMacroSmartGroup::GetUnambiguousName() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvMacroSmartGroupUnambiguousName")), GetName());
}

XIcon MMacroSmartGroup::GetXIcon() const
{
    return HasCustomIcon() ? GetCustomIcon() : XIcon(QVIconRegistry::kSmartFolder);
}

void MMacroSmartGroup::Edit()
{
    MMacro::AsyncEdit(GetUID(), 0);
}

void MMacroSmartGroup::AddMatchStrings(StringSearchee& searchee) const
{
    searchee.AddGroup(GetName());
    for (const QString& string : mSearchStrings)
        searchee.AddGroup(string);
}

void MMacroSmartGroup::GetStringSearchers(std::vector<StringSearcher>& searchers) const
{
    searchers.reserve(searchers.size() + size_t(mSearchStrings.size()));
    for (const QString& string : mSearchStrings)
        searchers.emplace_back(string);
}

bool MMacroSmartGroup::MatchesAll(const std::vector<StringSearcher>& searchers)
{
    return std::any_of(searchers.begin(), searchers.end(),
                       [](const StringSearcher& searcher) { return !searcher.Useless() && searcher.MatchesAll(); });
}

bool MMacroSmartGroup::MatchesMacro(std::vector<StringSearcher>& searchers, const MMacro* macro)
{
    for (StringSearcher& searcher : searchers)
        if (!searcher.Useless() && macro->MatchesTextSearch(searcher))
            return true;
    return false;
}

void MMacroSmartGroup::DoForEveryMacro(const std::function<void(MMacro*)>& block) const
{
    std::vector<StringSearcher> searchers;
    GetStringSearchers(searchers);
    const bool all = MatchesAll(searchers);
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
        if (all || MatchesMacro(searchers, macro))
            block(macro);
    });
}

void MMacroSmartGroup::GetEveryMacro(std::vector<MMacro*>& macros, double& validity) const
{
    std::vector<StringSearcher> searchers;
    GetStringSearchers(searchers);
    const bool all = MatchesAll(searchers);
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
        if (all || MatchesMacro(searchers, macro))
            macros.push_back(macro);
    });
    for (const StringSearcher& searcher : searchers)
        validity = std::min(validity, searcher.NextChange());
}

double MMacroSmartGroup::GetModificationTime() const
{
    double latest = 0;
    DoForEveryMacro([&](MMacro* macro) {
        if (!macro->GetExcludeFromModificationTime())
            latest = std::max(latest, macro->GetModificationTime());
    });
    return latest;
}

// ---- The editor's operations

std::unique_ptr<MMacroSmartGroup> MMacroSmartGroup::Clone(CloneFor what) const
{
    auto clone = std::make_unique<MMacroSmartGroup>(QVariantMap{{kSearchStrings, QVariantList()}});
    CloneToSerializeObject(what, *clone);
    clone->mName = mName;
    clone->mSearchStrings = mSearchStrings;
    return clone;
}

bool MMacroSmartGroup::IsTimeSensitive() const
{
    for (const QString& search : mSearchStrings)
        if (StringSearcher(search).IsTimeSensitive())
            return true;
    return false;
}

bool MMacroSmartGroup::IsAllMacrosName(const QString& name)
{
    return name == QLatin1String("All Macros");
}

bool MMacroSmartGroup::IsAllMacros() const
{
    return IsAllMacrosName(GetName()) && mSearchStrings.size() == 1 && mSearchStrings.front() == QLatin1String("all:");
}

QString MMacroSmartGroup::GetXML() const
{
    const QVResult<QByteArray> xml = PlistToData(CopyToPropertyList(), PlistFormat::XML);
    return xml ? QString::fromUtf8(*xml) : QString();
}

int MMacroSmartGroup::CompareAlphabeticallyEntries(const MMacroSerializedObject* lhs,
                                                   const MMacroSerializedObject* rhs, void* context)
{
    const auto rank = [](const MMacroSerializedObject* entry) {
        return entry->GetAsMacroSmartGroup() ? 0 : (entry->GetAsMacroGroup() ? 1 : 2);
    };
    const int left = rank(lhs);
    const int right = rank(rhs);
    if (left != right)
        return left < right ? -1 : 1;
    return CompareAlphabetically(lhs, rhs, context);
}
