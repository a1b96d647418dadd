#include "Macros/MMacroInsertion.h"

#include <memory>
#include <utility>
#include <vector>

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

bool InsertionIsEmpty(const QString& uid)
{
    return uid.isEmpty();
}

// Ends the insertion: the maps go, then the whole model is checked.
// The open batches of checks, and whether an insertion ended inside them.
int gBatchedChecks = 0;
bool gBatchedCheckOwed = false;

void EndInsertion()
{
    gUIDMaps.reset();
    if (gBatchedChecks > 0)
        gBatchedCheckOwed = true;
    else
        MMacroDomain::CheckNoDuplicateActionUIDs();
}

void FixUpMacrosAndEnd(const std::set<MMacro*>& macros)
{
    QVLog("MacroInsertion", "Finish insertion of set of %lu macros", (unsigned long)macros.size());
    const double now = Platform::Clock::Get().AbsoluteTime();
    for (MMacro* macro : macros)
    {
        macro->SetTimesIfNotSet(now);
        macro->UpdateForPasteOrAdd();
    }
    EndInsertion();
}
} // namespace

MMacroInsertion::BatchedUIDCheck::BatchedUIDCheck()
{
    ++gBatchedChecks;
}

MMacroInsertion::BatchedUIDCheck::~BatchedUIDCheck()
{
    if (--gBatchedChecks == 0 && std::exchange(gBatchedCheckOwed, false))
        MMacroDomain::CheckNoDuplicateActionUIDs();
}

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
    for (HBaseAction* action : actions)
        UpdateActionForPasteOrAdd(*action);
    EndInsertion();
}

void MMacroInsertion::Finish(const HActionList& actions)
{
    QVAssertText(CurrentlyInserting(), "CurrentlyInserting()");
    QVLog("MacroInsertion", "Finish insertion of set of %lu actions", (unsigned long)actions.Count());
    for (const auto& action : actions)
        UpdateActionForPasteOrAdd(*action);
    EndInsertion();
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
    for (MMacroSerializedObject* entry : entries)
        if (MMacroGroup* group = entry->GetAsMacroGroup())
            group->UpdateForPasteOrAdd();
    EndInsertion();
}

void MMacroInsertion::UpdateActionForPasteOrAdd(HBaseAction& action)
{
    // The action registry decides which holder of a shared UID gives it up: the one being fixed.
    action.EnsureUniqueActionUID();
    RepointActionReferences(action);
    action.DoForEverySubAction(RepointActionReferences);
}
