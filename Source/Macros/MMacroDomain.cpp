#include "Macros/MMacroDomain.h"

#include <algorithm>

#include "MFramework/WindowMonitor.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroInsertion.h"
#include "Macros/MMacroSmartGroup.h"
#include "Macros/MMacroText.h"
#include "Macros/MacroGroupDisplays.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "MFramework/CSClipboardDomain.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

MMacroDomain* gMacroDomain = nullptr;
std::optional<QString> gLastLoadUUID = QStringLiteral("NONE-YET");

const QString kMacroGroups = QStringLiteral("MacroGroups");
const QString kMacroDefaultsVersion = QStringLiteral("MacroDefaultsVersion");
const QString kMacroPreferencesVersion = QStringLiteral("MacroPreferencesVersion");
const QString kPreferenceSavedDate = QStringLiteral("PreferenceSavedDate");
const QString kPreferenceSaveUUID = QStringLiteral("PreferenceSaveUUID");
const QString kFrontWindowTitleChanges = QStringLiteral("QV_FrontWindowTitleChanges");
const QString kAdjustedMacrosForApp = QStringLiteral("QV_AdjustedMacrosForApp");
const char* const kTimingCategory = "RunningApplicatioNotification";

uint32_t ReadVersion(const QVariant& value)
{
    return uint32_t(PlistIntegerIn(value, 0, UINT32_MAX).value_or(0));
}

uint64_t Now()
{
    return Platform::Clock::Get().MediaTime();
}

// Runs the trigger managers' bracket around a change of registered macros.
struct AdjustingMacros
{
    AdjustingMacros() { TTriggerManagerDomain::WillAdjustMacros(); }
    ~AdjustingMacros() { TTriggerManagerDomain::DidAdjustMacros(); }
};

} // namespace

MMacroDomain::MMacroDomain()
{
    if (gMacroDomain)
        QVThrow(QStringLiteral("gMacroDomain == nullptr"));
    gMacroDomain = this;
    CSClipboardDomain::Start();
    // The window monitor runs in the engine only.
    if (!Platform::IsEditorBuild())
        AddObserver(kFrontWindowTitleChanges);
}

MMacroDomain::~MMacroDomain()
{
    RemoveEveryObserver();
    if (mListeningToWindowMonitor)
    {
        mListeningToWindowMonitor = false;
        WindowMonitor::Unlisten();
    }
    Empty();
    CSClipboardDomain::Stop();
    if (gMacroDomain == this)
        gMacroDomain = nullptr;
}

MMacroDomain* MMacroDomain::Get()
{
    // Whatever a description reads through the domain is another object of the model.
    StringSearchee::NoteOutsideRead();
    return gMacroDomain;
}

std::optional<QString> MMacroDomain::LastLoadUUID()
{
    return gLastLoadUUID;
}

void MMacroDomain::Empty()
{
    // A group's destructor deletes its macros first.
    std::vector<std::unique_ptr<MMacroGroup>> groups;
    groups.swap(mGroups);
    groups.clear();
    std::vector<std::unique_ptr<MMacroSmartGroup>> smartGroups;
    smartGroups.swap(mSmartGroups);
    smartGroups.clear();
    std::vector<std::unique_ptr<MMacroGroup>> retired;
    retired.swap(mRetiredGroups);
    retired.clear();
    mUnreadableGroups.clear();
}

// ---- Loading

void MMacroDomain::LoadFromPropertyList(const QVariant& root, const std::optional<QVariantMap>& overrides)
{
    mSavedDate.clear();
    const std::optional<QVariantMap> dictionary = PlistDictionary(root);
    if (!dictionary)
        QVThrow(QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
    const std::optional<QVariantList> macroGroups = PlistArray(dictionary->value(kMacroGroups));
    if (!macroGroups)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"MacroGroups\"), macroGroups )"));

    const bool editor = Platform::IsEditorBuild();
    if (editor)
        BeginEditorLoad();
    LoadRootKeys(*dictionary);
    BeginGroupsLoad();

    const QVariantMap noOverrides;
    const QVariantMap& overrideMap = overrides ? *overrides : noOverrides;
    mGroups.reserve(size_t(macroGroups->size()));
    for (const QVariant& element : *macroGroups)
        AddGroupElement(element, overrideMap);
    if (editor)
        FinishEditorLoad();
}

void MMacroDomain::LoadRootKeys(const QVariantMap& root)
{
    mMacroDefaultsVersion = ReadVersion(root.value(kMacroDefaultsVersion));
    mMacroPreferencesVersion = ReadVersion(root.value(kMacroPreferencesVersion));
    mSavedDate = PlistString(root.value(kPreferenceSavedDate)).value_or(QStringLiteral("0000_01_01"));
    gLastLoadUUID = PlistString(root.value(kPreferenceSaveUUID));
    mFavoriteActions = PlistArray(root.value(QStringLiteral("FavoriteActions"))).value_or(QVariantList());
}

void MMacroDomain::BeginGroupsLoad(bool retire)
{
    MacroGroupDisplays::Get().CloseDuplicateMacroPalette();
    if (!retire)
    {
        Empty();
        return;
    }
    // Freeing a large model took a quarter of a reload, before the new one could be built. A
    // model that an earlier reload left and that the idle slices have not freed yet (reloads back
    // to back) goes now, so that at most one waits.
    mRetiredGroups.clear();
    for (auto& group : mGroups)
    {
        group->Retire();
        mRetiredGroups.push_back(std::move(group));
    }
    mGroups.clear();
    std::vector<std::unique_ptr<MMacroSmartGroup>> smartGroups;
    smartGroups.swap(mSmartGroups);
    smartGroups.clear();
    mUnreadableGroups.clear();
}

bool MMacroDomain::FreeRetiredGroups(const Platform::SliceTimer& timer, double seconds)
{
    // Macro by macro, so that a large group does not hold the loop.
    while (!mRetiredGroups.empty() && timer.ElapsedSeconds() < seconds)
    {
        if (!mRetiredGroups.back()->DeleteMacrosWithin(timer, seconds))
            break;
        mRetiredGroups.pop_back();
    }
    return !mRetiredGroups.empty();
}

void MMacroDomain::AddGroupElement(const QVariant& element, const QVariantMap& overrides)
{
    try
    {
        if (!element.isValid())
            QVThrow(QStringLiteral("itemProperties"));
        if (MMacroGroup::LooksLikeMacroGroupAndNotMacroSmartGroup(element))
        {
            std::vector<MMacro*> merged;
            MergeMacroGroup(std::make_unique<MMacroGroup>(element, overrides), false, false, merged);
        }
        else
        {
            mSmartGroups.push_back(std::make_unique<MMacroSmartGroup>(element));
        }
    }
    catch (const XException& exception)
    {
        // A broken element costs only itself, and is kept for the next save.
        QVLog("always", "The macro file keeps a group it cannot read: %@", exception.Message());
        if (element.isValid())
            mUnreadableGroups.append(element);
    }
}

const QString& MMacroDomain::MacroGroupsKey()
{
    return kMacroGroups;
}

void MMacroDomain::MergeMacroGroup(std::unique_ptr<MMacroGroup> group, bool mergeByName, bool disable,
                                   std::vector<MMacro*>& macros)
{
    group->GetEveryMacro(macros);
    if (mergeByName)
    {
        for (const auto& existing : mGroups)
        {
            if (existing->GetName().compare(group->GetName(), Qt::CaseInsensitive) != 0 ||
                !(existing->GetAppTarget() == group->GetAppTarget()))
                continue;
            // References to the incoming group follow it into the group it joins.
            if (MMacroInsertion::CurrentlyInserting())
            {
                const std::optional<QString> fileUID = MMacroInsertion::GetReverseMapping(group->GetUID());
                if (fileUID && *fileUID != group->GetUID())
                    MMacroInsertion::RemoveMapping(*fileUID, group->GetUID());
                if (fileUID && *fileUID != existing->GetUID())
                    MMacroInsertion::AddMapping(*fileUID, existing->GetUID());
            }
            std::vector<MMacro*> moving;
            group->GetEveryMacro(moving);
            for (MMacro* macro : moving)
            {
                group->RemoveMacro(macro);
                existing->InsertMacro(macro);
                if (disable && existing->IsActive())
                    macro->SetIsActive(false);
            }
            return;
        }
    }
    if (disable)
        group->SetIsActive(false);
    mGroups.push_back(std::move(group));
}

void MMacroDomain::AddMacroSmartGroup(std::unique_ptr<MMacroSmartGroup> smartGroup)
{
    mSmartGroups.push_back(std::move(smartGroup));
}

// ---- Lookups

void MMacroDomain::FindRegisteredMacro(const QString& nameOrUID, int& count, MMacro*& macro)
{
    StringSearchee::NoteOutsideRead();
    count = 0;
    macro = nullptr;
    if (!gMacroDomain)
        return;
    MMacro* single = nullptr;
    for (const auto& group : gMacroDomain->mGroups)
    {
        int groupCount = 0;
        MMacro* groupMacro = nullptr;
        group->FindRegisteredMacro(nameOrUID, groupCount, groupMacro);
        if (groupCount == 1)
            single = groupMacro;
        count += groupCount;
    }
    macro = count == 1 ? single : nullptr;
}

int MMacroDomain::DoActionListByMacroName(const QString& nameOrUID, const QString& triggerBase,
                                          const QString& triggerName, const QString& triggerValue)
{
    // Starting a macro may change the domain (a macro can reload it): collect first.
    std::vector<MMacroGroup*> groups;
    groups.reserve(mGroups.size());
    for (const auto& group : mGroups)
        groups.push_back(group.get());
    int started = 0;
    for (MMacroGroup* group : groups)
        started += group->DoActionListByMacroName(nameOrUID, triggerName, triggerValue, triggerBase);
    return started;
}

void MMacroDomain::DoForEveryMacro(const std::function<void(MMacroGroup*, MMacro*)>& block)
{
    StringSearchee::NoteOutsideRead();
    if (!gMacroDomain)
        return;
    for (const auto& group : gMacroDomain->mGroups)
        group->DoForEveryMacro([&](MMacro* macro) { block(group.get(), macro); });
}

void MMacroDomain::DoForEveryMacroGroup(const std::function<void(MMacroGroup*)>& block)
{
    StringSearchee::NoteOutsideRead();
    if (!gMacroDomain)
        return;
    for (const auto& group : gMacroDomain->mGroups)
        block(group.get());
}

void MMacroDomain::DoForEveryMacroSmartGroup(const std::function<void(MMacroSmartGroup*)>& block)
{
    StringSearchee::NoteOutsideRead();
    if (!gMacroDomain)
        return;
    for (const auto& smartGroup : gMacroDomain->mSmartGroups)
        block(smartGroup.get());
}

std::vector<MMacro*> MMacroDomain::GetUnorderedAvailableMacroVectorCopy() const
{
    std::vector<MMacro*> macros;
    for (const auto& group : mGroups)
        group->GetAvailableMacros(macros);
    return macros;
}

QVariantList MMacroDomain::CreateGroupList(MacroCopyListKinds kind, bool includeEmpty, bool withEnabled) const
{
    QVariantList list;
    for (const auto& group : mGroups)
    {
        const QVariantList macros = group->CopyMacroList(kind);
        if (macros.isEmpty() && !includeEmpty)
            continue;
        const QString name = group->GetName();
        QVariantMap entry{{QStringLiteral("sort"), name},
                          {QStringLiteral("name"), MMacroText::WithoutSortingCharacters(name)},
                          {QStringLiteral("uid"), group->GetUID()},
                          {QStringLiteral("macros"), macros}};
        if (withEnabled)
            entry.insert(QStringLiteral("enabled"), group->IsActive());
        list.append(entry);
    }
    auto sortKey = [](const QVariant& entry) {
        const QVariantMap map = PlistDictionary(entry).value_or(QVariantMap());
        if (auto sort = PlistString(map.value(QStringLiteral("sort"))))
            return *sort;
        return PlistString(map.value(QStringLiteral("name"))).value_or(QString());
    };
    // Equal sort names fall back to the UID so that the order is total.
    std::sort(list.begin(), list.end(), [&](const QVariant& a, const QVariant& b) {
        const int order = MMacroText::LocalizedStandardCompare(sortKey(a), sortKey(b));
        if (order != 0)
            return order < 0;
        const auto uid = [](const QVariant& entry) {
            return PlistString(PlistDictionary(entry).value_or(QVariantMap()).value(QStringLiteral("uid")))
                .value_or(QString());
        };
        return uid(a) < uid(b);
    });
    return list;
}

QVariantList MMacroDomain::CreateAvailableMacroList(MacroCopyListKinds kind) const
{
    return CreateGroupList(kind, false, false);
}

QVariantList MMacroDomain::CreateAllMacroList() const
{
    return CreateGroupList(kMacroCopyListAllMacros, true, true);
}

// ---- Keeping the active groups in step

void MMacroDomain::AdjustMacrosForFrontApp()
{
    // The editor keeps the groups' settings but registers nothing.
    if (Platform::IsEditorBuild())
        return;
    QVLog(kTimingCategory, "%llu AdjustMacrosForFrontApp start", (unsigned long long)(Now() - mHandlerStart));
    const std::optional<QVRRunningApplication> front = XRunningApplicationsList::GetApplication(0);
    const QVRRunningApplication* frontApp = front ? &*front : nullptr;
    bool changed = false;
    {
        AdjustingMacros adjusting;
        for (const auto& group : mGroups)
        {
            if (group->IsActiveForApplicationAndWindow() &&
                (!group->IsActiveForThisMac() || !group->GetAppTarget().IsAllowedForApp(frontApp)))
            {
                group->SetInactiveForApplicationAndWindow();
                changed = true;
            }
        }
        QVLog(kTimingCategory, "%llu AdjustMacrosForFrontApp A", (unsigned long long)(Now() - mHandlerStart));

        if (mListeningToWindowMonitor)
        {
            mListeningToWindowMonitor = false;
            WindowMonitor::Unlisten();
        }
        QVLog(kTimingCategory, "%llu AdjustMacrosForFrontApp B", (unsigned long long)(Now() - mHandlerStart));

        for (const auto& group : mGroups)
        {
            if (group->IsActiveForApplicationAndWindow())
            {
                if (!MacroGroupIsAllowedForWindow(group.get()))
                {
                    group->SetInactiveForApplicationAndWindow();
                    changed = true;
                }
            }
            else if (group->IsActiveForThisMac() && group->GetAppTarget().IsAllowedForApp(frontApp) &&
                     MacroGroupIsAllowedForWindow(group.get()))
            {
                group->SetActiveForApplicationAndWindow();
                changed = true;
            }
        }
        QVLog(kTimingCategory, "%llu AdjustMacrosForFrontApp C", (unsigned long long)(Now() - mHandlerStart));

        MaybeUpdateWindowMonitor();
        QVLog(kTimingCategory, "%llu AdjustMacrosForFrontApp D", (unsigned long long)(Now() - mHandlerStart));

        if (changed)
            XNotificationCenter::PostNotification(kAdjustedMacrosForApp, std::nullopt, true);
        QVLog(kTimingCategory, "%llu AdjustMacrosForFrontApp finished", (unsigned long long)(Now() - mHandlerStart));
    }
}

void MMacroDomain::HandleFrontAppChanged(const QVRRunningApplication& current, const QVRRunningApplication& previous)
{
    // The editor's domain follows no application: it only keeps the model.
    if (Platform::IsEditorBuild())
        return;
    mHandlerStart = Now();
    QVLog(kTimingCategory, "%llu HandleFrontAppChanged inCurFrontApp %@ inOldFrontApp %@", 0ULL, current.name(),
          previous.name());
    if (!current.isBackgroundApp())
        AdjustMacrosForFrontApp();
    QVLog(kTimingCategory, "%llu HandleFrontAppChanged finished", (unsigned long long)(Now() - mHandlerStart));
}

void MMacroDomain::HandleAppLaunched(const QVRRunningApplication& application)
{
    AdjustForAppEvent("HandleAppLaunched", application);
}

void MMacroDomain::HandleAppQuit(const QVRRunningApplication& application)
{
    AdjustForAppEvent("HandleAppQuit", application);
}

void MMacroDomain::AdjustForAppEvent(const char* handler, const QVRRunningApplication& application)
{
    if (Platform::IsEditorBuild())
        return;
    mHandlerStart = Now();
    QVLog(kTimingCategory, "%llu %s inApp %@", 0ULL, handler, application.name());
    AdjustMacrosForFrontApp();
    QVLog(kTimingCategory, "%llu %s finished", (unsigned long long)(Now() - mHandlerStart), handler);
}

void MMacroDomain::NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo)
{
    if (name != kFrontWindowTitleChanges)
        return;
    std::optional<QString> title;
    if (userInfo)
        title = PlistString(userInfo->value(QStringLiteral("FrontWindowTitle")));
    const std::optional<QVRRunningApplication> front = XRunningApplicationsList::GetApplication(0);
    const QVRRunningApplication* frontApp = front ? &*front : nullptr;
    for (const auto& group : mGroups)
    {
        const MFrontWindowCondition& condition = group->GetFrontWindowCondition();
        if (condition.GetType() == kFrontWindowAlways)
            continue;
        const bool allowed = condition.IsAllowedForWindow(title, false);
        if (!allowed)
        {
            if (group->IsActiveForApplicationAndWindow())
                group->SetInactiveForApplicationAndWindow();
        }
        else if (!group->IsActiveForApplicationAndWindow() && group->IsActiveForThisMac() &&
                 group->GetAppTarget().IsAllowedForApp(frontApp))
        {
            group->SetActiveForApplicationAndWindow();
        }
    }
}

void MMacroDomain::AdjustMacroGroupForEnableToggle(MMacroGroup* group)
{
    if (Platform::IsEditorBuild())
        return;
    {
        AdjustingMacros adjusting;
        if (group->IsActiveForThisMac() && group->GetAppTarget().IsAllowedForApp(nullptr) &&
            MacroGroupIsAllowedForWindow(group))
        {
            if (!group->IsActiveForApplicationAndWindow())
                group->SetActiveForApplicationAndWindow();
            else
                group->MaybeRegisterMacroTriggers();
        }
        else
        {
            group->SetInactiveForApplicationAndWindow();
        }
        XNotificationCenter::PostNotification(kAdjustedMacrosForApp, std::nullopt, true);
    }
}

void MMacroDomain::AdjustMacroForEnableToggle(MMacro* macro)
{
    if (Platform::IsEditorBuild())
        return;
    AdjustingMacros adjusting;
    if (MMacroGroup* group = macro->GetOwningGroup())
        group->AdjustMacroForEnableToggle(macro);
    XNotificationCenter::PostNotification(kAdjustedMacrosForApp, std::nullopt, true);
}

bool MMacroDomain::MacroGroupIsAllowedForWindow(MMacroGroup* group)
{
    const MFrontWindowCondition& condition = group->GetFrontWindowCondition();
    if (condition.GetType() == kFrontWindowAlways)
        return true;
    if (condition.IsFullScreenCondition())
    {
        QVAssertMessage(false, "!condition.IsFullScreenCondition()");
        return true;
    }
    ListenWindowMonitor();
    const std::optional<QString> title = WindowMonitor::WindowTitle();
    const bool allowed = condition.IsAllowedForWindow(title, false);
    QVLog(kTimingCategory, "%llu MacroGroupIsAllowedForWindow %@ \u201C%@\u201D gives %d",
          (unsigned long long)(Now() - mHandlerStart), group->GetName(), title.value_or(QString()), allowed ? 1 : 0);
    return allowed;
}

void MMacroDomain::ListenWindowMonitor()
{
    if (mListeningToWindowMonitor)
        return;
    mListeningToWindowMonitor = true;
    WindowMonitor::Listen();
    WindowMonitor::UpdateForApp(XRunningApplicationsList::GetApplication(0));
}

void MMacroDomain::MaybeUpdateWindowMonitor()
{
    if (!mListeningToWindowMonitor && WindowMonitor::ListenerCount() > 0)
        WindowMonitor::UpdateForApp(XRunningApplicationsList::GetApplication(0));
}

void MMacroDomain::AddInternalMacros()
{
    if (!gMacroDomain)
        return;
    for (const auto& group : gMacroDomain->mGroups)
        if (group->IsActiveForThisMac())
            group->AddInternalMacros();
}

void MMacroDomain::Terminate()
{
    if (gMacroDomain)
        for (const auto& group : gMacroDomain->mGroups)
            group->SetInactiveForApplicationAndWindow();
    TTriggerManagerDomain::Terminate();
}
