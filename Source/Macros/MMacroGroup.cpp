#include "Macros/MMacroGroup.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include <QHash>

#include "Actions/Framework/HActionList.h"
#include "Defines/QVPreferences.h"
#include "Macros/GroupStatusMenuItemMacro.h"
#include "MFramework/HTimeSaved.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroText.h"
#include "Macros/MMacroUtilities.h"
#include "Macros/MacroGroupDisplays.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Macros/MMacroInsertion.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Triggers/TGroupStatusMenuTriggerManager.h"
#include "Triggers/THIDTrigger.h"
#include "Triggers/THotKeyTrigger.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTypedStringTrigger.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kMacroGroupName = QStringLiteral("Name");
const QString kActivate = QStringLiteral("Activate");
const QString kKeyCode = QStringLiteral("KeyCode");
const QString kModifiers = QStringLiteral("Modifiers");
const QString kAddToMacroPalette = QStringLiteral("AddToMacroPalette");
const QString kAddToStatusMenu = QStringLiteral("AddToStatusMenu");
const QString kPaletteUnderMouse = QStringLiteral("PaletteUnderMouse");
const QString kDisplayToggle = QStringLiteral("DisplayToggle");
const QString kTargeting = QStringLiteral("Targeting");
const QString kWindowConditionType = QStringLiteral("FocussedWindowConditionType");
const QString kWindowTitle = QStringLiteral("FocussedWindowTitle");
const QString kDisplayInMenuBar = QStringLiteral("DisplayInMenuBar");
const QString kTheme = QStringLiteral("Theme");
const QString kToggleMacroUID = QStringLiteral("ToggleMacroUID");
const QString kEnabledExceptionMacs = QStringLiteral("EnabledExceptionMacs");
const QString kDisabledMacs = QStringLiteral("DisabledMacs");
const QString kMacros = QStringLiteral("Macros");

// The activation records outlive the group objects: a toggled-on group stays on across a
// reload unless its activation configuration changed.
QHash<QString, bool>& ActivateEnabled()
{
    static QHash<QString, bool> records;
    return records;
}

QHash<QString, QString>& ActivateConfigurations()
{
    static QHash<QString, QString> records;
    return records;
}

const XIcon& FolderIcon()
{
    static const XIcon icon(QVIconRegistry::kGenericFolder);
    return icon;
}

const XIcon& PaletteBadgedFolderIcon()
{
    static const XIcon icon(FolderIcon(), XIcon(QVIconRegistry::kPaletteIcon));
    return icon;
}

const XIcon& HotKeyBadgedFolderIcon()
{
    static const XIcon icon(FolderIcon(), XIcon(QVIconRegistry::kKeyCaps));
    return icon;
}

// A list of strings, first spelling of each kept; a non-array counts as absent.
std::optional<QStringList> ReadStringSet(const QVariant& value)
{
    std::optional<QVariantList> array = PlistArray(value);
    if (!array)
        return std::nullopt;
    QStringList strings;
    for (const QVariant& element : std::as_const(*array))
        if (auto text = PlistString(element); text && !strings.contains(*text))
            strings.append(*text);
    return strings;
}

QString ThisMacUUID()
{
    return QVPreferences::MacUUID();
}

} // namespace

MMacroGroup::MMacroGroup(const QVariant& dictionary, const QVariantMap& overrides, bool displayOnly)
    : MMacroSerializedObject(dictionary)
{
    if (!displayOnly && Platform::IsEditorBuild())
        QVAssertText(MMacroInsertion::CurrentlyInserting(), "MMacroInsertion::CurrentlyInserting()");
    LoadFromPropertyList(dictionary, overrides);
}

MMacroGroup::~MMacroGroup()
{
    StopDeactivatorListening();
    KillMacroPaletteAndStatusMenu();
    DeleteAllMacros();
}

bool MMacroGroup::LooksLikeMacroGroupAndNotMacroSmartGroup(const QVariant& dictionary)
{
    std::optional<QVariantMap> map = PlistDictionary(dictionary);
    if (!map)
        QVThrow(QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
    return PlistIsArray(map->value(kMacros));
}

// ---- Loading

void MMacroGroup::Reset()
{
    DeleteAllMacros();
    if (!TakeUIDChosenForLoad())
        RecreateUID();
    mAppTarget.Reset();
    SetIsActive(true);
    mDisabledMacs.reset();
    mEnabledExceptionMacs.reset();
    mActivateType = kMacroGroupActivateNormal;
    mKeyCode = kNoKeyCode;
    mModifiers = 0;
    mAddToMacroPalette = false;
    mAddToStatusMenu = false;
    mDisplayToggle = true;
    mDisplayInMenuBar.Reset();
    mPaletteStyle = ThemedPaletteInfo();
    mPaletteUnderMouse = false;
    mToggleMacroUID.RecreateUID();
    mIsActiveForApplicationAndWindow = false;
    mAllMacrosRegistered = false;
    mToggleMacroSerial = 0;
    mWindowCondition.Reset(kFrontWindowAlways);
}

void MMacroGroup::LoadFromPropertyList(const QVariant& entry)
{
    LoadFromPropertyList(entry, QVariantMap());
}

void MMacroGroup::LoadFromPropertyList(const QVariant& entry, const QVariantMap& overrides)
{
    std::optional<QVariantMap> dictionary = PlistDictionary(entry);
    if (!dictionary)
        QVThrow(QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
    ForgetSearchRecords();
    SearchRecordsChanged();
    Reset();

    mName.reset();
    if (auto name = PlistString(dictionary->value(kMacroGroupName)))
        SetName(MMacroText::CleanName(*name));
    MMacroSerializedObject::LoadFromPropertyList(entry);

    if (IsDefaultMacroGroup())
    {
        ActivateEnabled().remove(GetUID());
        ActivateConfigurations().remove(GetUID());
    }
    else if (auto active = PlistBool(overrides.value(GetUID())))
    {
        SetIsActive(*active);
    }

    LoadActivationFromDictionary(*dictionary);
    if (dictionary->contains(kTargeting))
        mAppTarget.LoadFromPropertyList(dictionary->value(kTargeting));
    if (dictionary->contains(kDisplayInMenuBar))
        mDisplayInMenuBar.LoadFromPropertyList(dictionary->value(kDisplayInMenuBar));
    mWindowCondition.InitializeFromDictionary(*dictionary, kWindowConditionType, kWindowTitle, kFrontWindowAlways);

    FixUpActivationAfterLoad();

    // A targeting that needs applications but lists none cannot be met as meant.
    const MacroAppTargetType targeting = mAppTarget.GetTargetingType();
    if (mAppTarget.GetApplicationList().IsEmpty())
    {
        if (targeting == kMacroAppTargetIncluded || targeting == kMacroAppTargetRunning ||
            targeting == kMacroAppTargetRunningNotActive)
        {
            mAppTarget.SetTargetingType(kMacroAppTargetAll);
            SetIsActive(false);
        }
        else if (targeting == kMacroAppTargetExcluded || targeting == kMacroAppTargetNotRunning)
        {
            mAppTarget.SetTargetingType(kMacroAppTargetAll);
        }
    }

    if (auto theme = PlistDictionary(dictionary->value(kTheme)))
        mPaletteStyle.LoadFromPropertyList(*theme);
    if (auto toggleUID = PlistString(dictionary->value(kToggleMacroUID));
        toggleUID && !toggleUID->isEmpty() && !MUIDObject::UIDInUse(*toggleUID))
        mToggleMacroUID.SetUID(*toggleUID);
    mDisabledMacs = ReadStringSet(dictionary->value(kDisabledMacs));
    mEnabledExceptionMacs = ReadStringSet(dictionary->value(kEnabledExceptionMacs));
    if (mEnabledExceptionMacs && mDisabledMacs)
    {
        QVAssertMessage(!mDisabledMacs, "!mDisabledMacs");
        mDisabledMacs.reset();
    }

    if (IsDefaultMacroGroup())
    {
        mAppTarget.Reset();
        mWindowCondition.Reset(kFrontWindowAlways);
        mActivateType = kMacroGroupActivateNormal;
        SetIsActive(true);
        mDisabledMacs.reset();
        mEnabledExceptionMacs.reset();
    }

    std::optional<QVariantList> macros = PlistArray(dictionary->value(kMacros));
    if (!macros)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Macros\"), macros )"));
    mUnreadableMacros.clear();
    for (const QVariant& element : std::as_const(*macros))
    {
        try
        {
            auto macro = std::make_unique<MMacro>(element);
            if (auto active = PlistBool(overrides.value(macro->GetUID())))
                macro->SetIsActive(*active);
            InsertMacro(macro.release());
        }
        catch (const XException& exception)
        {
            // A broken macro costs only itself, and is kept for the next save.
            QVLog("always", "Macro group “%@” (%@) keeps a macro it cannot read: %@", GetName(), GetUID(),
                  exception.Message());
            mUnreadableMacros.append(element);
        }
    }
}

const PlistFields<MMacroGroup>& MMacroGroup::ActivationFields()
{
    using Group = MMacroGroup;
    // A key code or modifier mask outside its type's range reads as none.
    static const PlistFields<Group> fields{
        PlistKey<&Group::mActivateType>(kActivate, kMacroGroupActivateTypes, PlistWrite::Always),
        PlistKey<&Group::mKeyCode>(kKeyCode, kNoKeyCode, PlistWrite::Always),
        PlistKey<&Group::mModifiers>(kModifiers, 0, PlistWrite::Always),
        PlistKey<&Group::mAddToMacroPalette>(kAddToMacroPalette, false, PlistWrite::Always),
        PlistKey<&Group::mAddToStatusMenu>(kAddToStatusMenu, false, PlistWrite::Always),
        PlistKey<&Group::mPaletteUnderMouse>(kPaletteUnderMouse, false, PlistWrite::Always),
        PlistKey<&Group::mDisplayToggle>(kDisplayToggle, true),
    };
    return fields;
}

void MMacroGroup::LoadActivationFromDictionary(const QVariantMap& dictionary)
{
    ActivationFields().Load(*this, dictionary);
}

void MMacroGroup::SaveActivationToDictionary(QVariantMap& dictionary, bool compact) const
{
    // The compact form of a Normal group says only that.
    if (compact && mActivateType == kMacroGroupActivateNormal)
        dictionary.insert(kActivate, kMacroGroupActivateTypes.StoredName(mActivateType));
    else
        ActivationFields().Save(*this, dictionary);
}

// ---- Saving

QVariantMap MMacroGroup::CopyToPropertyList() const
{
    return CopyToPropertyList(kCopyMacroGroupAllMacros, nullptr, false);
}

QVariantMap MMacroGroup::CopyToPropertyList(CopyMacroGroupInclusion inclusion, const MMacro* macro, bool compact) const
{
    QVariantMap dictionary = MMacroSerializedObject::CopyToPropertyList();
    if (mName && !mName->isEmpty())
        dictionary.insert(kMacroGroupName, *mName);
    SaveActivationToDictionary(dictionary, compact);
    if (!(compact && mAppTarget.GetTargetingType() == kMacroAppTargetAll))
        dictionary.insert(kTargeting, mAppTarget.CopyToPropertyList());
    if (mWindowCondition.GetType() != kFrontWindowAlways)
        mWindowCondition.SaveToDictionary(dictionary, kWindowConditionType, kWindowTitle);
    if (mDisplayInMenuBar.GetDisplay())
        dictionary.insert(kDisplayInMenuBar, mDisplayInMenuBar.CopyToPropertyList());
    if (!mPaletteStyle.GetUseDefaultInstead())
        dictionary.insert(kTheme, mPaletteStyle.GetPropertyList());
    dictionary.insert(kToggleMacroUID, mToggleMacroUID.GetUID());
    if (mEnabledExceptionMacs)
        dictionary.insert(kEnabledExceptionMacs, *mEnabledExceptionMacs);
    else if (mDisabledMacs && !mDisabledMacs->isEmpty())
        dictionary.insert(kDisabledMacs, *mDisabledMacs);

    switch (inclusion)
    {
    case kCopyMacroGroupNoMacros:
        break;
    case kCopyMacroGroupOneMacro:
    {
        QVAssertMessage(macro, "macro");
        QVariantList macros;
        if (macro)
            macros.append(macro->CopyToPropertyList());
        dictionary.insert(kMacros, macros);
        break;
    }
    case kCopyMacroGroupAllMacros:
    {
        QVariantList macros;
        macros.reserve(qsizetype(mMacros.Count()));
        mMacros.ApplyBlock([&](uint32_t, MMacro* each) { macros.append(each->CopyToPropertyList()); });
        macros.append(mUnreadableMacros);
        dictionary.insert(kMacros, macros);
        break;
    }
    }
    return dictionary;
}

QString MMacroGroup::SerializedObjectKindName() const
{
    return qvr::localized(QStringLiteral("SOKMacroGroup"));
}

// ---- Names and icons

QString MMacroGroup::GetName() const
{
    if (mName && !mName->isEmpty())
        return *mName;
    return qvr::localized(QStringLiteral("qvUntitledMacroGroup"));
}

void MMacroGroup::SetName(const QString& name)
{
    ForgetSearchRecords();
    SearchRecordsChanged();
    mName.reset();
    if (name.isEmpty() || name == qvr::localized(QStringLiteral("qvUntitledMacroGroup")))
        return;
    mName = MMacroText::CleanName(name);
}

QString MMacroGroup::GetUnambiguousName() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvMacroGroupUnambiguousName")), GetName());
}

bool MMacroGroup::IsDefaultMacroGroup() const
{
    return mName && *mName == qvr::localized(QStringLiteral("hkDefaultMacroGroupName"));
}

XIcon MMacroGroup::GetXIcon() const
{
    if (HasCustomIcon())
        return GetCustomIcon();
    switch (mActivateType)
    {
    case kMacroGroupActivateNormal:
        return FolderIcon();
    case kMacroGroupActivateOnceAfterTrigger:
    case kMacroGroupActivateToggleWithTrigger:
        return HotKeyBadgedFolderIcon();
    default:
        return PaletteBadgedFolderIcon();
    }
}

XIcon MMacroGroup::GetXIconForPalette() const
{
    return HasCustomIcon() ? GetCustomIcon() : XIcon();
}

XIcon MMacroGroup::GetXIconWithDisabledBadge() const
{
    XIcon icon = GetXIcon();
    return IsActiveForThisMac() ? icon : icon.DimmedIcon();
}

void MMacroGroup::Edit()
{
    MMacro::AsyncEdit(GetUID(), 0);
}

// ---- Times and sizes

bool MMacroGroup::SetTimesIfNotSet(double time)
{
    bool changed = MMacroSerializedObject::SetTimesIfNotSet(time);
    mMacros.ApplyBlock([&](uint32_t, MMacro* macro) { changed = macro->SetTimesIfNotSet(time) || changed; });
    return changed;
}

bool MMacroGroup::SetTimesIfNotSet()
{
    return SetTimesIfNotSet(Platform::Clock::Get().AbsoluteTime());
}

double MMacroGroup::GetModificationTime() const
{
    double latest = CreationTime();
    mMacros.ApplyBlock([&](uint32_t, MMacro* macro) {
        if (!macro->GetExcludeFromModificationTime())
            latest = std::max(latest, macro->GetModificationTime());
    });
    return latest;
}

int64_t MMacroGroup::GetSize() const
{
    int64_t size = 0;
    mMacros.ApplyBlock([&](uint32_t, MMacro* macro) { size += macro->GetSize(); });
    return size;
}

// ---- Per-Mac disabling and activation records

bool MMacroGroup::IsGloballyActive() const
{
    return mAppTarget.GetTargetingType() == kMacroAppTargetAll &&
           mWindowCondition == MFrontWindowCondition(kFrontWindowAlways);
}

bool MMacroGroup::IsDisabledForThisMac() const
{
    if (mEnabledExceptionMacs)
        return !mEnabledExceptionMacs->contains(ThisMacUUID());
    return mDisabledMacs && mDisabledMacs->contains(ThisMacUUID());
}

bool MMacroGroup::IsActivateEnabledDefined() const
{
    return ActivateEnabled().contains(GetUID());
}

bool MMacroGroup::IsActivateEnabled() const
{
    auto it = ActivateEnabled().constFind(GetUID());
    QVAssertMessage(it != ActivateEnabled().constEnd(), "IsActivateEnabledDefined()");
    const bool enabled = it != ActivateEnabled().constEnd() && it.value();
    QVLog("MacroGroupToggle", "IsActivateEnabled %@ -> %d", GetName(), enabled ? 1 : 0);
    return enabled;
}

bool MMacroGroup::StoredActivateEnabled() const
{
    return ActivateEnabled().value(GetUID(), false);
}

QString MMacroGroup::ActivationConfiguration() const
{
    return QVFormat("%d-%@-%@-%@", IsActive() ? 1 : 0, kMacroGroupActivateTypes.StoredName(mActivateType),
                    mWindowCondition.ConfigurationHash(), mAppTarget.ConfigurationHash());
}

void MMacroGroup::StoreActivateEnabled(bool enabled)
{
    if (enabled)
        QVLog("MacroGroupToggle", "SetIsActivateEnabled %@", GetName());
    else
        QVLog("MacroGroupToggle", "ClearIsActivateEnabled %@", GetName());
    ActivateEnabled().insert(GetUID(), enabled);
    ActivateConfigurations().insert(GetUID(), ActivationConfiguration());
}

void MMacroGroup::CheckInvalidateActivateEnabled()
{
    auto it = ActivateConfigurations().constFind(GetUID());
    if (it != ActivateConfigurations().constEnd() && it.value() != ActivationConfiguration())
    {
        ActivateEnabled().remove(GetUID());
        ActivateConfigurations().remove(GetUID());
        QVLog("MacroGroupToggle", "gIsActivateEnables reverted to default for %@", GetName());
    }
}

void MMacroGroup::FixUpActivationAfterLoad()
{
    CheckInvalidateActivateEnabled();
    switch (mActivateType)
    {
    case kMacroGroupActivateOnceAfterTrigger:
    case kMacroGroupActivateOnceWithPalette:
    case kMacroGroupActivateActiveAndOnceWithPalette:
        StoreActivateEnabled(false);
        break;
    case kMacroGroupActivateToggleWithTrigger:
    case kMacroGroupActivateWithPalette:
    case kMacroGroupActivateActiveAndWithPalette:
        if (!IsActivateEnabledDefined())
            StoreActivateEnabled(false);
        break;
    case kMacroGroupActivateNormal:
    case kMacroGroupActivateAlwaysWithPalette:
    case kMacroGroupActivateActiveAndAlwaysWithPalette:
        if (!IsActivateEnabledDefined())
            StoreActivateEnabled(true);
        break;
    }
}

void MMacroGroup::ResetActivationStateForTesting()
{
    ActivateEnabled().clear();
    ActivateConfigurations().clear();
}

// ---- Macros

void MMacroGroup::InsertMacro(MMacro* macro)
{
    macro->SetOwningGroup(this);
    mMacros.Insert(macro->SerialNumber(), macro);
}

void MMacroGroup::ForgetSearchRecords()
{
    std::vector<MMacro*> macros;
    mMacros.GetValues(macros);
    for (MMacro* macro : macros)
        macro->ForgetSearchRecords();
}

void MMacroGroup::RemoveMacro(MMacro* macro)
{
    if (macro->mOwningGroup == this)
        macro->mOwningGroup = nullptr;
    macro->ForgetSearchRecords();
    SearchRecordsChanged();
    if (mMacros.Find(macro->SerialNumber()) == macro)
        mMacros.RemoveValue(macro->SerialNumber());
}

void MMacroGroup::DeleteAllMacros()
{
    std::vector<MMacro*> macros;
    mMacros.GetValues(macros);
    mMacros.RemoveAllValues();
    for (MMacro* macro : macros)
    {
        macro->mOwningGroup = nullptr;
        delete macro;
    }
}

void MMacroGroup::Retire()
{
    StopDeactivatorListening();
    KillMacroPaletteAndStatusMenu();
    mMacros.ApplyBlock([](uint32_t, MMacro* macro) {
        macro->RemoveAllTriggers();
        macro->LeaveUIDRegistry();
    });
    LeaveUIDRegistry();
    mToggleMacroUID.ReleaseUID();
}

bool MMacroGroup::DeleteMacrosWithin(const Platform::SliceTimer& timer, double seconds)
{
    std::vector<MMacro*> macros;
    mMacros.GetValues(macros);
    for (MMacro* macro : macros)
    {
        if (timer.ElapsedSeconds() >= seconds)
            return false;
        mMacros.RemoveValue(macro->SerialNumber());
        macro->mOwningGroup = nullptr;
        delete macro;
    }
    return true;
}

void MMacroGroup::DoForEveryMacro(const std::function<void(MMacro*)>& block) const
{
    std::vector<MMacro*> macros;
    mMacros.GetValues(macros);
    for (MMacro* macro : macros)
        block(macro);
}

void MMacroGroup::GetEveryMacro(std::vector<MMacro*>& macros) const
{
    mMacros.GetValues(macros);
}

void MMacroGroup::GetAvailableMacros(std::vector<MMacro*>& macros) const
{
    mMacros.ApplyBlock([&](uint32_t, MMacro* macro) {
        if (macro->TriggersRegistered())
            macros.push_back(macro);
    });
}

int MMacroGroup::DoActionListByMacroName(const QString& text, const QString& triggerName, const QString& triggerValue,
                                         const QString& triggerBase)
{
    std::vector<MMacro*> matching;
    mMacros.ApplyBlock([&](uint32_t, MMacro* macro) {
        if (macro->TriggersRegistered() && macro->NameOrUIDMatches(text))
            matching.push_back(macro);
    });
    for (MMacro* macro : matching)
        macro->DoActionList(kDisplayInList, triggerBase, triggerName, triggerValue);
    return int(matching.size());
}

void MMacroGroup::FindRegisteredMacro(const QString& text, int& count, MMacro*& macro) const
{
    count = 0;
    MMacro* found = nullptr;
    mMacros.ApplyBlock([&](uint32_t, MMacro* each) {
        if (each->TriggersRegistered() && each->NameOrUIDMatches(text))
        {
            ++count;
            found = each;
        }
    });
    macro = count == 1 ? found : nullptr;
}

QVariantList MMacroGroup::CopyMacroList(MacroCopyListKinds kind) const
{
    QVariantList list;
    auto baseEntry = [](const MMacro* macro, const QString& nameKey) {
        const QString name = macro->GetName();
        QVariantMap entry;
        entry.insert(QStringLiteral("sort"), name);
        entry.insert(nameKey, MMacroText::WithoutSortingCharacters(name));
        entry.insert(QStringLiteral("uid"), macro->GetUID());
        return entry;
    };
    auto hotKeyEntry = [&](const MMacro* macro, THotKeyTrigger* trigger) {
        QVariantMap entry = baseEntry(macro, QStringLiteral("name"));
        entry.insert(QStringLiteral("key"), trigger->GetKeystrokeText());
        entry.insert(QStringLiteral("keycode"), qint64(trigger->GetKeyCode()));
        entry.insert(QStringLiteral("modifiers"), qint64(trigger->GetModifiers()));
        return entry;
    };

    std::vector<MMacro*> macros;
    mMacros.GetValues(macros);
    for (MMacro* macro : macros)
    {
        const bool registered = macro->TriggersRegistered();
        switch (kind)
        {
        case kMacroCopyListAllNameUID:
            if (registered)
                list.append(baseEntry(macro, QStringLiteral("name")));
            break;
        case kMacroCopyListPublicNameUID:
            if (registered && std::any_of(macro->GetTriggerList().begin(), macro->GetTriggerList().end(),
                                          [](const auto& t) { return t->GetTriggerType() == kTriggerTypePublicWeb; }))
                list.append(baseEntry(macro, QStringLiteral("name")));
            break;
        case kMacroCopyListAllCommandKeys:
        case kMacroCopyListAllCommandKeysAndTypedString:
            if (!registered)
                break;
            for (const auto& trigger : macro->GetTriggerList())
            {
                if (THotKeyTrigger* hotKey = trigger->GetAsHotKeyTrigger())
                {
                    list.append(hotKeyEntry(macro, hotKey));
                }
                else if (kind == kMacroCopyListAllCommandKeysAndTypedString)
                {
                    if (TTypedStringTrigger* typed = trigger->GetAsTypedStringTrigger())
                    {
                        QVariantMap entry = baseEntry(macro, QStringLiteral("namev2"));
                        entry.insert(QStringLiteral("triggerstring"), typed->GetTypedString());
                        list.append(entry);
                    }
                    else if (THIDTrigger* hid = trigger->GetAsHIDTrigger())
                    {
                        QVariantMap entry = baseEntry(macro, QStringLiteral("namev3"));
                        entry.insert(QStringLiteral("key"), hid->GetShortDescription());
                        entry.insert(QStringLiteral("longkey"), hid->GetLongKeyDescription());
                        list.append(entry);
                    }
                }
            }
            break;
        case kMacroCopyListAllMacros:
        {
            QVariantMap entry = baseEntry(macro, QStringLiteral("name"));
            entry.insert(QStringLiteral("enabled"), macro->IsActive());
            entry.insert(QStringLiteral("active"), registered);
            QVariantList triggers;
            for (const auto& trigger : macro->GetTriggerList())
            {
                QVariantMap description;
                description.insert(QStringLiteral("type"), trigger->GetTriggerTypeDescription());
                description.insert(QStringLiteral("short"), trigger->GetShortDescription());
                description.insert(QStringLiteral("description"), trigger->GetDescription());
                triggers.append(description);
            }
            entry.insert(QStringLiteral("triggers"), triggers);
            entry.insert(QStringLiteral("created"), macro->CreationTime());
            entry.insert(QStringLiteral("modified"), macro->GetModificationTime());
            entry.insert(QStringLiteral("lastused"), HTimeSaved::GetLastExecuted(macro->GetUID()));
            entry.insert(QStringLiteral("used"), qint64(HTimeSaved::GetExecutedCount(macro->GetUID())));
            entry.insert(QStringLiteral("saved"), HTimeSaved::GetTimeSaved(macro->GetUID()));
            list.append(entry);
            break;
        }
        }
    }

    auto sortKey = [](const QVariant& entry) {
        const QVariantMap map = PlistDictionary(entry).value_or(QVariantMap());
        for (const char* key : {"sort", "name", "namev2"})
            if (auto text = PlistString(map.value(QLatin1String(key))))
                return *text;
        return QString();
    };
    std::stable_sort(list.begin(), list.end(), [&](const QVariant& a, const QVariant& b) {
        return MMacroText::LocalizedStandardCompare(sortKey(a), sortKey(b)) < 0;
    });
    return list;
}

// ---- Menu-bar menu

void MMacroGroup::GetGroupStatusMenuItemList(std::vector<GroupStatusMenuItem>& items) const
{
    QVAssertMessage(GetDisplayInMenuBar().GetDisplay(), "GetDisplayInMenuBar().GetDisplay()");
    auto* manager = dynamic_cast<TGroupStatusMenuTriggerManager*>(
        TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypeGroupStatusMenu));
    const size_t first = items.size();
    mMacros.ApplyBlock([&](uint32_t, MMacro* macro) {
        if (!macro->TriggersRegistered() || macro->GetHideFromInspector())
            return;
        if (manager && manager->MacroContainsGroupStatusMenuTrigger(macro->GetUID()))
        {
            items.push_back(GroupStatusMenuItemMacro::Make(macro, manager->GroupStatusMenuTriggerOfMacro(macro->GetUID())));
        }
        else if (mDisplayInMenuBar.GetIncludeAllMacros())
        {
            items.push_back(GroupStatusMenuItemMacro::Make(macro, nullptr));
        }
    });
    std::stable_sort(items.begin() + qsizetype(first), items.end());
}

// ---- Searching

void MMacroGroup::AddMatchStrings(StringSearchee& searchee) const
{
    searchee.AddGroup(GetName());
    mAppTarget.AddGroupMatchStrings(searchee);
    mDisplayInMenuBar.AddGroupMatchStrings(searchee);
    if (IsGloballyActive())
        searchee.AddGlobal();
}

// ---- Activation

namespace
{

const QString kUpdateActiveMacrosPalette = QStringLiteral("QV_UpdateActiveMacrosPalette");

void PostUpdateActiveMacrosPalette()
{
    XNotificationCenter::PostNotification(kUpdateActiveMacrosPalette, std::nullopt, true);
}

bool KindHasPalette(MacroGroupActivateType type)
{
    return type == kMacroGroupActivateWithPalette || type == kMacroGroupActivateAlwaysWithPalette ||
           type == kMacroGroupActivateActiveAndWithPalette || type == kMacroGroupActivateActiveAndAlwaysWithPalette;
}

} // namespace

QString MMacroGroup::StateText() const
{
    return QVFormat("(IsActive=%d,IsActiveForThisMac=%d,IsActivateEnabled=%d,mIsActiveForApplicationAndWindow=%d)",
                    IsActive() ? 1 : 0, IsActiveForThisMac() ? 1 : 0,
                    StoredActivateEnabled() ? 1 : 0, mIsActiveForApplicationAndWindow ? 1 : 0);
}

bool MMacroGroup::IsAlwaysActiveOrActivateEnabled() const
{
    return IsDefaultMacroGroup() || mActivateType == kMacroGroupActivateActiveAndOnceWithPalette ||
           mActivateType == kMacroGroupActivateActiveAndWithPalette ||
           mActivateType == kMacroGroupActivateActiveAndAlwaysWithPalette || IsActivateEnabled();
}

void MMacroGroup::UnregisterAllMacros()
{
    mMacros.ApplyBlock([](uint32_t, MMacro* macro) { macro->UnregisterTriggers(); });
    mAllMacrosRegistered = false;
}

void MMacroGroup::CreatePaletteIfNone()
{
    if (mPaletteController)
        return;
    QVLog("MacroGroupToggle", "mActivateMacroGroupPalette Create %@", GetName());
    mPaletteController = MacroGroupDisplays::Get().NewMacroGroupPalette(*this);
}

void MMacroGroup::CreateStatusMenuIfNone()
{
    if (mStatusMenuController || !mDisplayInMenuBar.GetDisplay())
        return;
    QVLog("MacroGroupToggle", "mGroupStatusMenuController Create %@", GetName());
    mStatusMenuController = MacroGroupDisplays::Get().NewGroupStatusMenuController(*this);
}

void MMacroGroup::SetActiveForApplicationAndWindow()
{
    mIsActiveForApplicationAndWindow = true;
    MaybeRegisterMacroTriggers();
}

void MMacroGroup::MaybeRegisterMacroTriggers()
{
    QVAssertMessage(mIsActiveForApplicationAndWindow, "mIsActiveForApplicationAndWindow");
    QVLog("register", "MaybeRegisterMacroTriggers set %@ %@", GetName(), StateText());
    if (!IsActiveForThisMac())
        return;
    if (IsAlwaysActiveOrActivateEnabled())
    {
        QVLog("register", "Apply Macro RegisterTriggers (IsActive=%d,IsActivateEnabled=%d,mIsActiveForApplicationAndWindow=%d)",
              IsActive() ? 1 : 0, StoredActivateEnabled() ? 1 : 0,
              mIsActiveForApplicationAndWindow ? 1 : 0);
        mMacros.ApplyBlock([](uint32_t, MMacro* macro) { macro->RegisterTriggers(); });
        mAllMacrosRegistered = true;
        CreateStatusMenuIfNone();
        if (IsActivateEnabled() && KindHasPalette(mActivateType))
            CreatePaletteIfNone();
    }
    else if (!mAllMacrosRegistered && mToggleMacroSerial != 0)
    {
        MMacro* toggle = mMacros.Find(mToggleMacroSerial);
        QVAssertMessage(toggle, "macro");
        if (toggle)
        {
            QVLog("register",
                  "Apple RegisterTriggers to Toggle Macro %@ (IsActive=%d,IsActivateEnabled=%d,"
                  "mIsActiveForApplicationAndWindow=%d)",
                  GetName(), IsActive() ? 1 : 0, StoredActivateEnabled() ? 1 : 0,
                  mIsActiveForApplicationAndWindow ? 1 : 0);
            toggle->RegisterTriggers();
        }
    }
}

void MMacroGroup::SetInactiveForApplicationAndWindow()
{
    mIsActiveForApplicationAndWindow = false;
    QVLog("register", "SetInactiveForApplicationAndWindow set %@ %@", GetName(), StateText());
    if (mDeactivatorListening)
    {
        StopDeactivatorListening();
        KillMacroPaletteAndStatusMenu();
        if (IsActivateEnabledDefined() && IsActivateEnabled())
            ClearIsActivateEnabled(false);
    }
    else
    {
        KillMacroPaletteAndStatusMenu();
    }
    UnregisterAllMacros();
    PostUpdateActiveMacrosPalette();
}

void MMacroGroup::SetIsActivateEnabled(bool show, bool palette)
{
    QVAssertMessage(!(show && palette), "!(show && palette)");
    QVLog("MacroGroupToggle", "SetIsActivateEnabled set %@ (IsActive=%d,IsActiveForThisMac=%d,IsActivateEnabled=%d,"
                              "mIsActiveForApplicationAndWindow=%d, show=%d, palette=%d)",
          GetName(), IsActive() ? 1 : 0, IsActiveForThisMac() ? 1 : 0,
          StoredActivateEnabled() ? 1 : 0, mIsActiveForApplicationAndWindow ? 1 : 0,
          show ? 1 : 0, palette ? 1 : 0);
    const bool wasEnabled = IsActivateEnabledDefined() && IsActivateEnabled();
    StoreActivateEnabled(true);
    MaybeRegisterMacroTriggers();
    if (palette)
        CreatePaletteIfNone();
    CreateStatusMenuIfNone();
    if (show && !wasEnabled)
    {
        QVLog("MacroGroupToggle", "ToggleMacroGroupController Show On %@", GetName());
        MacroGroupDisplays::Get().ShowToggle(*this, true);
    }
}

void MMacroGroup::ClearIsActivateEnabled(bool show)
{
    QVLog("MacroGroupToggle", "ClearIsActivateEnabled set %@ (IsActive=%d,IsActiveForThisMac=%d,IsActivateEnabled=%d,"
                              "mIsActiveForApplicationAndWindow=%d,IsDefaultMacroGroup=%d,show=%d)",
          GetName(), IsActive() ? 1 : 0, IsActiveForThisMac() ? 1 : 0,
          StoredActivateEnabled() ? 1 : 0, mIsActiveForApplicationAndWindow ? 1 : 0,
          IsDefaultMacroGroup() ? 1 : 0, show ? 1 : 0);
    const bool wasEnabled = IsActivateEnabledDefined() && IsActivateEnabled();
    if (!IsDefaultMacroGroup())
    {
        StoreActivateEnabled(false);
        UnregisterAllMacros();
        if (mIsActiveForApplicationAndWindow)
        {
            QVLog("MacroGroupToggle", "Re-RegisterMacroTriggers %@", GetName());
            MaybeRegisterMacroTriggers();
        }
    }
    if (mAllMacrosRegistered)
        KillJustMacroPalette();
    else
        KillMacroPaletteAndStatusMenu();
    if (show && wasEnabled && !mAllMacrosRegistered)
    {
        QVLog("MacroGroupToggle", "ToggleMacroGroupController Show Off %@", GetName());
        MacroGroupDisplays::Get().ShowToggle(*this, false);
    }
}

void MMacroGroup::DoMacroGroupToggle(MacroGroupToggleMode mode, bool show)
{
    QVLog("MacroGroupToggle", "DoMacroGroupToggle mode %d set %@ %@", int(mode), GetName(), StateText());
    StopDeactivatorListening();
    if (IsActiveForThisMac() && mIsActiveForApplicationAndWindow)
    {
        QVLog("MacroGroupToggle", "IsActiveForThisMac() && mIsActiveForApplicationAndWindow %@)", GetName());
        if (mode == kMacroGroupToggleInternalAutomatic)
        {
            switch (mActivateType)
            {
            case kMacroGroupActivateNormal:
                QVAssertMessage(false, "mActivateType != kMacroGroupActivateNormal");
                break;
            case kMacroGroupActivateOnceAfterTrigger:
                mode = kMacroGroupToggleOnce;
                break;
            case kMacroGroupActivateToggleWithTrigger:
                mode = kMacroGroupToggleToggle;
                break;
            case kMacroGroupActivateOnceWithPalette:
            case kMacroGroupActivateActiveAndOnceWithPalette:
                mode = kMacroGroupToggleOnceWithPalette;
                break;
            case kMacroGroupActivateWithPalette:
            case kMacroGroupActivateAlwaysWithPalette:
            case kMacroGroupActivateActiveAndWithPalette:
            case kMacroGroupActivateActiveAndAlwaysWithPalette:
                if (mPaletteController)
                    Deactivator();
                else
                    SetIsActivateEnabled(false, true);
                break;
            }
        }
        const bool enabled = IsActivateEnabledDefined() && IsActivateEnabled();
        switch (mode)
        {
        case kMacroGroupToggleInternalAutomatic:
            break;
        case kMacroGroupToggleOnce:
            SetIsActivateEnabled(show, false);
            StartDeactivatorListening();
            break;
        case kMacroGroupToggleActivate:
            SetIsActivateEnabled(show, false);
            break;
        case kMacroGroupToggleDeactivate:
            ClearIsActivateEnabled(show);
            break;
        case kMacroGroupToggleToggle:
            if (enabled)
                ClearIsActivateEnabled(show);
            else
                SetIsActivateEnabled(show, false);
            break;
        case kMacroGroupToggleOnceWithPalette:
            SetIsActivateEnabled(false, true);
            StartDeactivatorListening();
            break;
        case kMacroGroupToggleShowPalette:
            SetIsActivateEnabled(false, true);
            break;
        case kMacroGroupToggleHidePalette:
            ClearIsActivateEnabled(false);
            break;
        case kMacroGroupToggleTogglePalette:
            if (mPaletteController)
                ClearIsActivateEnabled(false);
            else
                SetIsActivateEnabled(false, true);
            break;
        }
    }
    PostUpdateActiveMacrosPalette();
}

void MMacroGroup::AdjustMacroForEnableToggle(MMacro* macro)
{
    QVAssertMessage(macro && macro->GetOwningGroup() == this, "inMacro->GetOwningGroup() == this");
    if (!macro || macro->GetOwningGroup() != this)
        return;
    if (!IsActive() || IsDisabledForThisMac() || !mIsActiveForApplicationAndWindow ||
        !IsAlwaysActiveOrActivateEnabled() || !macro->IsActive())
        macro->UnregisterTriggers();
    else if (!macro->TriggersRegistered())
        macro->RegisterTriggers();
    if (mPaletteController)
        mPaletteController->Resetup();
    if (mStatusMenuController)
        mStatusMenuController->Resetup();
}

void MMacroGroup::StartDeactivatorListening()
{
    PostUpdateActiveMacrosPalette();
    if (mDeactivatorListening)
        return;
    mDeactivatorListening = true;
    MacroDeactivator::Listen(this);
}

void MMacroGroup::StopDeactivatorListening()
{
    if (!mDeactivatorListening)
        return;
    mDeactivatorListening = false;
    MacroDeactivator::Unlisten(this);
}

void MMacroGroup::HandleMacroDeactivator()
{
    QVLog("MacroGroupToggle", "HandleMacroDeactivator");
    if (mDeactivatorListening)
        Deactivator();
}

void MMacroGroup::Deactivator()
{
    QVLog("MacroGroupToggle", "Deactivator for %@", GetName());
    StopDeactivatorListening();
    KillJustMacroPalette();
    if (IsActivateEnabledDefined() && IsActivateEnabled())
        ClearIsActivateEnabled(false);
    PostUpdateActiveMacrosPalette();
}

void MMacroGroup::MacroGroupPaletteClosed()
{
    QVLog("MacroGroupToggle", "MacroGroupPaletteClosed for %@", GetName());
    if (!mPaletteController)
        return;
    mPaletteController.reset();
    Deactivator();
}

void MMacroGroup::KillJustMacroPalette()
{
    if (auto palette = std::move(mPaletteController))
    {
        QVLog("MacroGroupToggle", "mActivateMacroGroupPalette Kill %@", GetName());
        palette->Kill();
    }
}

void MMacroGroup::KillMacroPaletteAndStatusMenu()
{
    KillJustMacroPalette();
    if (auto menu = std::move(mStatusMenuController))
    {
        QVLog("MacroGroupToggle", "mGroupStatusMenuController Kill %@", GetName());
        menu->Kill();
    }
}

void MMacroGroup::AddInternalMacros()
{
    QVAssertMessage(IsActiveForThisMac(), "IsActiveForThisMac()");
    std::vector<std::pair<MMacro*, HBaseAction*>> quickMacroActions;
    mMacros.ApplyBlock([&](uint32_t, MMacro* macro) {
        if (!macro->IsActive())
            return;
        // One walk: the list is linked, so reaching each action by index would cost a walk each.
        const auto actions = macro->GetActionList();
        for (const auto& action : *actions)
            if (action && action->GetActionType() == HActionType::QuickMacro)
                quickMacroActions.emplace_back(macro, action.get());
    });
    for (const auto& [macro, action] : quickMacroActions)
        MMacroUtilities::AddQuickMacro(macro, action);
    if (mActivateType != kMacroGroupActivateNormal)
        mToggleMacroSerial = MMacroUtilities::AddMacroGroupToggleMacro(this);
}

namespace
{
// Collation keys of macro names, kept across loads: a group palette lists its macros again after
// every reload, and collating a thousand names is most of listing them. A key depends only on the
// name (the collator is the process's own); past the bound the table starts again.
class KeptNameSortKeys
{
public:
    QByteArray Key(const QString& name)
    {
        std::lock_guard lock(mMutex);
        const auto found = mKeys.find(name);
        if (found != mKeys.end())
            return found->second;
        if (mKeys.size() >= kBound)
            mKeys.clear();
        return mKeys.emplace(name, QVLocalizedStandardSortKey(name)).first->second;
    }

private:
    static constexpr size_t kBound = 16384;
    std::mutex mMutex;
    std::unordered_map<QString, QByteArray> mKeys;
};

KeptNameSortKeys& NameSortKeys()
{
    static KeptNameSortKeys kept;
    return kept;
}
} // namespace

void MMacroGroup::GetMacroPaletteItemList(std::vector<MacroPaletteItem>& items) const
{
    const size_t first = items.size();
    // Sorted by the macros' names as they stand now (an entry's sort name is its macro's name),
    // each name collated once: its key orders as the whole comparison does.
    std::vector<std::pair<QByteArray, MacroPaletteItem>> named;
    mMacros.ApplyBlock([&](uint32_t serial, MMacro* macro) {
        if (!macro->TriggersRegistered() || (mToggleMacroSerial != 0 && serial == mToggleMacroSerial))
            return;
        named.emplace_back(NameSortKeys().Key(macro->GetName()),
                           MacroPaletteItem::ForMacro(macro->GetUID(), QStringLiteral("TriggerByMacroGroupPalette")));
    });
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    items.reserve(first + named.size());
    for (auto& [name, item] : named)
        items.push_back(std::move(item));
}
