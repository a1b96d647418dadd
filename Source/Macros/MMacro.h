// One macro: a name, its triggers, an ordered action list and a few in-memory flags, stored as
// one dictionary in its group's "Macros" array. Its group decides when the triggers are
// registered; a fired trigger, a script request or another action starts the action list
// through one of the DoActionList entries. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QMap>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include "Actions/Framework/HAppleScriptActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/Framework/HExecutorInterface.h"
#include "MFramework/MacroPaletteItem.h"
#include "Macros/MMacroSerializedObject.h"
#include "Triggers/TBaseTrigger.h"
#include "Triggers/TTriggerOwner.h"

class HActionList;
class MMacroGroup;
class StringSearcher;
class THotKeyTrigger;
class TDraggedFileTrigger;
class TGroupStatusMenuTrigger;
class TSubroutineTrigger;

class MMacro : public MMacroSerializedObject, public HAppleScriptActionList, public TTriggerOwner
{
public:
    // A new macro: fresh UID, enabled, unnamed, no triggers, an empty action list.
    // A macro made for showing only (a display clone) may be made outside an insertion; in the
    // editor every other new macro is made inside one.
    explicit MMacro(bool displayOnly = false);
    // Throws XException for a broken entry.
    explicit MMacro(const QVariant& propertyList);
    ~MMacro() override;

    // ---- The serialized-object operations

    QString GetUID() const override { return MMacroSerializedObject::GetUID(); }
    QString GetName() const override;
    // Compares the stored name in place: scripts match a name against every macro.
    bool NameMatches(const QString& text) const override;
    void SetName(const QString& name) override;
    QString GetUnambiguousName() const override;
    double GetModificationTime() const override { return mModificationTime; }
    XIcon GetXIcon() const override;
    void Edit() override { Edit(0); }
    bool SetTimesIfNotSet(double time) override;
    bool SetTimesIfNotSet() override;
    MMacro* GetAsMacro() override { return this; }
    const MMacro* GetAsMacro() const override { return this; }
    void AddMatchStrings(StringSearchee& searchee) const override;
    QVariantMap CopyToPropertyList() const override;
    void LoadFromPropertyList(const QVariant& entry) override;
    QString SerializedObjectKindName() const override;

    // ---- Operations added by macros

    virtual bool UntitledMacro() const;
    // `seen`: the macros already visited (null for none); a macro met again shows `Burning`.
    XIcon GetXIconSeenMacros(HMacroSeenSet* seen) const override;
    virtual std::shared_ptr<const HActionList> GetActionList() const { return mActionList; }
    // The list may be changed through this, so the kept search records are refilled.
    std::shared_ptr<HActionList> GetActionList() override
    {
        ActionsChanged();
        return mActionList;
    }
    bool GetActionListDisclosed() const override { return true; }
    void SetActionListDisclosed(bool disclosed) override;
    virtual std::optional<QString> GetEditUID() const { return mEditUID; }
    virtual void SetEditUID(const std::optional<QString>& uid) { mEditUID = uid; }
    virtual bool GetHideExecution() const { return mHideExecution; }
    virtual void SetHideExecution(bool hide) { mHideExecution = hide; }
    virtual bool GetHideFromInspector() const { return mHideFromInspector; }
    virtual void SetHideFromInspector(bool hide)
    {
        mHideFromInspector = hide;
        ForgetSearchRecords();
    }
    virtual bool GetExcludeFromModificationTime() const { return mExcludeFromModificationTime; }
    virtual void SetExcludeFromModificationTime(bool exclude) { mExcludeFromModificationTime = exclude; }
    // Asks the editor to open this macro (or its edit UID) at the action `actionUID` (0: none).
    virtual void Edit(int64_t actionUID);

    // The property list as XML text.
    QString GetXML() const;
    void SetModificationTime(double time)
    {
        mModificationTime = time;
        ForgetSearchRecords();
    }

    MMacroGroup* GetOwningGroup() const { return mOwningGroup; }
    // Leaves the current group first; inserting into the new group is the group's business.
    void SetOwningGroup(MMacroGroup* group);
    void AppendAction(std::unique_ptr<HBaseAction> action);

    // ---- The editor's operations (MMacroEditor.cpp)

    // A copy for `what`: name, actions (cloned), triggers (cloned), modification time and the
    // common step of every clone.
    std::unique_ptr<MMacro> Clone(CloneFor what) const;
    // Every action and sub-action gets a UID no other action holds.
    virtual void EnsureUniqueActionUID();
    // The repairs after a paste, drop or insertion: unique action UIDs, and references to macros
    // and groups re-pointed through the running insertion's mapping.
    virtual void UpdateForPasteOrAdd();
    virtual void UpdateForStartingEdit();
    // Takes a copy of every trigger of `triggers` (the list stays the caller's).
    void CopyTriggerList(const TTriggerList& triggers);
    void ClearSizeCache() const { mCachedSize = 0; }
    // A palette entry for a macro of no group; the entry keeps the macro alive.
    static MacroPaletteItem LoosePaletteItem(std::shared_ptr<MMacro> macro);

    // ---- Triggers

    const TTriggerList& GetTriggerList() const { return mTriggers; }
    // The trigger entries kept unread, in file order.
    QVariantList UnreadableTriggers() const;
    // Takes the triggers over and makes them known to their managers (engine only).
    void SetTriggerList(TTriggerList triggers);
    // Registers every trigger unless the macro is disabled.
    void RegisterTriggers();
    void UnregisterTriggers();
    bool TriggersRegistered() const { return mRegistered; }

    THotKeyTrigger* GetHotKeyTriggerFromMacro() const override;
    bool OwningGroupDisplaysInMenuBar() const override;
    bool GetOwningGroupNameAndXIcon(QString& name, XIcon& icon) const override;
    TDraggedFileTrigger* GetDraggedFileTriggerFromMacro() const;
    TGroupStatusMenuTrigger* GetGroupStatusMenuTriggerFromMacro() const;
    TSubroutineTrigger* GetSubroutineTriggerFromMacro() const;
    // The first hot-key trigger, else the first trigger (macro-palette triggers only when
    // `any`); null when nothing qualifies.
    TBaseTrigger* GetDisplayTriggerFromMacro(bool any) const;

    // ---- Starting the action list

    // A fired trigger: display as given, the trigger's texts.
    void DoActionList(ExecuteActionListDisplay display, const QString& triggerValue,
                      const TBaseTrigger* trigger, const QUuid& trackingID = QUuid()) override;
    // A subroutine call: unlisted, with the parameters.
    void DoActionList(const HStartVariables& parameters, const TBaseTrigger* trigger,
                      const QUuid& trackingID = QUuid());
    // Scripting, the command line, palettes, menus and the execute-macro action.
    void DoActionList(ExecuteActionListDisplay display, const QString& triggerBase,
                      const QString& triggerName, const QString& triggerValue,
                      const QUuid& trackingID = QUuid()) override;

    // ---- Editing, from the engine, through the editor's bus interface

    static void AsyncEdit(const QString& uid, int64_t actionUID);
    static void EditAction(int64_t actionUID);

    // ---- Sorting (the context is ignored): -1, 0 or 1

    static int CompareAlphabetically(const MMacro* lhs, const MMacro* rhs, void* context = nullptr);
    static int CompareByModification(const MMacro* lhs, const MMacro* rhs, void* context = nullptr);
    static int CompareByExecution(const MMacro* lhs, const MMacro* rhs, void* context = nullptr);
    // Each puts the larger first (enabled before disabled), ties alphabetically.
    static int CompareByUseCount(const MMacro* lhs, const MMacro* rhs, void* context = nullptr);
    static int CompareBySize(const MMacro* lhs, const MMacro* rhs, void* context = nullptr);
    static int CompareByEnabled(const MMacro* lhs, const MMacro* rhs, void* context = nullptr);
    static int CompareByTimeSaved(const MMacro* lhs, const MMacro* rhs, void* context = nullptr);
    // Macros without a display trigger first, then the triggers' order; ties by name, then the
    // older macro first.
    static int CompareByTrigger(const MMacro* lhs, const MMacro* rhs, void* context = nullptr);
    // The same orders as strict weak orderings, for std::sort: true exactly when the three-way
    // comparison is negative.
    static bool StrictWeakCompareAlphabetically(const MMacro* lhs, const MMacro* rhs);
    static bool StrictWeakCompareByTrigger(const MMacro* lhs, const MMacro* rhs);
    static bool StrictWeakCompareByCreation(const MMacro* lhs, const MMacro* rhs);
    static bool StrictWeakCompareByModification(const MMacro* lhs, const MMacro* rhs);
    static bool StrictWeakCompareByExecution(const MMacro* lhs, const MMacro* rhs);
    static bool StrictWeakCompareByEnabled(const MMacro* lhs, const MMacro* rhs);
    static bool StrictWeakCompareBySize(const MMacro* lhs, const MMacro* rhs);
    static bool StrictWeakCompareByUseCount(const MMacro* lhs, const MMacro* rhs);
    static bool StrictWeakCompareByTimeSaved(const MMacro* lhs, const MMacro* rhs);

    // ---- Searching

    // True at once for a searcher without terms; may lower the searcher's validity.
    bool MatchesTextSearch(StringSearcher& searcher) const;
    // Fills the kept search record when it is missing or stale, as a search would, so that it
    // can be made ahead of the first search; true when it was filled.
    bool PrepareSearchRecord() const;
    // About to fill the records of this many macros for the first time: room for their texts
    // is made at once rather than grown while filling.
    static void ExpectSearchRecords(size_t macros);
    // The length of the property list as XML text, computed once; 0 for hidden macros.
    int64_t GetSize() const;
    void ForgetSearchRecords() override;

private:
    friend class MMacroGroup;
    struct SearchRecord;

    // `changing`: also the elements that change without the model changing (the last use and
    // the enabled state) and the size, which a kept record leaves out.
    void AddMatchStringsAt(StringSearchee& searchee, double now, bool changing) const;
    // `time`: the absolute time, read once when first needed and kept for the caller.
    bool FillSearchRecordIfStale(std::optional<double>& time) const;
    void AddUsedMatchString(StringSearchee& searchee, double now) const;
    void AddEnabledMatchString(StringSearchee& searchee) const;

    // An untitled macro is named after its first action, which other macros' actions show.
    void ActionsChanged();
    void Reset();
    void RemoveAllTriggers();
    void InternalDoActionList(ExecuteActionListDisplay display, QString triggerBase, QString triggerName,
                              const QString& triggerValue, const std::optional<HStartVariables>& parameters,
                              const TBaseTrigger* trigger, const QUuid& trackingID);

    MMacroGroup* mOwningGroup = nullptr;
    std::optional<QString> mName;
    TTriggerList mTriggers;
    // The trigger dictionaries this version could not build (a newer type, a damaged entry),
    // each with its place in the file's list: they are written back where they were, so that a
    // save never drops them. They never register.
    std::vector<std::pair<qsizetype, QVariant>> mUnreadableTriggers;
    std::shared_ptr<HActionList> mActionList;
    double mModificationTime = 0;
    mutable int64_t mCachedSize = 0;
    std::optional<QString> mEditUID;
    bool mHideExecution = false;
    bool mHideFromInspector = false;
    bool mExcludeFromModificationTime = false;
    bool mRegistered = false;
    // Filled on the first search, kept until what it shows changes (see SearchRecordsChanged
    // and ForgetSearchRecords).
    mutable std::unique_ptr<SearchRecord> mSearchRecord;
};
