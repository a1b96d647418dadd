// The macro domain's operations that only the editor needs: building the macro file's root,
// finding or making the default group, stamping missing times and keeping action UIDs unique.
#include "Macros/MMacroDomain.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroInsertion.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Defines/QVPreferences.h"
#include "Macros/MMacroSmartGroup.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"
#include "Platform/QVFormat.h"
#include "Defines/QVVersion.h"

namespace
{
const QString kNoSaveYet = QStringLiteral("NONE-YET");
// Seconds from the Unix epoch to 1 January 2001, where absolute time starts.
constexpr qint64 kDomainEditorAbsoluteEpoch = 978307200;

QString gLastSaveUUID = kNoSaveYet;
bool gSavingingMacros = false;
int64_t gHighestActionUID = 0;
bool gResettingActionUIDs = false;
// The editor's load is running, inside an insertion of its own when `gLoadOwnsInsertion`.
bool gLoadInProgress = false;
bool gLoadOwnsInsertion = false;
// An action of the load had no number of its own (none saved, or one another action held).
bool gLoadAskedForActionUID = false;

std::function<void(const QVariantList&)>& FavoriteActionsLoadedHook()
{
    static std::function<void(const QVariantList&)> hook;
    return hook;
}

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
    macroGroups.reserve(qsizetype(smartGroups.size() + groups.size()) + mUnreadableGroups.size());
    for (const MMacroSmartGroup* smartGroup : smartGroups)
        macroGroups.append(smartGroup->CopyToPropertyList());
    for (const MMacroGroup* group : groups)
        macroGroups.append(group->CopyToPropertyList());
    macroGroups.append(mUnreadableGroups);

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

void MMacroDomain::RemoveAnyUncullableRevisions(QStringList& names)
{
    const QString today = GetCurrentSaveDate();
    names.removeIf([&](const QString& name) {
        return name == today || name.startsWith(QLatin1String("0000")) || name.startsWith(QLatin1String("9999"));
    });
}

QString MMacroDomain::DisplayNameForRevision(const QString& name)
{
    static const QRegularExpression dated(QStringLiteral("^2[0-9][0-9][0-9]_[0-9][0-9]_[0-9][0-9]$"));
    if (!dated.match(name).hasMatch())
        return qvr::localized(QStringLiteral("kRevisions") + name);
    // English whatever the user's language, in the zone the name was made in.
    const icu::Locale posix("en_US_POSIX");
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat parser(icu::UnicodeString(u"yyyy_MM_dd"), posix, status);
    if (U_FAILURE(status))
        return name;
    parser.setLenient(false);
    const UDate when = parser.parse(icu::UnicodeString(reinterpret_cast<const char16_t*>(name.utf16()),
                                                       int32_t(name.size())),
                                    status);
    if (U_FAILURE(status))
        return name;
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kLong, posix));
    if (!format)
        return name;
    icu::UnicodeString text;
    format->format(when, text);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.getBuffer()), text.length());
}

QString MMacroDomain::VersionFromFileData(const QByteArray& data)
{
    const QString none = QStringLiteral("1.0.0d1");
    if (data.isEmpty())
    {
        QVAssertFailed("inData");
        return none;
    }
    const QVResult<QVariant> root = PlistFromData(data);
    const auto dictionary = root ? PlistDictionary(*root) : std::nullopt;
    if (!dictionary)
    {
        QVAssertFailed("dictionary");
        return none;
    }
    const auto version = PlistString(dictionary->value(QStringLiteral("Version")));
    if (!version)
    {
        QVAssertFailed("version");
        return none;
    }
    return *version;
}

bool MMacroDomain::IsNewerVersion(const QString& fileVersion)
{
    return QVVersion::Compare(fileVersion, GetOurVersion()) == QVVersion::Descending;
}

MMacroGroup* MMacroDomain::GetDefaultMacroGroup()
{
    const QString name = qvr::localized(QStringLiteral("hkDefaultMacroGroupName"));
    for (const auto& group : mGroups)
        if (group->GetName().compare(name, Qt::CaseInsensitive) == 0 && group->IsGloballyActive())
            return group.get();
    // Asked for inside another insertion, the group joins that one.
    const bool own = !MMacroInsertion::CurrentlyInserting();
    if (own)
        MMacroInsertion::Start();
    auto group = std::make_unique<MMacroGroup>(QVariantMap{{QStringLiteral("Macros"), QVariantList()}});
    group->SetName(name);
    group->SetTimesIfNotSet();
    MMacroGroup* made = group.get();
    InsertMacroGroup(std::move(group));
    if (own)
        MMacroInsertion::Finish(std::set<MMacroSerializedObject*>{made});
    return made;
}

void MMacroDomain::InsertMacroSmartGroup(std::unique_ptr<MMacroSmartGroup> smartGroup)
{
    mSmartGroups.push_back(std::move(smartGroup));
}

void MMacroDomain::DeleteMacroGroup(MMacroGroup* group)
{
    const auto it = std::find_if(mGroups.begin(), mGroups.end(), [&](const auto& each) { return each.get() == group; });
    QVAssertMessage(it != mGroups.end(), "group in domain");
    if (it == mGroups.end())
        return;
    // Out of the set before its destructor runs, so that nothing walking the domain meets it.
    std::unique_ptr<MMacroGroup> doomed = std::move(*it);
    mGroups.erase(it);
    MMacroSerializedObject::SearchRecordsChanged();
}

void MMacroDomain::DeleteMacroSmartGroup(MMacroSmartGroup* smartGroup)
{
    const auto it = std::find_if(mSmartGroups.begin(), mSmartGroups.end(),
                                 [&](const auto& each) { return each.get() == smartGroup; });
    QVAssertMessage(it != mSmartGroups.end(), "smart group in domain");
    if (it == mSmartGroups.end())
        return;
    std::unique_ptr<MMacroSmartGroup> doomed = std::move(*it);
    mSmartGroups.erase(it);
}

void MMacroDomain::DeleteMacroGroupEntry(MMacroSerializedObject* entry)
{
    if (MMacroGroup* group = entry ? entry->GetAsMacroGroup() : nullptr; group && !group->IsDefaultMacroGroup())
        DeleteMacroGroup(group);
    else if (MMacroSmartGroup* smartGroup = entry ? entry->GetAsMacroSmartGroup() : nullptr)
        DeleteMacroSmartGroup(smartGroup);
    else
        QVAssertFailed("DeleteMacroGroupEntry of the default group or not a group");
}

void MMacroDomain::GetUnorderedEveryMacroGroupEntry(std::vector<MMacroSerializedObject*>& entries) const
{
    entries.clear();
    entries.reserve(mSmartGroups.size() + mGroups.size());
    for (const auto& smartGroup : mSmartGroups)
        entries.push_back(smartGroup.get());
    for (const auto& group : mGroups)
        entries.push_back(group.get());
}

bool MMacroDomain::MacroGroupWithNameExists(const QString& name) const
{
    return std::any_of(mGroups.begin(), mGroups.end(),
                       [&](const auto& group) { return qvr::qvr_caseInsensitiveIsEqualToString(group->GetName(), name); });
}

bool MMacroDomain::MacroSmartGroupWithNameExists(const QString& name) const
{
    return std::any_of(mSmartGroups.begin(), mSmartGroups.end(), [&](const auto& smartGroup) {
        return qvr::qvr_caseInsensitiveIsEqualToString(smartGroup->GetName(), name);
    });
}

namespace
{
template <typename Exists>
QString DomainEditorUntitledName(const QString& nameKey, const QString& formatKey, Exists exists)
{
    QString name = qvr::localized(nameKey);
    for (long number = 2; exists(name); ++number)
        name = QVFormat(qvr::localized(formatKey), number);
    return name;
}
} // namespace

QString MMacroDomain::GetUntitledMacroGroupName() const
{
    return DomainEditorUntitledName(QStringLiteral("qvUntitledMacroGroup"), QStringLiteral("qvUntitledMacroGroupFormat"),
                                    [this](const QString& name) { return MacroGroupWithNameExists(name); });
}

QString MMacroDomain::GetUntitledMacroSmartGroupName() const
{
    return DomainEditorUntitledName(QStringLiteral("qvUntitledMacroSmartGroup"),
                                    QStringLiteral("qvUntitledMacroSmartGroupFormat"),
                                    [this](const QString& name) { return MacroSmartGroupWithNameExists(name); });
}

size_t MMacroDomain::MergePropertyListFromArray(const QVariant& array, bool disabled, std::vector<MMacro*>& newMacros,
                                                std::vector<MMacroSmartGroup*>& newSmartGroups)
{
    const size_t macrosBefore = newMacros.size();
    const size_t smartGroupsBefore = newSmartGroups.size();
    std::vector<MMacro*> inserted;
    MMacroInsertion::Start();
    if (const std::optional<QVariantList> items = PlistArray(array))
    {
        for (const QVariant& item : *items)
        {
            try
            {
                if (!item.isValid() || IsNullMarker(item))
                    QVThrow(QStringLiteral("item"));
                if (MMacroGroup::LooksLikeMacroGroupAndNotMacroSmartGroup(item))
                {
                    auto group = std::make_unique<MMacroGroup>(item);
                    MergeMacroGroup(std::move(group), true, disabled, inserted);
                }
                else
                {
                    auto smartGroup = std::make_unique<MMacroSmartGroup>(item);
                    newSmartGroups.push_back(smartGroup.get());
                    InsertMacroSmartGroup(std::move(smartGroup));
                }
            }
            catch (const XException&)
            {
                // An item that cannot be read costs only itself.
            }
        }
    }
    MMacroInsertion::Finish(inserted);
    newMacros.insert(newMacros.end(), inserted.begin(), inserted.end());
    return (newMacros.size() - macrosBefore) + (newSmartGroups.size() - smartGroupsBefore);
}

void MMacroDomain::MergePropertyListFromArray(const QVariant& array)
{
    std::vector<MMacro*> macros;
    std::vector<MMacroSmartGroup*> smartGroups;
    MergePropertyListFromArray(array, false, macros, smartGroups);
}

XIcon MMacroDomain::GetImageForDisplayFromLibraryArray(const QVariant& array)
{
    XIcon image;
    MMacroInsertion::Start();
    try
    {
        const std::optional<QVariantList> items = PlistArray(array);
        if (items && !items->isEmpty() && items->first().isValid())
        {
            const QVariant& item = items->first();
            if (MMacroGroup::LooksLikeMacroGroupAndNotMacroSmartGroup(item))
            {
                const MMacroGroup group(item);
                std::vector<MMacro*> macros;
                group.GetEveryMacro(macros);
                if (MMacro* first = macros.empty() ? nullptr : *std::min_element(macros.begin(), macros.end(), [](MMacro* a, MMacro* b) {
                        return a->SerialNumber() < b->SerialNumber();
                    }))
                    image = first->GetXIconSeenMacros(nullptr);
            }
            else
            {
                const MMacroSmartGroup smartGroup(item);
                image = smartGroup.GetXIcon();
            }
        }
    }
    catch (const XException&)
    {
        image = XIcon();
    }
    MMacroInsertion::Finish();
    return image;
}

HBaseAction* MMacroDomain::SearchForActionByUID(int64_t uid)
{
    if (uid == 0)
        return nullptr;
    HBaseAction* found = nullptr;
    DomainEditorForEveryAction([&](HBaseAction& action) {
        if (!found && action.GetActionUID() == uid)
            found = &action;
    });
    return found;
}

MMacro* MMacroDomain::SearchForMacroForActionUID(int64_t uid)
{
    if (uid == 0)
        return nullptr;
    MMacro* found = nullptr;
    DoForEveryMacro([&](MMacroGroup*, MMacro* macro) {
        if (found)
            return;
        if (const auto list = std::as_const(*macro).GetActionList())
            list->DoForEveryActionAndSubAction([&](HBaseAction& action) {
                if (action.GetActionUID() == uid)
                    found = macro;
            });
    });
    return found;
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
    if (gLoadInProgress)
        gLoadAskedForActionUID = true;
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

void MMacroDomain::BeginEditorLoad()
{
    QVAssertText(!gLoadInProgress, "!gLoadInProgress");
    // A load inside an insertion already running (a caller bracketing more than the load) joins it.
    gLoadOwnsInsertion = !MMacroInsertion::CurrentlyInserting();
    if (gLoadOwnsInsertion)
        MMacroInsertion::Start();
    gLoadInProgress = true;
    gLoadAskedForActionUID = false;
    gResettingActionUIDs = QVPreferences::Get(QVPreferences::kResetActionUIDsID);
    if (gResettingActionUIDs)
        QVLog("always", "Resetting Action UIDs");
}

void MMacroDomain::FinishEditorLoad()
{
    gLoadInProgress = false;
    // An action that asked for a number while loading was given the next above the highest seen
    // so far, which the file may use further on: every action is numbered again, above the
    // highest in use.
    const bool renumber = gResettingActionUIDs || gLoadAskedForActionUID;
    gLoadAskedForActionUID = false;
    if (renumber)
    {
        NoteActionUIDsInUse();
        MMacroPreferenceFile::SetLoadAllMacrosNeedsSave();
        DomainEditorForEveryAction([](HBaseAction& action) {
            if (action.GetActionUID() != 0)
                action.UnuseActionUID();
            action.UseActionUID(ActionNeedsActionUID());
        });
        // A favourite keeps the UIDs of the actions it was made from: renumbered with them, so
        // that an inserted favourite cannot bring back a UID now given to another action.
        if (MMacroDomain* domain = Get())
            domain->UpdateFavoriteActionUIDs();
    }
    gResettingActionUIDs = false;
    if (gLoadOwnsInsertion)
        MMacroInsertion::Finish();
    else
        CheckNoDuplicateActionUIDs();
    gLoadOwnsInsertion = false;
    if (FavoriteActionsLoadedHook())
        if (const MMacroDomain* domain = Get())
            FavoriteActionsLoadedHook()(domain->mFavoriteActions);
}

void MMacroDomain::SetFavoriteActionsLoadedHook(std::function<void(const QVariantList&)> hook)
{
    FavoriteActionsLoadedHook() = std::move(hook);
}

namespace
{
// As deep as the binary file reader lets containers nest; a list built in memory may go further
// and is left as it is below that.
constexpr int kFavoriteActionsMaximumDepth = 1024;

void RenumberFavoriteActionPlist(QVariant& value, int depth)
{
    if (depth >= kFavoriteActionsMaximumDepth)
        return;
    if (value.typeId() == QMetaType::QVariantList)
    {
        QVariantList list = value.toList();
        value = QVariant();
        for (QVariant& element : list)
            RenumberFavoriteActionPlist(element, depth + 1);
        value = std::move(list);
    }
    else if (value.typeId() == QMetaType::QVariantMap)
    {
        QVariantMap map = value.toMap();
        value = QVariant();
        for (auto it = map.begin(); it != map.end(); ++it)
            RenumberFavoriteActionPlist(it.value(), depth + 1);
        if (map.contains(QStringLiteral("MacroActionType")))
            map.insert(QStringLiteral("ActionUID"), qint64(MMacroDomain::ActionNeedsActionUID()));
        value = std::move(map);
    }
}
} // namespace

void MMacroDomain::UpdateFavoriteActionUIDs()
{
    // The favourites stay property lists as the file held them: every dictionary naming an
    // action type is an action, at whatever depth its parent action keeps its sub-actions.
    for (QVariant& favourite : mFavoriteActions)
        RenumberFavoriteActionPlist(favourite, 0);
}

void MMacroDomain::NoteActionUIDsInUse()
{
    DomainEditorForEveryAction([](HBaseAction& action) { ActionUIDUsed(action.GetActionUID()); });
}

void MMacroDomain::CheckNoDuplicateActionUIDs()
{
    // Sorted, the UIDs of a large file are checked in a tenth of the time a tree of them takes:
    // every insertion ends with this check.
    static size_t expected = 0;
    std::vector<int64_t> uids;
    uids.reserve(expected);
    size_t zeros = 0;
    DomainEditorForEveryAction([&](HBaseAction& action) {
        const int64_t uid = action.GetActionUID();
        if (uid != 0)
            uids.push_back(uid);
        else
            ++zeros;
    });
    expected = uids.size();
    SortActionUIDs(uids);
    CheckNoDuplicateActionUIDs(uids, zeros);
}

void MMacroDomain::CheckNoDuplicateActionUIDs(const std::vector<int64_t>& sortedOthers, size_t zeros)
{
    for (size_t i = 0; i < zeros; ++i)
        QVAssertText(false, "uid");
    for (size_t i = 1; i < sortedOthers.size(); ++i)
        QVAssertText(sortedOthers[i] != sortedOthers[i - 1], "!uids.count( uid )");
}

void MMacroDomain::SortActionUIDs(std::vector<int64_t>& uids)
{
    if (uids.size() < 4096)
    {
        std::sort(uids.begin(), uids.end());
        return;
    }
    // Least significant 16 bits first, as unsigned keys with the sign bit turned (so that
    // negative UIDs, which nothing hands out, still sort first); a digit all keys share is
    // skipped, and UIDs handed out in turn share the upper three.
    const auto key = [](int64_t uid) { return uint64_t(uid) ^ (uint64_t(1) << 63); };
    std::vector<int64_t> other(uids.size());
    std::vector<size_t> counts(65536);
    for (int shift = 0; shift < 64; shift += 16)
    {
        std::fill(counts.begin(), counts.end(), 0);
        for (const int64_t uid : uids)
            ++counts[(key(uid) >> shift) & 0xFFFF];
        if (counts[(key(uids.front()) >> shift) & 0xFFFF] == uids.size())
            continue;
        size_t total = 0;
        for (size_t& count : counts)
            total += std::exchange(count, total);
        for (const int64_t uid : uids)
            other[counts[(key(uid) >> shift) & 0xFFFF]++] = uid;
        uids.swap(other);
    }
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
    gLoadInProgress = false;
    gLoadOwnsInsertion = false;
    gLoadAskedForActionUID = false;
    gSavingingMacros = false;
}
