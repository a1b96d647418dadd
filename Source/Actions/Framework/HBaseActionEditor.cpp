// The operations of actions that only the editor uses: the registry that keeps every action's
// number unique across the macro file while the user copies and pastes, the scripting
// interface's provisional numbers, search, and the text and clipboard forms of an action.
#include "Actions/Framework/HBaseAction.h"

#include <map>

#include "Actions/Framework/HActionList.h"
#include "Macros/MMacroDomain.h"
#include "Platform/Pasteboard.h"
#include "Platform/Platform.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
// Number -> the actions holding it. A number is held by two actions only between a copy and
// the paste that makes it unique. Main thread only, like all editing.
std::multimap<int64_t, HBaseAction*>& Registry()
{
    static auto* registry = new std::multimap<int64_t, HBaseAction*>;
    return *registry;
}

// Provisional number handed out by the scripting interface -> the real number.
std::map<int64_t, int64_t>& ScriptingMap()
{
    static auto* map = new std::map<int64_t, int64_t>;
    return *map;
}

bool Unregister(int64_t identity, const HBaseAction* action)
{
    auto& registry = Registry();
    const auto [first, last] = registry.equal_range(identity);
    for (auto it = first; it != last; ++it)
        if (it->second == action)
        {
            registry.erase(it);
            return true;
        }
    return false;
}

// The number only; containers walk their nested actions themselves.
void MakeOwnActionUIDUnique(HBaseAction& action)
{
    if (action.GetActionUID() != 0 && HBaseAction::ActionUIDHolderCount(action.GetActionUID()) >= 2)
        action.UnuseActionUID();
    action.UpdateActionUID();
}
} // namespace

void HBaseAction::UseActionUID(int64_t identity)
{
    if (!Platform::IsEditorBuild())
    {
        mActionUID = identity;
        return;
    }
    if (mActionUID != 0)
        UnuseActionUID();
    mActionUID = identity;
    if (identity == 0)
        return;
    // A number an action holds is nobody's provisional stand-in any more (the numbering starts
    // again after a reload, so an old mapping could otherwise send the script elsewhere).
    ScriptingMap().erase(identity);
    Registry().emplace(identity, this);
    sActionUIDRegistryInUse = true;
    MMacroDomain::ActionUIDUsed(identity);
}

void HBaseAction::UnuseActionUID()
{
    if (sActionUIDRegistryInUse && !Unregister(mActionUID, this) && Platform::IsEditorBuild())
        QVAssertFailedValue("gActionUIDtoActionMap has ( mActionUID, this )", mActionUID);
    mActionUID = 0;
}

void HBaseAction::UpdateActionUID()
{
    if (mActionUID != 0)
        return;
    if (const int64_t identity = MMacroDomain::ActionNeedsActionUID(); identity != 0)
        UseActionUID(identity);
}

int64_t HBaseAction::HighestUsedActionUID()
{
    const auto& registry = Registry();
    return registry.empty() ? 0 : registry.rbegin()->first;
}

size_t HBaseAction::ActionUIDHolderCount(int64_t number)
{
    return Registry().count(number);
}

void HBaseAction::ReuseAppleScriptActionUID(int64_t provisional)
{
    if (provisional == 0 || mActionUID == 0)
    {
        QVAssertFailed("asActionUID && mActionUID");
        return;
    }
    ScriptingMap()[provisional] = mActionUID;
}

int64_t HBaseAction::GetReuseActionUID(int64_t number)
{
    if (number == 0)
        return 0;
    const auto& map = ScriptingMap();
    const auto it = map.find(number);
    return it == map.end() ? number : it->second;
}

HBaseAction* HBaseAction::GetActionForActionUID(int64_t number)
{
    if (number == 0)
        return nullptr;
    number = GetReuseActionUID(number);
    const auto& registry = Registry();
    const auto [first, last] = registry.equal_range(number);
    if (first == last)
        return nullptr;
    if (std::next(first) == last)
        return first->second;
    // A copy not yet made unique shares the number: the one in the macros is meant.
    return MMacroDomain::SearchForActionByUID(number);
}

std::optional<QStringList> HBaseAction::ActionCouldBeRegExStrings() const
{
    return std::nullopt;
}

bool HBaseAction::IsEmptyOfActions() const
{
    bool empty = true;
    DoForEverySubAction([&](HBaseAction&) { empty = false; });
    return empty;
}

void HBaseAction::EnsureUniqueActionUID()
{
    MakeOwnActionUIDUnique(*this);
    DoForEverySubAction(MakeOwnActionUIDUnique);
}

void HBaseAction::UpdateToDefaultValues(bool)
{
    UpdateActionUID();
}

void HBaseAction::UpdateForPasteOrAdd()
{
    EnsureUniqueActionUID();
}

bool HBaseAction::ContainsNestedAction(const HBaseAction* action) const
{
    bool contains = false;
    DoForEverySubAction([&](HBaseAction& nested) { contains = contains || &nested == action; });
    return contains;
}

void HBaseAction::SetEditorUID(const QString&) {}

const QString& HBaseAction::ActionArrayPasteboardType()
{
    static const QString type = QStringLiteral("com.tollmere.quavrel.actionarray");
    return type;
}

void HBaseAction::PlaceInClipboard() const
{
    const QVResult<QByteArray> actions = PlistToData(QVariantList{CopyToPropertyList(true)});
    if (!actions)
    {
        QVLog("always", "PlaceInClipboard could not encode the action: %@", actions.error());
        return;
    }
    Platform::PasteboardContents contents;
    contents.push_back({Platform::Utf8TextMimeType(), GetActionDescriptionString().toUtf8()});
    contents.push_back({Platform::MimeTypeForFlavour(ActionArrayPasteboardType()), actions.value()});
    if (const QVResult<void> written = Platform::XPasteboard::Current().Write(std::move(contents)); !written)
        QVLog("always", "PlaceInClipboard could not write the clipboard: %@", written.error());
}

QString HBaseAction::GetActionXML() const
{
    const QVResult<QByteArray> xml = PlistToData(CopyToPropertyList(false), PlistFormat::XML);
    return xml ? QString::fromUtf8(xml.value()) : QString();
}

std::unique_ptr<HBaseAction> HBaseAction::CreateActionFromXML(const QString& xml)
{
    if (xml.size() > kMaximumXMLLength)
        return nullptr;
    const QVResult<QVariant> parsed = PlistFromData(xml.toUtf8());
    if (!parsed || !PlistIsDictionary(parsed.value()))
        return nullptr;
    try
    {
        return CreateFromPropertyList(parsed.value());
    }
    catch (...)
    {
        return nullptr;
    }
}

bool HBaseAction::MatchesTextSearch(const StringSearcher& searcher) const
{
    if (searcher.Useless())
        return true;
    StringSearchee searchee;
    AddMatchStrings(searchee);
    AddMatchStringsForSubActions(searchee);
    return searcher.Matches(searchee);
}

bool HBaseAction::MatchesTextSearchJustContainer(bool matched, const StringSearcher& searcher) const
{
    if (!matched)
        return false;
    if (!HasSubActions())
        return true;
    StringSearchee searchee;
    AddMatchStrings(searchee);
    return searcher.Matches(searchee);
}
