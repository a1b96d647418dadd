// The operations of actions that only the editor uses: the registry that keeps every action's
// number unique across the macro file while the user copies and pastes, the scripting
// interface's provisional numbers, search, and the text and clipboard forms of an action.
#include "Actions/Framework/HBaseAction.h"

#include <algorithm>
#include <map>
#include <unordered_map>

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
// Number -> the actions holding it. A number is held by two actions only between a copy and the
// paste that makes it unique, so the first holder of each number sits in a hash map and the rare
// others beside it: a paste asks for the holders of every action it brings in, and a file holds a
// hundred thousand actions and more, which a tree makes a chain of cache misses to descend. Main
// thread only, like all editing.
class ActionNumberRegistry
{
public:
    void Register(int64_t identity, HBaseAction* action)
    {
        const auto [first, added] = mFirst.try_emplace(identity, action);
        if (!added)
            mOthers.emplace(identity, action);
    }

    bool Unregister(int64_t identity, const HBaseAction* action)
    {
        const auto first = mFirst.find(identity);
        if (first == mFirst.end())
            return false;
        const auto [begin, end] = mOthers.equal_range(identity);
        if (first->second == action)
        {
            // Another holder takes its place.
            if (begin != end)
            {
                first->second = begin->second;
                mOthers.erase(begin);
            }
            else
                mFirst.erase(first);
            return true;
        }
        for (auto other = begin; other != end; ++other)
            if (other->second == action)
            {
                mOthers.erase(other);
                return true;
            }
        return false;
    }

    size_t Count(int64_t identity) const
    {
        if (!mFirst.count(identity))
            return 0;
        return 1 + (mOthers.empty() ? 0 : mOthers.count(identity));
    }

    // The only holder; null for none and for a shared number.
    HBaseAction* OnlyHolder(int64_t identity) const
    {
        const auto first = mFirst.find(identity);
        if (first == mFirst.end() || (!mOthers.empty() && mOthers.count(identity)))
            return nullptr;
        return first->second;
    }

    // One walk: the macro domain asks only for a starting point.
    int64_t Highest() const
    {
        int64_t highest = 0;
        bool any = false;
        for (const auto& [identity, action] : mFirst)
        {
            highest = any ? std::max(highest, identity) : identity;
            any = true;
        }
        return highest;
    }

private:
    std::unordered_map<int64_t, HBaseAction*> mFirst;
    std::unordered_multimap<int64_t, HBaseAction*> mOthers;
};

ActionNumberRegistry& Registry()
{
    static auto* registry = new ActionNumberRegistry;
    return *registry;
}

// Provisional number handed out by the scripting interface -> the real number.
std::map<int64_t, int64_t>& ScriptingMap()
{
    static auto* map = new std::map<int64_t, int64_t>;
    return *map;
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
    Registry().Register(identity, this);
    sActionUIDRegistryInUse = true;
    MMacroDomain::ActionUIDUsed(identity);
}

void HBaseAction::UnuseActionUID()
{
    if (sActionUIDRegistryInUse && !Registry().Unregister(mActionUID, this) && Platform::IsEditorBuild())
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
    return Registry().Highest();
}

size_t HBaseAction::ActionUIDHolderCount(int64_t number)
{
    return Registry().Count(number);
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
    const ActionNumberRegistry& registry = Registry();
    if (HBaseAction* only = registry.OnlyHolder(number))
        return only;
    if (registry.Count(number) == 0)
        return nullptr;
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
