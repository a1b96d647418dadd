// The operations of actions that only the editor uses: the registry that keeps every action's
// number unique across the macro file while the user copies and pastes, the scripting
// interface's provisional numbers, search, and the text and clipboard forms of an action.
#include "Actions/Framework/HBaseAction.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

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
// Number -> its first holder, in one open-addressed table: a file holds a hundred thousand
// actions and more, and a reload unregisters and registers every one of them, which a table of
// separately allocated nodes makes an allocation, a free and a cache miss each.
class FirstHolderTable
{
public:
    HBaseAction** Find(int64_t identity)
    {
        const size_t index = IndexOf(identity);
        return index == kNone ? nullptr : &mSlots[index].action;
    }
    HBaseAction* const* Find(int64_t identity) const
    {
        const size_t index = IndexOf(identity);
        return index == kNone ? nullptr : &mSlots[index].action;
    }

    // False when the number has a first holder already. Number 0 is never registered.
    bool Insert(int64_t identity, HBaseAction* action)
    {
        if ((mCount + 1) * 2 > mSlots.size())
            Grow();
        size_t i = Home(identity);
        for (; mSlots[i].identity != 0; i = (i + 1) & mMask)
            if (mSlots[i].identity == identity)
                return false;
        mSlots[i] = {identity, action};
        ++mCount;
        return true;
    }

    void Erase(int64_t identity)
    {
        size_t gap = IndexOf(identity);
        if (gap == kNone)
            return;
        // Later entries of the run move back into the gap unless they sit where they belong.
        for (size_t next = (gap + 1) & mMask; mSlots[next].identity != 0; next = (next + 1) & mMask)
        {
            const size_t home = Home(mSlots[next].identity);
            const bool between = gap <= next ? (gap < home && home <= next) : (gap < home || home <= next);
            if (!between)
            {
                mSlots[gap] = mSlots[next];
                gap = next;
            }
        }
        mSlots[gap] = Slot();
        --mCount;
    }

    template <typename Block>
    void ForEach(Block&& block) const
    {
        for (const Slot& slot : mSlots)
            if (slot.identity != 0)
                block(slot.identity);
    }

private:
    struct Slot
    {
        int64_t identity = 0;
        HBaseAction* action = nullptr;
    };

    static constexpr size_t kNone = size_t(-1);

    size_t IndexOf(int64_t identity) const
    {
        if (identity == 0 || mSlots.empty())
            return kNone;
        for (size_t i = Home(identity);; i = (i + 1) & mMask)
        {
            if (mSlots[i].identity == identity)
                return i;
            if (mSlots[i].identity == 0)
                return kNone;
        }
    }

    size_t Home(int64_t identity) const
    {
        // Numbers handed out in turn would crowd one run without mixing.
        uint64_t x = uint64_t(identity);
        x ^= x >> 30;
        x *= 0xBF58476D1CE4E5B9ULL;
        x ^= x >> 27;
        x *= 0x94D049BB133111EBULL;
        x ^= x >> 31;
        return size_t(x) & mMask;
    }

    void Grow()
    {
        std::vector<Slot> old;
        old.swap(mSlots);
        mSlots.resize(old.empty() ? 1024 : old.size() * 2);
        mMask = mSlots.size() - 1;
        mCount = 0;
        for (const Slot& slot : old)
            if (slot.identity != 0)
                Insert(slot.identity, slot.action);
    }

    std::vector<Slot> mSlots;
    size_t mMask = 0;
    size_t mCount = 0;
};

// Number -> the actions holding it. A number is held by two actions only between a copy and the
// paste that makes it unique, so the first holder of each number sits in the table and the rare
// others beside it. Main thread only, like all editing.
class ActionNumberRegistry
{
public:
    void Register(int64_t identity, HBaseAction* action)
    {
        if (!mFirst.Insert(identity, action))
            mOthers.emplace(identity, action);
    }

    bool Unregister(int64_t identity, const HBaseAction* action)
    {
        HBaseAction** first = mFirst.Find(identity);
        if (!first)
            return false;
        const auto [begin, end] = mOthers.equal_range(identity);
        if (*first == action)
        {
            // Another holder takes its place.
            if (begin != end)
            {
                *first = begin->second;
                mOthers.erase(begin);
            }
            else
                mFirst.Erase(identity);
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
        if (!mFirst.Find(identity))
            return 0;
        return 1 + (mOthers.empty() ? 0 : mOthers.count(identity));
    }

    // The only holder; null for none and for a shared number.
    HBaseAction* OnlyHolder(int64_t identity) const
    {
        HBaseAction* const* first = mFirst.Find(identity);
        if (!first || (!mOthers.empty() && mOthers.count(identity)))
            return nullptr;
        return *first;
    }

    // One walk: the macro domain asks only for a starting point.
    int64_t Highest() const
    {
        int64_t highest = 0;
        bool any = false;
        mFirst.ForEach([&](int64_t identity) {
            highest = any ? std::max(highest, identity) : identity;
            any = true;
        });
        return highest;
    }

private:
    FirstHolderTable mFirst;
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
    contents.push_back({ActionArrayPasteboardType(), actions.value()});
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
