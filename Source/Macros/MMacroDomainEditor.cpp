// The macro domain's operations that only the editor needs: building the macro file's root,
// finding or making the default group, stamping missing times and keeping action UIDs unique.
#include "Macros/MMacroDomain.h"

#include <algorithm>
#include <atomic>
#include <set>

#include <QDateTime>
#include <QLocale>
#include <QUuid>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroSmartGroup.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kNoSaveYet = QStringLiteral("NONE-YET");
// Seconds from the Unix epoch to 1 January 2001, where absolute time starts.
constexpr qint64 kDomainEditorAbsoluteEpoch = 978307200;

QString gLastSaveUUID = kNoSaveYet;
bool gSavingingMacros = false;
int64_t gHighestActionUID = 0;
bool gResettingActionUIDs = false;

// Whether `a` sorts before `b` by UID: a plain comparison of the texts.
template <typename T>
bool DomainEditorUIDBefore(const T* a, const T* b)
{
    return a->GetUID() < b->GetUID();
}

void DomainEditorForEveryAction(const std::function<void(HBaseAction&)>& block)
{
    MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
        if (const auto list = std::as_const(*macro).GetActionList())
            list->DoForEveryActionAndSubAction(block);
    });
}
} // namespace

QVariantMap MMacroDomain::GetPropertyList() const
{
    gSavingingMacros = true;
    std::vector<const MMacroSmartGroup*> smartGroups;
    for (const auto& smartGroup : mSmartGroups)
        smartGroups.push_back(smartGroup.get());
    std::sort(smartGroups.begin(), smartGroups.end(), DomainEditorUIDBefore<MMacroSmartGroup>);
    std::vector<const MMacroGroup*> groups;
    for (const auto& group : mGroups)
        groups.push_back(group.get());
    std::sort(groups.begin(), groups.end(), DomainEditorUIDBefore<MMacroGroup>);

    QVariantList macroGroups;
    macroGroups.reserve(qsizetype(smartGroups.size() + groups.size()));
    for (const MMacroSmartGroup* smartGroup : smartGroups)
        macroGroups.append(smartGroup->CopyToPropertyList());
    for (const MMacroGroup* group : groups)
        macroGroups.append(group->CopyToPropertyList());

    gLastSaveUUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    gSavingingMacros = false;

    return QVariantMap{
        {MacroGroupsKey(), macroGroups},
        {QStringLiteral("FavoriteActions"), mFavoriteActions},
        {QStringLiteral("MacroDefaultsVersion"), qint64(mMacroDefaultsVersion)},
        {QStringLiteral("MacroPreferencesVersion"), qint64(mMacroPreferencesVersion)},
        {QStringLiteral("PreferenceSavedDate"), GetCurrentSaveDate()},
        {QStringLiteral("PreferenceSaveUUID"), gLastSaveUUID},
        {QStringLiteral("Version"), GetOurVersion()},
    };
}

QString MMacroDomain::LastSaveUUID()
{
    return gLastSaveUUID;
}

QString MMacroDomain::GetOurVersion()
{
    return QStringLiteral(QUAVREL_VERSION);
}

QString MMacroDomain::GetCurrentSaveDate()
{
    // Absolute time, so that tests fix "today" through the clock.
    const double absolute = Platform::Clock::Get().AbsoluteTime();
    const QDateTime now =
        QDateTime::fromMSecsSinceEpoch(qint64((absolute + double(kDomainEditorAbsoluteEpoch)) * 1000.0)).toLocalTime();
    return QLocale::c().toString(now, QStringLiteral("yyyy_MM_dd"));
}

MMacroGroup* MMacroDomain::GetDefaultMacroGroup()
{
    const QString name = qvr::localized(QStringLiteral("hkDefaultMacroGroupName"));
    for (const auto& group : mGroups)
        if (group->GetName().compare(name, Qt::CaseInsensitive) == 0 && group->IsGloballyActive())
            return group.get();
    auto group = std::make_unique<MMacroGroup>(QVariantMap{{QStringLiteral("Macros"), QVariantList()}});
    group->SetName(name);
    group->SetTimesIfNotSet();
    MMacroGroup* made = group.get();
    InsertMacroGroup(std::move(group));
    return made;
}

void MMacroDomain::InsertMacroGroup(std::unique_ptr<MMacroGroup> group)
{
    mGroups.push_back(std::move(group));
}

bool MMacroDomain::SetTimesIfNotSet()
{
    const double now = Platform::Clock::Get().AbsoluteTime();
    bool changed = false;
    for (const auto& group : mGroups)
        changed = group->SetTimesIfNotSet(now) || changed;
    for (const auto& smartGroup : mSmartGroups)
        changed = smartGroup->SetTimesIfNotSet(now) || changed;
    return changed;
}

int64_t MMacroDomain::ActionNeedsActionUID()
{
    return ++gHighestActionUID;
}

void MMacroDomain::ActionUIDUsed(int64_t uid)
{
    gHighestActionUID = std::max(gHighestActionUID, uid);
}

bool MMacroDomain::ResettingActionUIDs()
{
    return gResettingActionUIDs;
}

void MMacroDomain::NoteActionUIDsInUse()
{
    DomainEditorForEveryAction([](HBaseAction& action) { ActionUIDUsed(action.GetActionUID()); });
}

void MMacroDomain::CheckNoDuplicateActionUIDs()
{
    std::set<int64_t> uids;
    DomainEditorForEveryAction([&](HBaseAction& action) {
        const int64_t uid = action.GetActionUID();
        QVAssertMessage(uid != 0, "uid");
        QVAssertMessage(!uids.count(uid), "!uids.count( uid )");
        uids.insert(uid);
    });
}

void MMacroDomain::SavingActionWithoutActionUID()
{
    QVAssertMessage(!gSavingingMacros, "!gSavingingMacros");
}

void MMacroDomain::ResetEditorStateForTesting()
{
    gLastSaveUUID = kNoSaveYet;
    gHighestActionUID = 0;
    gResettingActionUIDs = false;
    gSavingingMacros = false;
}
