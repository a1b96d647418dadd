// The one in-memory collection of everything the macro file holds: the macro groups (each owning
// its macros) and the smart groups. It reads the file's root, answers lookups by name or UID,
// hands out macro lists, and keeps the set of active groups in step with the front application,
// the front window's title and enable changes. Exactly one exists per process; main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "Platform/Platform.h"
#include "XCAF/HandleAppLaunchQuitReceiver.h"
#include "XCAF/HandleFrontAppChangedReceiver.h"
#include "Macros/MMacroGroup.h"
#include "XCAF/XNotificationCenter.h"

class HBaseAction;
class MMacro;
class MMacroSmartGroup;

class MSearchableIndex;

class MMacroDomain : public HandleFrontAppChangedReceiver,
                     public HandleAppLaunchQuitReceiver,
                     public XNotificationCenter
{
public:
    // Throws XException "gMacroDomain == nullptr" when a domain already exists.
    MMacroDomain();
    ~MMacroDomain() override;

    // The current domain; null before construction and after destruction.
    static MMacroDomain* Get();
    // The PreferenceSaveUUID of the last load: "NONE-YET" before the first load, nullopt when
    // the loaded file had none.
    static std::optional<QString> LastLoadUUID();

    // Deletes every group (with its macros), then every smart group.
    void Empty();
    // Replaces the whole contents from the macro file's root. `overrides` maps UIDs to enabled
    // flags. Throws XException, before anything changes, for a root that is not a dictionary
    // holding a "MacroGroups" array; a broken element is dropped and the rest loads.
    void LoadFromPropertyList(const QVariant& root, const std::optional<QVariantMap>& overrides);
    // The same load in steps, for a reload that builds groups while the file is still being
    // read: BeginGroupsLoad once the root's "MacroGroups" array is known to be there (replaces the
    // contents by nothing), AddGroupElement for each of its elements in order, then
    // LoadRootKeys with the whole root once it is read. A broken element is dropped.
    // `retire`: the previous groups are retired (MMacroGroup::Retire) and freed later, by
    // FreeRetiredGroups, instead of inside the load.
    void BeginGroupsLoad(bool retire = false);
    // Frees retired groups, one at a time, until `seconds` of real time have passed since
    // `timer` started; true while some are left.
    bool FreeRetiredGroups(const Platform::SliceTimer& timer, double seconds);
    size_t RetiredGroupCountForTesting() const { return mRetiredGroups.size(); }
    void AddGroupElement(const QVariant& element, const QVariantMap& overrides);
    void LoadRootKeys(const QVariantMap& root);
    // The editor's load runs inside an insertion (objects whose stored UIDs are taken record
    // where they went) and ends it: actions that came without a UID, or every action when the
    // preference "ResetActionUIDs" asks for it, are numbered afresh and the file marked for
    // saving, then the action UIDs are checked. LoadFromPropertyList brackets itself; a load in
    // steps calls these around its steps. The engine's load needs neither.
    static void BeginEditorLoad();
    static void FinishEditorLoad();
    // The key of the root's group array.
    static const QString& MacroGroupsKey();
    // Takes the group over; `macros` receives every macro the group brought.
    void MergeMacroGroup(std::unique_ptr<MMacroGroup> group, bool mergeByName, bool disable,
                         std::vector<MMacro*>& macros);
    void AddMacroSmartGroup(std::unique_ptr<MMacroSmartGroup> smartGroup);

    uint32_t GetMacroDefaultsVersion() const { return mMacroDefaultsVersion; }
    uint32_t GetMacroPreferencesVersion() const { return mMacroPreferencesVersion; }
    const QString& GetSavedDate() const { return mSavedDate; }

    // ---- Lookups (on the current domain; nothing without one)

    // `count` receives how many registered macros match the name or UID; `macro` the match
    // when there is exactly one, else null.
    static void FindRegisteredMacro(const QString& nameOrUID, int& count, MMacro*& macro);
    // Starts every registered macro that matches; returns how many were started.
    int DoActionListByMacroName(const QString& nameOrUID, const QString& triggerBase, const QString& triggerName,
                                const QString& triggerValue);
    // Every macro of every group, group by group in each group's own order.
    static void DoForEveryMacro(const std::function<void(MMacroGroup*, MMacro*)>& block);
    static void DoForEveryMacroGroup(const std::function<void(MMacroGroup*)>& block);
    static void DoForEveryMacroSmartGroup(const std::function<void(MMacroSmartGroup*)>& block);
    // Every registered macro of every group.
    std::vector<MMacro*> GetUnorderedAvailableMacroVectorCopy() const;
    // One entry per group with a non-empty list of `kind`: "sort", "name", "uid", "macros";
    // sorted by "sort".
    QVariantList CreateAvailableMacroList(MacroCopyListKinds kind) const;
    // Every group, empty or not, with all its macros and its "enabled" flag.
    QVariantList CreateAllMacroList() const;

    // ---- Keeping the active groups in step

    void AdjustMacrosForFrontApp();
    void HandleFrontAppChanged(const QVRRunningApplication& current, const QVRRunningApplication& previous) override;
    QString ReceiverClassName() const override { return QStringLiteral("MMacroDomain"); }
    void HandleAppLaunched(const QVRRunningApplication& application) override;
    void HandleAppQuit(const QVRRunningApplication& application) override;
    void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) override;
    void AdjustMacroGroupForEnableToggle(MMacroGroup* group);
    void AdjustMacroForEnableToggle(MMacro* macro);
    bool MacroGroupIsAllowedForWindow(MMacroGroup* group);
    void ListenWindowMonitor();
    void MaybeUpdateWindowMonitor();
    bool IsListeningToWindowMonitor() const { return mListeningToWindowMonitor; }

    // ---- The editor's operations (MMacroDomainEditor.cpp)

    // The macro file's root dictionary: the smart groups, then the macro groups, each kind
    // sorted by UID, under "MacroGroups", with the favourite actions, both versions, today's save
    // date, a fresh save UUID and the editor's version.
    QVariantMap GetPropertyList() const;
    // The PreferenceSaveUUID of the last root built: "NONE-YET" before the first.
    static QString LastSaveUUID();
    // The program's short version text.
    static QString GetOurVersion();
    // Today as a save date, "yyyy_MM_dd" in the local time zone.
    static QString GetCurrentSaveDate();
    // The special revision names: the content at the first start of this file version (written
    // once), at this start, before the last revert, and before a sync replaced local edits.
    static QString BeforeCurrentVersionSaveDate() { return QStringLiteral("0000_01_04"); }
    static QString GetThisLaunchSaveDate() { return QStringLiteral("9999_01_01"); }
    static QString GetBeforeRevertSaveDate() { return QStringLiteral("9999_01_02"); }
    static QString GetBeforeSharingSyncSaveDate() { return QStringLiteral("9999_01_03"); }
    // Names beginning "0000": written once, never replaced.
    static bool IsBeforeVersionSaveDate(const QString& name) { return name.startsWith(QLatin1String("0000")); }
    // Takes today's date and every "0000" and "9999" name out of `names` (not off the disk).
    static void RemoveAnyUncullableRevisions(QStringList& names);
    // A dated name as an English long date ("January 2, 2020"); a special name as its
    // localised "kRevisions<name>" text.
    static QString DisplayNameForRevision(const QString& name);
    // The Version text of a macro file's root; "1.0.0d1" when there is none to read.
    static QString VersionFromFileData(const QByteArray& data);
    // Whether a file of version `fileVersion` comes from a newer program than this one.
    static bool IsNewerVersion(const QString& fileVersion);

    // The searchable index (the editor's desktop search): every macro, smart group and group.
    // The plain form rebuilds only when a name or UID changed since the last export; with an
    // index and a completion (the desktop asking) it always rebuilds and then calls it. A null
    // index is the default one.
    static void ExportToSpotlightIndex();
    static void ExportToSpotlightIndex(MSearchableIndex* index, std::function<void()> completion);
    static void ExportToSpotlightIndex(MSearchableIndex* index, const std::optional<std::array<uint8_t, 16>>& previous,
                                       std::function<void()> completion);
    // Reindexes the objects with these UIDs, removing those that no longer exist; the next
    // plain export rebuilds everything.
    static void ExportToSpotlightIndexWithIdentifiers(MSearchableIndex* index, const QStringList& identifiers,
                                                      std::function<void()> completion);
    static void ResetSpotlightExportForTesting();
    // The globally active group named "hkDefaultMacroGroupName", made and inserted when missing.
    MMacroGroup* GetDefaultMacroGroup();
    // Stamps the current time on every group, macro and smart group missing a creation or
    // modification time; true when anything changed.
    bool SetTimesIfNotSet();
    void SetSavedDate(const QString& date) { mSavedDate = date; }
    void SetMacroVersions(uint32_t defaultsVersion, uint32_t preferencesVersion)
    {
        mMacroDefaultsVersion = defaultsVersion;
        mMacroPreferencesVersion = preferencesVersion;
    }
    // The favourite actions as the file held them; written back as they are.
    const QVariantList& GetFavoriteActions() const { return mFavoriteActions; }
    // The editor's favourites changed: their form for the next save.
    void SetFavoriteActions(QVariantList favourites) { mFavoriteActions = std::move(favourites); }
    // Told the favourites each editor load read, once the load has finished. By default nobody.
    static void SetFavoriteActionsLoadedHook(std::function<void(const QVariantList&)> hook);
    // Gives every action of every favourite, sub-actions included, a fresh action UID.
    void UpdateFavoriteActionUIDs();
    void InsertMacroGroup(std::unique_ptr<MMacroGroup> group);
    void InsertMacroSmartGroup(std::unique_ptr<MMacroSmartGroup> smartGroup);
    // Each takes the object out of the domain and destroys it.
    void DeleteMacroGroup(MMacroGroup* group);
    void DeleteMacroSmartGroup(MMacroSmartGroup* smartGroup);
    // A group other than the default group, or a smart group; anything else is refused (an
    // assertion) and stays.
    void DeleteMacroGroupEntry(MMacroSerializedObject* entry);
    // Every smart group, then every group, in the domain's own orders.
    void GetUnorderedEveryMacroGroupEntry(std::vector<MMacroSerializedObject*>& entries) const;
    // Names compared without regard to case.
    bool MacroGroupWithNameExists(const QString& name) const;
    bool MacroSmartGroupWithNameExists(const QString& name) const;
    // The first of "Untitled …", "Untitled … 2", "Untitled … 3", … no group of the kind has.
    QString GetUntitledMacroGroupName() const;
    QString GetUntitledMacroSmartGroupName() const;

    // The reader of exported macro files, libraries and the built-in additions: each group joins
    // a group of the same name and targeting or comes in as a new group (inactive when
    // `disabled`), each smart group comes in; an item that cannot be read is skipped. References
    // between the items follow their new UIDs. Returns the number of new macros and smart groups.
    size_t MergePropertyListFromArray(const QVariant& array, bool disabled, std::vector<MMacro*>& newMacros,
                                      std::vector<MMacroSmartGroup*>& newSmartGroups);
    void MergePropertyListFromArray(const QVariant& array);
    // The icon of a library item: its first group's first macro's, or its first smart group's;
    // an undefined icon for anything else.
    static XIcon GetImageForDisplayFromLibraryArray(const QVariant& array);

    // The action (or sub-action) with that UID in any macro, and the macro that holds it; null
    // for 0 or when none has it.
    static HBaseAction* SearchForActionByUID(int64_t uid);
    static MMacro* SearchForMacroForActionUID(int64_t uid);
    // Action UIDs: a fresh one (0 while a load runs, which then renumbers), a UID seen in use,
    // the walk that reports 0 and duplicate UIDs, and the report of an action saved without one.
    static int64_t ActionNeedsActionUID();
    static void ActionUIDUsed(int64_t uid);
    static void CheckNoDuplicateActionUIDs();
    // The same check over UIDs already gathered and sorted, with the count of zero UIDs.
    static void CheckNoDuplicateActionUIDs(const std::vector<int64_t>& sortedOthers, size_t zeros);
    // Sorts action UIDs in ascending order, quicker than a comparison sort for the hundred
    // thousand of a large file.
    static void SortActionUIDs(std::vector<int64_t>& uids);
    static void SavingActionWithoutActionUID();
    static bool ResettingActionUIDs();
    // Raises the highest UID to every action's in the domain (after a load).
    static void NoteActionUIDsInUse();
    // Forgets the UIDs handed out and the last save's UUID (tests).
    static void ResetEditorStateForTesting();

    // Every group enabled for this Mac adds its internal macros.
    static void AddInternalMacros();
    // At quit: every group is deactivated, then the trigger managers terminate.
    static void Terminate();

private:
    // A launch or quit: timing log lines around the adjustment.
    void AdjustForAppEvent(const char* handler, const QVRRunningApplication& application);
    QVariantList CreateGroupList(MacroCopyListKinds kind, bool includeEmpty, bool withEnabled) const;

    std::vector<std::unique_ptr<MMacroGroup>> mGroups;
    std::vector<std::unique_ptr<MMacroSmartGroup>> mSmartGroups;
    std::vector<std::unique_ptr<MMacroGroup>> mRetiredGroups;
    // Group entries this version cannot read, saved back unchanged after the others.
    QVariantList mUnreadableGroups;
    uint32_t mMacroDefaultsVersion = 0;
    uint32_t mMacroPreferencesVersion = 0;
    QString mSavedDate;
    QVariantList mFavoriteActions;
    bool mListeningToWindowMonitor = false;
    // Media time of the last application handler's start, for the timing log.
    uint64_t mHandlerStart = 0;
};
