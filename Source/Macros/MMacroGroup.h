// A macro group: its macros and the settings that decide when they are available (name,
// application targeting, front-window condition, activation kind with its hot key, palette and
// menu-bar settings, per-Mac disabling), and everything the group does with that data:
// loading, saving, the macro map, names and icons, lookups and macro lists. Main thread only.
#pragma once

#include <optional>
#include <vector>

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "MFramework/GroupStatusMenuItem.h"
#include "MFramework/MacroDeactivator.h"
#include "MFramework/MacroPaletteItem.h"
#include "MFramework/ThemedPaletteInfo.h"
#include "Macros/MFrontWindowCondition.h"
#include "Macros/MMacroAppTarget.h"
#include "Macros/MMacroDisplayInMenuBar.h"
#include "Macros/MMacroSerializedObject.h"
#include "Macros/MUIDObject.h"
#include "Platform/Platform.h"
#include "XCAF/XPlistFields.h"
#include "XCAF/XSerialMap.h"

class MMacro;
class MacroGroupDisplayController;

enum MacroGroupActivateType : int32_t
{
    kMacroGroupActivateNormal = 0,
    kMacroGroupActivateOnceAfterTrigger = 1,
    kMacroGroupActivateToggleWithTrigger = 2,
    kMacroGroupActivateOnceWithPalette = 3,
    kMacroGroupActivateWithPalette = 4,
    kMacroGroupActivateAlwaysWithPalette = 5,
    kMacroGroupActivateActiveAndOnceWithPalette = 6,
    kMacroGroupActivateActiveAndWithPalette = 7,
    kMacroGroupActivateActiveAndAlwaysWithPalette = 8,
};

inline constexpr PlistEnumName<MacroGroupActivateType> kMacroGroupActivateTypeNames[] = {
    {kMacroGroupActivateNormal, "Normal"},
    {kMacroGroupActivateOnceAfterTrigger, "OnceAfterTrigger"},
    {kMacroGroupActivateToggleWithTrigger, "ToggleWithTrigger"},
    {kMacroGroupActivateOnceWithPalette, "OnceWithPalette"},
    {kMacroGroupActivateWithPalette, "WithPalette"},
    {kMacroGroupActivateAlwaysWithPalette, "AlwaysWithPalette"},
    {kMacroGroupActivateActiveAndOnceWithPalette, "ActiveAndOnceWithPalette"},
    {kMacroGroupActivateActiveAndWithPalette, "ActiveAndWithPalette"},
    {kMacroGroupActivateActiveAndAlwaysWithPalette, "ActiveAndAlwaysWithPalette"},
};
inline constexpr PlistEnum<MacroGroupActivateType> kMacroGroupActivateTypes{kMacroGroupActivateTypeNames,
                                                                            kMacroGroupActivateNormal};

// Which macros a saved group carries under "Macros".
enum CopyMacroGroupInclusion : int32_t
{
    kCopyMacroGroupNoMacros = 0,
    kCopyMacroGroupOneMacro = 1,
    kCopyMacroGroupAllMacros = 2,
};

enum MacroCopyListKinds : int32_t
{
    kMacroCopyListAllNameUID = 0,
    kMacroCopyListPublicNameUID = 1,
    kMacroCopyListAllCommandKeys = 2,
    kMacroCopyListAllCommandKeysAndTypedString = 3,
    kMacroCopyListAllMacros = 4,
};

// How the macro group toggle action switches a group.
enum MacroGroupToggleMode : int32_t
{
    kMacroGroupToggleInternalAutomatic = 0,
    kMacroGroupToggleOnce = 1,
    kMacroGroupToggleActivate = 2,
    kMacroGroupToggleDeactivate = 3,
    kMacroGroupToggleToggle = 4,
    kMacroGroupToggleOnceWithPalette = 5,
    kMacroGroupToggleShowPalette = 6,
    kMacroGroupToggleHidePalette = 7,
    kMacroGroupToggleTogglePalette = 8,
};

class MMacroGroup : public MMacroSerializedObject, public MacroDeactivatorReceiver
{
public:
    static constexpr uint16_t kNoKeyCode = 0x7FFF;

    // Loads `dictionary`, applying `overrides` (UID -> boolean) to the group's and its macros'
    // enabled flags. Throws XException for a broken group entry.
    // A group made for display only (a clone to show) needs no insertion around it.
    MMacroGroup(const QVariant& dictionary, const QVariantMap& overrides = QVariantMap(), bool displayOnly = false);
    ~MMacroGroup() override;

    // A dictionary holding an array under "Macros" is a group, not a smart group. Throws
    // XException for a value that is not a dictionary.
    static bool LooksLikeMacroGroupAndNotMacroSmartGroup(const QVariant& dictionary);

    // ---- The serialized-object operations

    QString GetName() const override;
    void SetName(const QString& name) override;
    QString GetUnambiguousName() const override;
    double GetModificationTime() const override;
    XIcon GetXIcon() const override;
    XIcon GetXIconWithDisabledBadge() const override;
    void Edit() override;
    bool SetTimesIfNotSet(double time) override;
    bool SetTimesIfNotSet() override;
    MMacroGroup* GetAsMacroGroup() override { return this; }
    const MMacroGroup* GetAsMacroGroup() const override { return this; }
    void AddMatchStrings(StringSearchee& searchee) const override;
    // All macros, not compact: the form the engine writes.
    QVariantMap CopyToPropertyList() const override;
    void LoadFromPropertyList(const QVariant& entry) override;
    QString SerializedObjectKindName() const override;

    // ---- Loading and saving

    void LoadFromPropertyList(const QVariant& entry, const QVariantMap& overrides);
    // `macro` is needed (and the only one written) for kCopyMacroGroupOneMacro. The compact
    // form writes only "Activate" for a Normal group and leaves out an All targeting.
    QVariantMap CopyToPropertyList(CopyMacroGroupInclusion inclusion, const MMacro* macro, bool compact) const;
    void SaveActivationToDictionary(QVariantMap& dictionary, bool compact) const;
    void LoadActivationFromDictionary(const QVariantMap& dictionary);

    // ---- Settings

    bool IsDefaultMacroGroup() const;
    XIcon GetXIconForPalette() const;
    MacroGroupActivateType GetActivateType() const { return mActivateType; }
    void SetActivateType(MacroGroupActivateType type) { mActivateType = type; }
    uint16_t GetKeyCode() const { return mKeyCode; }
    uint32_t GetModifiers() const { return mModifiers; }
    bool GetAddToMacroPalette() const { return mAddToMacroPalette; }
    bool GetAddToStatusMenu() const { return mAddToStatusMenu; }
    bool GetDisplayToggle() const { return mDisplayToggle; }
    bool GetPaletteUnderMouse() const { return mPaletteUnderMouse; }
    // Both settings show in the macros' search records, which are refilled after a change made
    // through these.
    MMacroAppTarget& GetAppTarget()
    {
        ForgetSearchRecords();
        return mAppTarget;
    }
    const MMacroAppTarget& GetAppTarget() const { return mAppTarget; }
    // Shows in the macros' search records (as global), like the two settings above.
    MFrontWindowCondition& GetFrontWindowCondition()
    {
        ForgetSearchRecords();
        return mWindowCondition;
    }
    const MFrontWindowCondition& GetFrontWindowCondition() const { return mWindowCondition; }
    MMacroDisplayInMenuBar& GetDisplayInMenuBar()
    {
        ForgetSearchRecords();
        return mDisplayInMenuBar;
    }
    const MMacroDisplayInMenuBar& GetDisplayInMenuBar() const { return mDisplayInMenuBar; }
    const ThemedPaletteInfo& GetPaletteStyle() const { return mPaletteStyle; }
    QString GetToggleMacroUID() const { return mToggleMacroUID.GetUID(); }
    const std::optional<QStringList>& GetDisabledMacs() const { return mDisabledMacs; }
    const std::optional<QStringList>& GetEnabledExceptionMacs() const { return mEnabledExceptionMacs; }

    // Targeting All and the window condition Always.
    bool IsGloballyActive() const;
    // With this Mac's MacUUID: disabled unless listed when the exception set exists, else
    // disabled when listed in the disabled set.
    bool IsDisabledForThisMac() const;
    bool IsActiveForThisMac() const { return IsActive() && !IsDisabledForThisMac(); }
    // The activate-enabled record of this group; a missing entry reads false.
    bool IsActivateEnabled() const;
    bool IsActivateEnabledDefined() const;

    // ---- Activation (engine only; the editor's groups register nothing)

    // The default group, an "ActiveAnd" kind, or activate-enabled.
    bool IsAlwaysActiveOrActivateEnabled() const;
    bool IsActiveForApplicationAndWindow() const { return mIsActiveForApplicationAndWindow; }
    bool AllMacrosRegistered() const { return mAllMacrosRegistered; }
    void SetActiveForApplicationAndWindow();
    void SetInactiveForApplicationAndWindow();
    void MaybeRegisterMacroTriggers();
    void SetIsActivateEnabled(bool show, bool palette);
    void ClearIsActivateEnabled(bool show);
    // The entry of the macro group toggle action.
    void DoMacroGroupToggle(MacroGroupToggleMode mode, bool show);
    // After the macro's enabled flag changed.
    void AdjustMacroForEnableToggle(MMacro* macro);
    void StartDeactivatorListening();
    bool IsDeactivatorListening() const { return mDeactivatorListening; }
    void HandleMacroDeactivator() override;
    QString MacroDeactivatorGroupUID() const override { return GetUID(); }
    void Deactivator();
    // Called by the palette when its window closes or it is killed.
    void MacroGroupPaletteClosed();
    void KillJustMacroPalette();
    void KillMacroPaletteAndStatusMenu();
    bool HasMacroPalette() const { return mPaletteController != nullptr; }
    bool HasStatusMenu() const { return mStatusMenuController != nullptr; }
    // Quick macros of the active macros' quick-macro actions, then the toggle macro unless the
    // kind is Normal.
    void AddInternalMacros();
    uint32_t GetToggleMacroSerial() const { return mToggleMacroSerial; }
    // One item per registered macro other than the toggle macro, by sort name.
    void GetMacroPaletteItemList(std::vector<MacroPaletteItem>& items) const;

    // ---- Macros

    // Makes this group the macro's owner and files it under its serial number.
    void InsertMacro(MMacro* macro);
    // The macro is not deleted.
    void RemoveMacro(MMacro* macro);
    void DeleteAllMacros();
    // For a model being replaced and freed later: the group and its macros stop taking part
    // (no triggers in the managers, no palette or status menu, no deactivator, out of the UID
    // lookups), as their deletion would make them, without the cost of freeing them now.
    void Retire();
    // Deletes macros one at a time until `seconds` have passed on `timer`; true when none is left.
    bool DeleteMacrosWithin(const Platform::SliceTimer& timer, double seconds);
    size_t MacroCount() const { return mMacros.Count(); }
    // Its macros' records show the group's name, targeting and settings.
    void ForgetSearchRecords() override;

    void DoForEveryMacro(const std::function<void(MMacro*)>& block) const;
    void GetEveryMacro(std::vector<MMacro*>& macros) const;
    // The macros whose triggers are registered, in map order.
    void GetAvailableMacros(std::vector<MMacro*>& macros) const;
    int64_t GetSize() const;

    // Starts every registered macro whose name or UID matches `text`; returns how many.
    int DoActionListByMacroName(const QString& text, const QString& triggerName, const QString& triggerValue,
                                const QString& triggerBase);
    // `macro` is the match only when exactly one registered macro matches.
    void FindRegisteredMacro(const QString& text, int& count, MMacro*& macro) const;

    QVariantList CopyMacroList(MacroCopyListKinds kind) const;

    // The entries of the group's menu-bar menu (the display must be on).
    void GetGroupStatusMenuItemList(std::vector<GroupStatusMenuItem>& items) const;

    // ---- The editor's operations (MMacroGroupEditor.cpp)

    // A copy for `what` with copies of all its macros; the display toggle, the per-Mac sets and
    // the toggle macro keep the new group's defaults.
    std::unique_ptr<MMacroGroup> Clone(CloneFor what) const;
    virtual void EnsureUniqueActionUID();
    // Missing times stamped with now, then each macro's paste repairs.
    virtual void UpdateForPasteOrAdd();
    // Takes the macro out and destroys it.
    void DeleteMacro(MMacro* macro);
    // The last macro, in serial order, whose name matches; null when none does.
    MMacro* FindMacroByName(const QString& name) const;
    // The alphabetically first macro; null for an empty group.
    MMacro* FindFirstMacro() const;

    // The group editor's setters: each control writes its one setting straight into the group.
    void SetHotKey(uint16_t keyCode, uint32_t modifiers)
    {
        mKeyCode = keyCode;
        mModifiers = modifiers;
    }
    void SetAddToMacroPalette(bool add) { mAddToMacroPalette = add; }
    void SetAddToStatusMenu(bool add) { mAddToStatusMenu = add; }
    void SetDisplayToggle(bool display) { mDisplayToggle = display; }
    void SetPaletteUnderMouse(bool underMouse) { mPaletteUnderMouse = underMouse; }
    void SetPaletteStyle(const ThemedPaletteInfo& style) { mPaletteStyle = style; }

    void SetDisabledForThisMac(bool disabled);
    void SetDisabledForAllMacs();
    bool IsDisabledForAllMacs() const { return mEnabledExceptionMacs && mEnabledExceptionMacs->isEmpty(); }
    bool IsDisabledForMacsByDefault() const { return mEnabledExceptionMacs.has_value(); }

    // Targeting All and activation Normal.
    bool IsAlwaysActive() const;
    // For a group always active in exactly one application: true and its name without ".app"
    // (or ".xpc").
    bool IsAlwaysActiveInOneApplication(QString& name) const;

    // The group's parts as XML texts of dictionaries. A setter takes only a dictionary (up to
    // kMaximumXMLText bytes) and otherwise leaves the group as it was.
    static constexpr qsizetype kMaximumXMLText = 10 * 1024 * 1024;
    QString GetAvailableApplicationXML() const;
    void SetAvailableApplicationXML(const QString& xml);
    QString GetAvailableWindowXML() const;
    void SetAvailableWindowXML(const QString& xml);
    QString GetDisplayInMenuBarXML() const;
    void SetDisplayInMenuBarXML(const QString& xml);
    QString GetActivationXML() const;
    // Each key is checked for its type and range: an unknown kind reads Normal, a key code of
    // 65536 or more or modifiers beyond 32 bits keep the old values.
    void SetActivationXML(const QString& xml);
    // The group with all its macros, and its settings only.
    QString GetXML() const;
    QString GetGroupXML() const;
    // The group's settings with only `macro`.
    QVariantMap CopyOneMacroToPropertyListForExport(const MMacro* macro) const;
    // The one macro dictionary of such a list; none for anything else.
    static std::optional<QVariantMap> CopyOneMacroFromExportPropertyList(const QVariant& propertyList);

    // The process-wide activation records, kept across reloads (tests start afresh).
    static void ResetActivationStateForTesting();

private:
    // The activation keys, kind first.
    static const PlistFields<MMacroGroup>& ActivationFields();
    void Reset();
    // The record as stored, false when missing, without the checks of IsActivateEnabled.
    bool StoredActivateEnabled() const;
    QString ActivationConfiguration() const;
    void CheckInvalidateActivateEnabled();
    void StoreActivateEnabled(bool enabled);
    void FixUpActivationAfterLoad();
    void UnregisterAllMacros();
    void CreatePaletteIfNone();
    void CreateStatusMenuIfNone();
    void StopDeactivatorListening();
    QString StateText() const;

    std::optional<QString> mName;
    MMacroAppTarget mAppTarget;
    MFrontWindowCondition mWindowCondition{kFrontWindowAlways};
    MacroGroupActivateType mActivateType = kMacroGroupActivateNormal;
    uint16_t mKeyCode = kNoKeyCode;
    uint32_t mModifiers = 0;
    bool mAddToMacroPalette = false;
    bool mAddToStatusMenu = false;
    bool mDisplayToggle = true;
    MMacroDisplayInMenuBar mDisplayInMenuBar;
    ThemedPaletteInfo mPaletteStyle;
    bool mPaletteUnderMouse = false;
    MUIDObject mToggleMacroUID;
    std::optional<QStringList> mDisabledMacs;
    std::optional<QStringList> mEnabledExceptionMacs;
    XSerialMap<uint32_t, MMacro> mMacros;
    // Macro entries this version cannot read, saved back unchanged after the others.
    QVariantList mUnreadableMacros;
    bool mIsActiveForApplicationAndWindow = false;
    bool mAllMacrosRegistered = false;
    uint32_t mToggleMacroSerial = 0;
    std::unique_ptr<MacroGroupDisplayController> mPaletteController;
    std::unique_ptr<MacroGroupDisplayController> mStatusMenuController;
    bool mDeactivatorListening = false;
};
