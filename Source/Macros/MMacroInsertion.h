// Brackets every operation that brings macros, groups, smart groups or actions into the model
// from outside it (loading the macro file, pasting, dropping, duplicating, importing, scripting).
// While an insertion runs, each object that cannot keep the UID it was stored with records the
// pair old UID -> new UID; when it ends, the new objects re-point their references through those
// records and the domain checks that action UIDs are unique. Insertions do not nest; misuse is
// reported by assertions and execution goes on. Main thread only.
#pragma once

#include <optional>
#include <set>
#include <vector>

#include <QString>

class HActionList;
class HBaseAction;
class MMacro;
class MMacroSerializedObject;

class MMacroInsertion
{
public:
    static void Start();
    static bool CurrentlyInserting();

    // Both UIDs non-empty and different; a conflicting earlier record is reported and replaced.
    static void AddMapping(const QString& oldUID, const QString& newUID);
    static void RemoveMapping(const QString& oldUID, const QString& newUID);
    // The recorded new UID, else `oldUID` itself (so references to objects outside the inserted
    // set stay as they were).
    static QString GetMapping(const QString& oldUID);
    // The recorded old UID, else `newUID` itself; none for an empty UID.
    static std::optional<QString> GetReverseMapping(const QString& newUID);

    // Each ends the insertion after the fix-ups of the objects it is given, then checks that
    // action UIDs are unique.
    static void Finish();
    static void Finish(const std::vector<HBaseAction*>& actions);
    static void Finish(const HActionList& actions);
    static void Finish(const std::set<MMacro*>& macros);
    // A macro listed twice is fixed once.
    static void Finish(const std::vector<MMacro*>& macros);
    // Groups get their fix-ups; smart groups have none.
    static void Finish(const std::set<MMacroSerializedObject*>& entries);

    // The paste fix-up of one action and the actions nested in it: a UID of its own when its UID
    // is 0 or shared with another action (HBaseAction::EnsureUniqueActionUID: the holder being
    // fixed gives the shared UID up), and references to macros and groups re-pointed through
    // GetMapping. Actions that keep their own fix-ups take over from this.
    static void UpdateActionForPasteOrAdd(HBaseAction& action);
    // Only the second half, for one action: the UID of a macro or group it names becomes its
    // mapping, and an action whose copies need an identity of their own (a Paste by Name
    // window, a Quick Macro) gets a new one. Defined with the actions that name macros
    // (Actions/MacroControl).
    static void RepointActionReferences(HBaseAction& action);

    // While one lives, insertions that end leave their check of unique action UIDs to it: it
    // makes one check as it goes, if any insertion ended, instead of one per insertion of a
    // series (a load bringing in several libraries walks every action once, not once each).
    class BatchedUIDCheck
    {
    public:
        BatchedUIDCheck();
        ~BatchedUIDCheck();
        BatchedUIDCheck(const BatchedUIDCheck&) = delete;
        BatchedUIDCheck& operator=(const BatchedUIDCheck&) = delete;
    };
};
