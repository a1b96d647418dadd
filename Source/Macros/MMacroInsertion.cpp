#include "Macros/MMacroInsertion.h"

#include <memory>
#include <algorithm>
#include <functional>
#include <vector>
#include <unordered_set>

#include <QHash>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"

namespace
{
struct UIDMaps
{
    QHash<QString, QString> forward;
    QHash<QString, QString> reverse;
};

// Present exactly while an insertion runs.
std::unique_ptr<UIDMaps> gUIDMaps;

using ActionSet = std::unordered_set<const HBaseAction*>;

// What a fix-up works on: whole macros, or actions.
struct Fixing
{
    std::unordered_set<const MMacro*> macros;
    ActionSet actions;
};

void CollectAction(HBaseAction& action, Fixing& fixing)
{
    fixing.actions.insert(&action);
    action.DoForEverySubAction([&](HBaseAction& nested) { fixing.actions.insert(&nested); });
}

// The action UIDs that the model holds outside the actions being fixed. Counting the whole model
// once per fix-up of one action would make a paste of a thousand macros into a large file
// quadratic, so a Finish counts once, sorted for lookups, and notes the UIDs its fix-ups keep or
// hand out beside. An action being fixed keeps its UID when nothing counted so far holds it: the
// actions already in the model, and those fixed before it, come first.
class ActionUIDCensus
{
public:
    explicit ActionUIDCensus(const Fixing& fixing)
    {
        static size_t expected = 0;
        mHeld.reserve(expected);
        MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
            if (fixing.macros.count(macro))
                return;
            if (const auto list = std::as_const(*macro).GetActionList())
                list->DoForEveryActionAndSubAction([&](HBaseAction& action) {
                    if (!fixing.actions.empty() && fixing.actions.count(&action))
                        return;
                    if (action.GetActionUID() != 0)
                        mHeld.push_back(action.GetActionUID());
                    else
                        ++mZeros;
                });
        });
        expected = mHeld.size();
        MMacroDomain::SortActionUIDs(mHeld);
        // A model built without the load's renumbering may hold UIDs above those handed out.
        if (!mHeld.empty())
            MMacroDomain::ActionUIDUsed(mHeld.back());
    }

    void MakeUnique(HBaseAction& action)
    {
        const int64_t uid = action.GetActionUID();
        if (uid != 0 && !Holds(uid))
        {
            MMacroDomain::ActionUIDUsed(uid);
            mAdded.insert(uid);
            return;
        }
        const int64_t fresh = MMacroDomain::ActionNeedsActionUID();
        action.UseActionUID(fresh);
        mAdded.insert(fresh);
    }

    // The end of the insertion's check of the whole model: every UID it kept or handed out is
    // one nothing else holds, so only what it counted remains to be checked.
    void CheckNoDuplicateActionUIDs() const { MMacroDomain::CheckNoDuplicateActionUIDs(mHeld, mZeros); }

private:
    bool Holds(int64_t uid) const { return std::binary_search(mHeld.begin(), mHeld.end(), uid) || mAdded.count(uid); }

    std::vector<int64_t> mHeld;
    size_t mZeros = 0;
    std::unordered_set<int64_t> mAdded;
};

// The census of the Finish that runs, if any.
ActionUIDCensus* gCensus = nullptr;

// Uses the running Finish's census, or counts afresh around `fixing`.
class CensusScope
{
public:
    explicit CensusScope(const std::function<void(Fixing&)>& collect)
    {
        if (!gCensus)
        {
            Fixing fixing;
            collect(fixing);
            mOwned = std::make_unique<ActionUIDCensus>(fixing);
            gCensus = mOwned.get();
        }
    }
    ~CensusScope()
    {
        if (mOwned)
            gCensus = nullptr;
    }
    ActionUIDCensus& Census() { return *gCensus; }

private:
    std::unique_ptr<ActionUIDCensus> mOwned;
};

bool InsertionIsEmpty(const QString& uid)
{
    return uid.isEmpty();
}

// Ends the insertion: the maps go, then the whole model is checked (through the census of the
// fix-ups when they made one).
void EndInsertion(const ActionUIDCensus* census = nullptr)
{
    gUIDMaps.reset();
    if (census)
        census->CheckNoDuplicateActionUIDs();
    else
        MMacroDomain::CheckNoDuplicateActionUIDs();
}

void FixUpMacrosAndEnd(const std::set<MMacro*>& macros)
{
    QVLog("MacroInsertion", "Finish insertion of set of %lu macros", (unsigned long)macros.size());
    CensusScope scope([&](Fixing& fixing) { fixing.macros.insert(macros.begin(), macros.end()); });
    const double now = Platform::Clock::Get().AbsoluteTime();
    for (MMacro* macro : macros)
    {
        macro->SetTimesIfNotSet(now);
        macro->UpdateForPasteOrAdd();
    }
    EndInsertion(&scope.Census());
}
} // namespace

void MMacroInsertion::Start()
{
    QVAssertText(!CurrentlyInserting(), "!CurrentlyInserting()");
    QVLog("MacroInsertion", "Start insertion");
    gUIDMaps = std::make_unique<UIDMaps>();
}

bool MMacroInsertion::CurrentlyInserting()
{
    return gUIDMaps != nullptr;
}

void MMacroInsertion::AddMapping(const QString& oldUID, const QString& newUID)
{
    QVAssertText(CurrentlyInserting(), "CurrentlyInserting()");
    QVAssertText(!InsertionIsEmpty(oldUID), "!IsEmpty( oldUID )");
    QVAssertText(!InsertionIsEmpty(newUID), "!IsEmpty( newUID )");
    QVAssertText(oldUID != newUID, "![oldUID isEqualToString:newUID]");
    QVLog("MacroInsertion", "MMacroInsertion AddMapping UID mapping from %@ to %@", oldUID, newUID);
    if (!gUIDMaps)
        return;
    const auto forward = gUIDMaps->forward.constFind(oldUID);
    QVAssertText(forward == gUIDMaps->forward.constEnd() || forward.value() == newUID,
                    "!gUIDMap[oldUID] or [gUIDMap[oldUID] isEqualToString:newUID]");
    const auto reverse = gUIDMaps->reverse.constFind(newUID);
    QVAssertText(reverse == gUIDMaps->reverse.constEnd() || reverse.value() == oldUID,
                    "!gReverseUIDMap[newUID] or [gReverseUIDMap[newUID] isEqualToString:oldUID]");
    gUIDMaps->forward.insert(oldUID, newUID);
    gUIDMaps->reverse.insert(newUID, oldUID);
}

void MMacroInsertion::RemoveMapping(const QString& oldUID, const QString& newUID)
{
    QVAssertText(CurrentlyInserting(), "CurrentlyInserting()");
    QVAssertText(!InsertionIsEmpty(oldUID), "!IsEmpty( oldUID )");
    QVAssertText(!InsertionIsEmpty(newUID), "!IsEmpty( newUID )");
    if (!gUIDMaps)
        return;
    QVAssertText(gUIDMaps->forward.contains(oldUID), "gUIDMap[oldUID]");
    QVAssertText(gUIDMaps->reverse.contains(newUID), "gReverseUIDMap[newUID]");
    QVLog("MacroInsertion", "MMacroInsertion RemoveMapping UID mapping from %@ to %@", oldUID, newUID);
    gUIDMaps->forward.remove(oldUID);
    gUIDMaps->reverse.remove(newUID);
}

QString MMacroInsertion::GetMapping(const QString& oldUID)
{
    QVAssertText(CurrentlyInserting(), "CurrentlyInserting()");
    if (!gUIDMaps || oldUID.isEmpty())
        return oldUID;
    return gUIDMaps->forward.value(oldUID, oldUID);
}

std::optional<QString> MMacroInsertion::GetReverseMapping(const QString& newUID)
{
    QVAssertText(CurrentlyInserting(), "CurrentlyInserting()");
    if (newUID.isEmpty())
        return std::nullopt;
    if (!gUIDMaps)
        return newUID;
    return gUIDMaps->reverse.value(newUID, newUID);
}

void MMacroInsertion::Finish()
{
    QVAssertText(CurrentlyInserting(), "CurrentlyInserting()");
    QVLog("MacroInsertion", "Finish insertion and ignore UIDs");
    EndInsertion();
}

void MMacroInsertion::Finish(const std::vector<HBaseAction*>& actions)
{
    QVAssertText(CurrentlyInserting(), "CurrentlyInserting()");
    QVLog("MacroInsertion", "Finish insertion of set of %lu actions", (unsigned long)actions.size());
    {
        CensusScope scope([&](Fixing& fixing) {
            for (HBaseAction* action : actions)
                CollectAction(*action, fixing);
        });
        for (HBaseAction* action : actions)
            UpdateActionForPasteOrAdd(*action);
        EndInsertion(&scope.Census());
    }
}

void MMacroInsertion::Finish(const HActionList& actions)
{
    QVAssertText(CurrentlyInserting(), "CurrentlyInserting()");
    QVLog("MacroInsertion", "Finish insertion of set of %lu actions", (unsigned long)actions.Count());
    {
        CensusScope scope([&](Fixing& fixing) {
            actions.DoForEveryActionAndSubAction([&](HBaseAction& action) { fixing.actions.insert(&action); });
        });
        for (const auto& action : actions)
            UpdateActionForPasteOrAdd(*action);
        EndInsertion(&scope.Census());
    }
}

void MMacroInsertion::Finish(const std::set<MMacro*>& macros)
{
    QVAssertText(CurrentlyInserting(), "CurrentlyInserting()");
    FixUpMacrosAndEnd(macros);
}

void MMacroInsertion::Finish(const std::vector<MMacro*>& macros)
{
    Finish(std::set<MMacro*>(macros.begin(), macros.end()));
}

void MMacroInsertion::Finish(const std::set<MMacroSerializedObject*>& entries)
{
    QVAssertText(CurrentlyInserting(), "CurrentlyInserting()");
    QVLog("MacroInsertion", "Finish insertion of set of %lu macro groups", (unsigned long)entries.size());
    {
        CensusScope scope([&](Fixing& fixing) {
            for (MMacroSerializedObject* entry : entries)
                if (const MMacroGroup* group = entry->GetAsMacroGroup())
                    group->DoForEveryMacro([&](MMacro* macro) { fixing.macros.insert(macro); });
        });
        for (MMacroSerializedObject* entry : entries)
            if (MMacroGroup* group = entry->GetAsMacroGroup())
                group->UpdateForPasteOrAdd();
        EndInsertion(&scope.Census());
    }
}

void MMacroInsertion::WithActionCensus(const std::vector<const MMacro*>& macros, const std::function<void()>& work)
{
    CensusScope scope([&](Fixing& fixing) { fixing.macros.insert(macros.begin(), macros.end()); });
    work();
}

void MMacroInsertion::EnsureUniqueActionUID(HBaseAction& action)
{
    CensusScope scope([&](Fixing& fixing) { CollectAction(action, fixing); });
    scope.Census().MakeUnique(action);
    action.DoForEverySubAction([&](HBaseAction& nested) { scope.Census().MakeUnique(nested); });
}

void MMacroInsertion::UpdateActionForPasteOrAdd(HBaseAction& action)
{
    CensusScope scope([&](Fixing& fixing) { CollectAction(action, fixing); });
    scope.Census().MakeUnique(action);
    RepointActionReferences(action);
    action.DoForEverySubAction([&](HBaseAction& nested) {
        scope.Census().MakeUnique(nested);
        RepointActionReferences(nested);
    });
}
