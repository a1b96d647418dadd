#include "Macros/MMacroInsertion.h"

#include <memory>
#include <functional>
#include <unordered_set>

#include <QHash>

#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/ControlFlow/AExecuteSubroutine.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/MacroControl/AMacroGroupToggle.h"
#include "Actions/MacroControl/AMarkMacro.h"
#include "Actions/MacroControl/ASetMacroEnable.h"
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

void CollectAction(HBaseAction& action, ActionSet& actions)
{
    actions.insert(&action);
    action.DoForEverySubAction([&](HBaseAction& nested) { actions.insert(&nested); });
}

void CollectMacro(const MMacro& macro, ActionSet& actions)
{
    if (const auto list = macro.GetActionList())
        list->DoForEveryActionAndSubAction([&](HBaseAction& action) { actions.insert(&action); });
}

// The action UIDs that the model holds outside the actions being fixed. Counting the whole model
// once per fix-up of one action would make a paste of a thousand macros into a large file
// quadratic, so a Finish counts once and keeps the count in step while its fix-ups hand out UIDs.
// An action being fixed keeps its UID when nothing counted so far holds it: the actions already
// in the model, and those fixed before it, come first.
class ActionUIDCensus
{
public:
    explicit ActionUIDCensus(const ActionSet& fixing)
    {
        MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
            if (const auto list = std::as_const(*macro).GetActionList())
                list->DoForEveryActionAndSubAction([&](HBaseAction& action) {
                    if (!fixing.count(&action))
                        Add(action.GetActionUID());
                });
        });
    }

    void MakeUnique(HBaseAction& action)
    {
        const int64_t uid = action.GetActionUID();
        if (uid != 0 && !mUIDs.count(uid))
        {
            Add(uid);
            return;
        }
        const int64_t fresh = MMacroDomain::ActionNeedsActionUID();
        action.UseActionUID(fresh);
        Add(fresh);
    }

private:
    void Add(int64_t uid)
    {
        if (uid == 0)
            return;
        // A model built without the load's renumbering may hold UIDs above those handed out.
        MMacroDomain::ActionUIDUsed(uid);
        mUIDs.insert(uid);
    }

    std::unordered_set<int64_t> mUIDs;
};

// The census of the Finish that runs, if any.
ActionUIDCensus* gCensus = nullptr;

// Uses the running Finish's census, or counts afresh around `fixing`.
class CensusScope
{
public:
    explicit CensusScope(const std::function<void(ActionSet&)>& fixing)
    {
        if (!gCensus)
        {
            ActionSet actions;
            fixing(actions);
            mOwned = std::make_unique<ActionUIDCensus>(actions);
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

void RepointReferences(HBaseAction& action)
{
    // The action kinds that name macros or groups by UID.
    if (auto* execute = dynamic_cast<AExecuteMacro*>(&action))
    {
        QVAssertText(!execute->GetMacroUID().isEmpty(), "mMacroUID");
        execute->SetMacroUID(MMacroInsertion::GetMapping(execute->GetMacroUID()));
    }
    else if (auto* subroutine = dynamic_cast<AExecuteSubroutine*>(&action))
    {
        QVAssertText(!subroutine->GetMacroUID().isEmpty(), "mMacroUID");
        subroutine->SetMacroUID(MMacroInsertion::GetMapping(subroutine->GetMacroUID()));
    }
    else if (auto* mark = dynamic_cast<AMarkMacro*>(&action))
    {
        QVAssertText(!mark->GetMacroUID().isEmpty(), "mMacroUID");
        mark->SetMacroUID(MMacroInsertion::GetMapping(mark->GetMacroUID()));
    }
    else if (auto* enable = dynamic_cast<ASetMacroEnable*>(&action))
    {
        QVAssertText(!enable->GetMacroUID().isEmpty(), "mMacroUID");
        enable->SetMacroUID(MMacroInsertion::GetMapping(enable->GetMacroUID()));
    }
    else if (auto* toggle = dynamic_cast<AMacroGroupToggle*>(&action))
    {
        QVAssertText(!toggle->GetMacroGroupUID().isEmpty(), "mMacroGroupUID");
        toggle->SetMacroGroupUID(MMacroInsertion::GetMapping(toggle->GetMacroGroupUID()));
    }
}

// Ends the insertion: the maps go, then the whole model is checked.
void EndInsertion()
{
    gUIDMaps.reset();
    MMacroDomain::CheckNoDuplicateActionUIDs();
}

void FixUpMacros(const std::set<MMacro*>& macros)
{
    QVLog("MacroInsertion", "Finish insertion of set of %lu macros", (unsigned long)macros.size());
    CensusScope scope([&](ActionSet& actions) {
        for (const MMacro* macro : macros)
            CollectMacro(*macro, actions);
    });
    const double now = Platform::Clock::Get().AbsoluteTime();
    for (MMacro* macro : macros)
    {
        macro->SetTimesIfNotSet(now);
        macro->UpdateForPasteOrAdd();
    }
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
        CensusScope scope([&](ActionSet& fixing) {
            for (HBaseAction* action : actions)
                CollectAction(*action, fixing);
        });
        for (HBaseAction* action : actions)
            UpdateActionForPasteOrAdd(*action);
    }
    EndInsertion();
}

void MMacroInsertion::Finish(const HActionList& actions)
{
    QVAssertText(CurrentlyInserting(), "CurrentlyInserting()");
    QVLog("MacroInsertion", "Finish insertion of set of %lu actions", (unsigned long)actions.Count());
    {
        CensusScope scope([&](ActionSet& fixing) {
            actions.DoForEveryActionAndSubAction([&](HBaseAction& action) { fixing.insert(&action); });
        });
        for (const auto& action : actions)
            UpdateActionForPasteOrAdd(*action);
    }
    EndInsertion();
}

void MMacroInsertion::Finish(const std::set<MMacro*>& macros)
{
    QVAssertText(CurrentlyInserting(), "CurrentlyInserting()");
    FixUpMacros(macros);
    EndInsertion();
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
        CensusScope scope([&](ActionSet& fixing) {
            for (MMacroSerializedObject* entry : entries)
                if (const MMacroGroup* group = entry->GetAsMacroGroup())
                    group->DoForEveryMacro([&](MMacro* macro) { CollectMacro(*macro, fixing); });
        });
        for (MMacroSerializedObject* entry : entries)
            if (MMacroGroup* group = entry->GetAsMacroGroup())
                group->UpdateForPasteOrAdd();
    }
    EndInsertion();
}

void MMacroInsertion::EnsureUniqueActionUID(HBaseAction& action)
{
    CensusScope scope([&](ActionSet& fixing) { CollectAction(action, fixing); });
    scope.Census().MakeUnique(action);
    action.DoForEverySubAction([&](HBaseAction& nested) { scope.Census().MakeUnique(nested); });
}

void MMacroInsertion::UpdateActionForPasteOrAdd(HBaseAction& action)
{
    CensusScope scope([&](ActionSet& fixing) { CollectAction(action, fixing); });
    scope.Census().MakeUnique(action);
    RepointReferences(action);
    action.DoForEverySubAction([&](HBaseAction& nested) {
        scope.Census().MakeUnique(nested);
        RepointReferences(nested);
    });
}
