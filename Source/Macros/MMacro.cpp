#include "Macros/MMacro.h"
#include "Macros/MMacroInsertion.h"

#include <algorithm>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include "Actions/Framework/HActionList.h"
#include "Defines/QVUserNotifications.h"
#include "MFramework/HTimeSaved.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroText.h"
#include "Platform/SessionBus.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Triggers/TDraggedFileTrigger.h"
#include "Triggers/TGroupStatusMenuTrigger.h"
#include "Triggers/THotKeyTrigger.h"
#include "Triggers/TSubroutineTrigger.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Text/StringSearchTexts.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kName = QStringLiteral("Name");
const QString kTriggers = QStringLiteral("Triggers");
const QString kActions = QStringLiteral("Actions");
const QString kModificationDate = QStringLiteral("ModificationDate");
const QString kHide = QStringLiteral("Hide");

const QString kEditorService = QStringLiteral("com.tollmere.quavrel.editor");
const QString kEditorPath = QStringLiteral("/com/tollmere/quavrel/editor");
const QString kEditorInterface = QStringLiteral("com.tollmere.quavrel.editor");

// Sent without waiting; the bus starts the editor when it is not running. Only a failure comes
// back, and it is only logged.
void SendToEditor(const QString& method, const QVariantList& arguments)
{
    QDBusConnection bus = Platform::SessionBus();
    if (!bus.isConnected())
    {
        QVLog("always", "The editor is not available: %@", QStringLiteral("no session bus"));
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(kEditorService, kEditorPath, kEditorInterface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, -1));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* finished) {
        if (finished->isError())
            QVLog("always", "The editor is not available: %@", finished->error().message());
        finished->deleteLater();
    });
}

int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// The texts of the kept records. A change of the model starts a new round in the same texts:
// nearly every text comes back (few macros change at a time), so refilling a record only looks
// its texts up, and the answers kept for the search terms stay good for them. Texts that no
// record uses any more are dropped by starting afresh once they outnumber the live ones; the
// records of the texts dropped are then filled again, so that one set of texts serves a search.
// Distinct texts that the records about to be filled are expected to hold, when nothing filled
// before tells.
size_t gExpectedSearchTexts = 0;

const std::shared_ptr<StringSearchTexts>& SharedSearchTexts(uint64_t generation)
{
    static std::shared_ptr<StringSearchTexts> texts;
    static uint64_t textsGeneration = 0;
    // Most rounds fill only the records that changed, which use few of the live texts: the
    // most that a round used stands for the live ones (after a full filling, all of them).
    static size_t live = 0;
    if (texts && textsGeneration == generation)
        return texts;
    textsGeneration = generation;
    if (texts)
    {
        live = std::max(live, texts->UsedInRound());
        if (texts->Count() <= 2 * live + 4096)
        {
            texts->NewRound();
            return texts;
        }
    }
    // The next fill holds about as many texts as the last: grown once, not step by step.
    const size_t expected = std::max(live, gExpectedSearchTexts);
    live = 0;
    texts = std::make_shared<StringSearchTexts>();
    texts->Reserve(expected);
    return texts;
}

} // namespace

// Describing the actions and triggers is by far the dearest part of a search, and the editor
// searches on every keystroke, so the record is kept, compact, until what it shows changes: the
// macro itself (ForgetSearchRecords), or, for a record that shows other objects (an action
// naming another macro), any change that others may show (SearchRecordsChanged). What changes
// without the model changing is never kept: dates are aged by the time since filling, and the
// last use and the enabled state are added afresh beside the record on every search, as is the
// size, which is dear to make.
struct MMacro::SearchRecord
{
    StringSearchee kept;
    // The generation the record was filled in; 0 once the macro changed.
    uint64_t generation = 0;
    uint64_t sharedInputs = 0;
    double filledAt = 0;
    bool showsOthers = false;

    bool StaleIn(uint64_t current, const StringSearchTexts* texts) const
    {
        return generation == 0 || (showsOthers && generation != current) || kept.SharedTexts() != texts ||
               sharedInputs != StringSearchee::SharedInputsGeneration();
    }
};

MMacro::MMacro(bool displayOnly) : mActionList(std::make_shared<HActionList>())
{
    if (!displayOnly && Platform::IsEditorBuild())
        QVAssertText(MMacroInsertion::CurrentlyInserting(), "MMacroInsertion::CurrentlyInserting()");
}

MMacro::MMacro(const QVariant& propertyList)
    : MMacroSerializedObject(propertyList), mActionList(std::make_shared<HActionList>())
{
    if (Platform::IsEditorBuild())
        QVAssertText(MMacroInsertion::CurrentlyInserting(), "MMacroInsertion::CurrentlyInserting()");
    try
    {
        LoadFromPropertyList(propertyList);
    }
    catch (...)
    {
        // The destructor does not run for a macro that failed to load: take its triggers out
        // of the managers here.
        RemoveAllTriggers();
        throw;
    }
}

MMacro::~MMacro()
{
    RemoveAllTriggers();
    if (mOwningGroup)
        mOwningGroup->RemoveMacro(this);
}

void MMacro::RemoveAllTriggers()
{
    const bool insertIntoManagers = !Platform::IsEditorBuild();
    TTriggerList triggers;
    triggers.swap(mTriggers);
    for (auto& trigger : triggers)
    {
        trigger->UnRegister();
        if (insertIntoManagers)
            TTriggerManagerDomain::RemoveTrigger(trigger.get());
    }
    while (!triggers.empty())
        triggers.pop_back();
}

void MMacro::Reset()
{
    RemoveAllTriggers();
    mName.reset();
    if (mOwningGroup)
        mOwningGroup->RemoveMacro(this);
    mOwningGroup = nullptr;
    if (!TakeUIDChosenForLoad())
        RecreateUID();
    SetIsActive(true);
    mRegistered = false;
}

// ---- Loading and saving

void MMacro::LoadFromPropertyList(const QVariant& entry)
{
    Reset();
    std::optional<QVariantMap> dictionary = PlistDictionary(entry);
    if (!dictionary)
        QVThrow(QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));

    if (auto name = PlistString(dictionary->value(kName)))
    {
        const QString cleaned = MMacroText::CleanName(*name);
        if (!cleaned.isEmpty())
            mName = cleaned;
    }

    MMacroSerializedObject::LoadFromPropertyList(entry);

    std::optional<QVariantList> triggerArray = PlistArray(dictionary->value(kTriggers));
    if (!triggerArray)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Triggers\"), triggers )"));
    TTriggerList triggers;
    triggers.reserve(size_t(triggerArray->size()));
    mUnreadableTriggers.clear();
    for (qsizetype index = 0; index < triggerArray->size(); ++index)
    {
        const QVariant& element = triggerArray->at(index);
        try
        {
            std::unique_ptr<TBaseTrigger> trigger = TBaseTrigger::CreateFromPropertyList(element);
            if (!trigger->TriggerIsUseless())
                triggers.push_back(std::move(trigger));
        }
        catch (const XException& exception)
        {
            // A trigger that cannot be built costs only itself, and is kept for the next save.
            QVLog("always", "Macro “%@” (%@) keeps a trigger it cannot use: %@", GetName(), GetUID(),
                  exception.Message());
            mUnreadableTriggers.emplace_back(index, element);
        }
    }
    SetTriggerList(std::move(triggers));

    auto actions = dictionary->constFind(kActions);
    if (actions == dictionary->constEnd())
        QVThrow(QStringLiteral("actions"));
    mActionList->Clear();
    mActionList->LoadActionsFromPropertyList(*actions);

    mModificationTime = PlistReal(dictionary->value(kModificationDate)).value_or(0);
    ForgetSearchRecords();
    SearchRecordsChanged();
}

QVariantMap MMacro::CopyToPropertyList() const
{
    QVariantMap dictionary = MMacroSerializedObject::CopyToPropertyList();
    if (mName && !mName->isEmpty())
        dictionary.insert(kName, *mName);
    QVariantList triggers;
    triggers.reserve(qsizetype(mTriggers.size() + mUnreadableTriggers.size()));
    for (const auto& trigger : mTriggers)
        triggers.append(trigger->CopyToPropertyList());
    // In ascending order of place, each lands where it was (or at the end, once the list is
    // shorter than it was).
    for (const auto& [index, element] : mUnreadableTriggers)
        triggers.insert(std::min(index, triggers.size()), element);
    dictionary.insert(kTriggers, triggers);
    dictionary.insert(kActions, mActionList->CopyActionsToPropertyList());
    dictionary.insert(kModificationDate, mModificationTime);
    return dictionary;
}

QString MMacro::GetXML() const
{
    const QVResult<QByteArray> xml = PlistToData(CopyToPropertyList(), PlistFormat::XML);
    return xml ? QString::fromUtf8(*xml) : QString();
}

QString MMacro::SerializedObjectKindName() const
{
    return qvr::localized(QStringLiteral("SOKMacro"));
}

// ---- Names

QString MMacro::GetName() const
{
    if (mName && !mName->isEmpty())
        return *mName;
    const HBaseAction* first = mActionList->GetAction(0);
    if (!first)
        return qvr::localized(QStringLiteral("qvUntitledMacro"));
    return first->MacroUseGetActionDescriptionStringForTitle() ? first->GetActionDescriptionString()
                                                                : first->GetActionTitle();
}

bool MMacro::NameMatches(const QString& text) const
{
    if (mName && !mName->isEmpty())
        return qvr::qvr_caseInsensitiveIsEqualToString(text, *mName);
    return MMacroSerializedObject::NameMatches(text);
}

void MMacro::SetName(const QString& name)
{
    ForgetSearchRecords();
    SearchRecordsChanged();
    mName.reset();
    if (name.isEmpty() || name == GetName() || name == qvr::localized(QStringLiteral("qvUntitledMacro")))
        return;
    mName = MMacroText::CleanName(name);
}

bool MMacro::UntitledMacro() const
{
    if (!mName || mName->isEmpty())
        return true;
    return MMacroText::IsMatchedByRegex(*mName, qvr::localized(QStringLiteral("qvUntitledMacroRegEx")));
}

QString MMacro::GetUnambiguousName() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvMacroUnambiguousName")), GetName());
}

// ---- Icons

XIcon MMacro::GetXIcon() const
{
    return GetXIconSeenMacros(nullptr);
}

XIcon MMacro::GetXIconSeenMacros(HMacroSeenSet* seen) const
{
    if (seen && seen->contains(this))
        return XIcon(QVIconRegistry::kBurning);
    if (HasCustomIcon())
        return GetCustomIcon();
    HMacroSeenSet fresh;
    HMacroSeenSet& visited = seen ? *seen : fresh;
    visited.insert(this);
    XIcon icon = mActionList->GetXIconSeenMacros(visited);
    QVAssert(icon.Defined());
    return icon;
}

// ---- Times

bool MMacro::SetTimesIfNotSet(double time)
{
    bool changed = MMacroSerializedObject::SetTimesIfNotSet(time);
    if (mModificationTime < 1)
    {
        mModificationTime = time;
        ForgetSearchRecords();
        changed = true;
    }
    return changed;
}

bool MMacro::SetTimesIfNotSet()
{
    return SetTimesIfNotSet(Platform::Clock::Get().AbsoluteTime());
}

// ---- Owner and actions

void MMacro::SetOwningGroup(MMacroGroup* group)
{
    if (mOwningGroup && mOwningGroup != group)
        mOwningGroup->RemoveMacro(this);
    mOwningGroup = group;
    ForgetSearchRecords();
}

void MMacro::AppendAction(std::unique_ptr<HBaseAction> action)
{
    mActionList->AppendAction(std::move(action));
    mCachedSize = 0;
    ActionsChanged();
}

void MMacro::SetActionListDisclosed(bool)
{
    QVAssertMessage(false, "SetActionListDisclosed is not supported");
}

// ---- Triggers

QVariantList MMacro::UnreadableTriggers() const
{
    QVariantList kept;
    for (const auto& entry : mUnreadableTriggers)
        kept.append(entry.second);
    return kept;
}

void MMacro::SetTriggerList(TTriggerList triggers)
{
    ForgetSearchRecords();
    RemoveAllTriggers();
    mTriggers = std::move(triggers);
    const bool insertIntoManagers = !Platform::IsEditorBuild();
    for (auto& trigger : mTriggers)
    {
        trigger->SetMacro(this);
        if (insertIntoManagers)
            TTriggerManagerDomain::InsertTrigger(trigger.get());
    }
}

void MMacro::RegisterTriggers()
{
    if (!IsActive())
        return;
    mRegistered = true;
    for (auto& trigger : mTriggers)
        trigger->Register();
}

void MMacro::UnregisterTriggers()
{
    mRegistered = false;
    for (auto& trigger : mTriggers)
        trigger->UnRegister();
}

THotKeyTrigger* MMacro::GetHotKeyTriggerFromMacro() const
{
    for (const auto& trigger : mTriggers)
        if (THotKeyTrigger* found = trigger->GetAsHotKeyTrigger())
            return found;
    return nullptr;
}

bool MMacro::OwningGroupDisplaysInMenuBar() const
{
    return mOwningGroup && mOwningGroup->GetDisplayInMenuBar().GetDisplay();
}

bool MMacro::GetOwningGroupNameAndXIcon(QString& name, XIcon& icon) const
{
    if (!mOwningGroup)
        return false;
    name = mOwningGroup->GetName();
    icon = mOwningGroup->GetXIcon();
    return true;
}

TDraggedFileTrigger* MMacro::GetDraggedFileTriggerFromMacro() const
{
    for (const auto& trigger : mTriggers)
        if (TDraggedFileTrigger* found = trigger->GetAsDraggedFileTrigger())
            return found;
    return nullptr;
}

TGroupStatusMenuTrigger* MMacro::GetGroupStatusMenuTriggerFromMacro() const
{
    for (const auto& trigger : mTriggers)
        if (TGroupStatusMenuTrigger* found = trigger->GetGroupStatusMenuTrigger())
            return found;
    return nullptr;
}

TSubroutineTrigger* MMacro::GetSubroutineTriggerFromMacro() const
{
    for (const auto& trigger : mTriggers)
        if (TSubroutineTrigger* found = trigger->GetSubroutineTrigger())
            return found;
    return nullptr;
}

TBaseTrigger* MMacro::GetDisplayTriggerFromMacro(bool any) const
{
    if (THotKeyTrigger* hotKey = GetHotKeyTriggerFromMacro())
        return hotKey;
    for (const auto& trigger : mTriggers)
        if (any || trigger->GetTriggerType() != kTriggerTypeMacroPalette)
            return trigger.get();
    return nullptr;
}

// ---- Starting the action list

void MMacro::DoActionList(ExecuteActionListDisplay display, const QString& triggerValue, const TBaseTrigger* trigger,
                          const QUuid& trackingID)
{
    QVAssert(trigger);
    const QString base = trigger ? trigger->GetTriggerTypeDescription() : QString(kHide);
    const QString name = trigger ? trigger->GetDescription() : QString(kHide);
    InternalDoActionList(display, base, name, triggerValue, std::nullopt, trigger, trackingID);
}

void MMacro::DoActionList(const HStartVariables& parameters, const TBaseTrigger* trigger, const QUuid& trackingID)
{
    QVAssert(trigger);
    InternalDoActionList(kDisplayUnlisted, kHide, kHide, QStringLiteral(""), parameters, trigger, trackingID);
}

void MMacro::DoActionList(ExecuteActionListDisplay display, const QString& triggerBase, const QString& triggerName,
                          const QString& triggerValue, const QUuid& trackingID)
{
    QVAssert(!triggerName.isNull());
    InternalDoActionList(display, triggerBase, triggerName, triggerValue, std::nullopt, nullptr, trackingID);
}

void MMacro::InternalDoActionList(ExecuteActionListDisplay display, QString triggerBase, QString triggerName,
                                  const QString& triggerValue, const std::optional<HStartVariables>& parameters,
                                  const TBaseTrigger* trigger, const QUuid& trackingID)
{
    QVAssert(!triggerBase.isNull());
    QVAssert(!triggerName.isNull());
    QVAssert(!triggerValue.isNull());
    if (triggerBase.isNull())
        triggerBase = QStringLiteral("");
    if (triggerName.isNull())
        triggerName = QStringLiteral("");

    if (mHideExecution)
    {
        triggerBase = kHide;
        triggerName = kHide;
        display = kDisplayUnlisted;
    }
    else if (display != kDisplayUnlisted)
    {
        const QString name = GetName();
        const QString text =
            QVFormat(qvr::localized(QStringLiteral("MacroDoActionListFormat")), name, triggerName);
        QVLog("display", "%@", text);
        QVUserNotifications::Post(kQVUserNotificationMacroExecution, text);
        QVariantMap userInfo;
        userInfo.insert(QStringLiteral("UID"), GetUID());
        userInfo.insert(QStringLiteral("GroupUID"), mOwningGroup ? mOwningGroup->GetUID() : QStringLiteral(""));
        userInfo.insert(QStringLiteral("EditUID"), mEditUID.value_or(QStringLiteral("")));
        userInfo.insert(QStringLiteral("Name"), name);
        XNotificationCenter::PostNotification(QStringLiteral("QV_MacroWillExecute"), userInfo, true);
    }
    else
    {
        QVAssert(triggerBase == kHide);
        QVAssert(triggerName == kHide);
    }

    HExecutorInterface::Get().ExecuteMacro(display, *this, triggerBase, triggerName, triggerValue, parameters,
                                           trigger, trackingID);
}

// ---- Editing

void MMacro::Edit(int64_t actionUID)
{
    AsyncEdit(mEditUID && !mEditUID->isEmpty() ? *mEditUID : GetUID(), actionUID);
}

void MMacro::AsyncEdit(const QString& uid, int64_t actionUID)
{
    SendToEditor(QStringLiteral("EditMacro"), {uid, qlonglong(actionUID)});
}

void MMacro::EditAction(int64_t actionUID)
{
    if (actionUID == 0)
        return;
    SendToEditor(QStringLiteral("SelectAction"), {qlonglong(actionUID)});
}

// ---- Sorting

int MMacro::CompareAlphabetically(const MMacro* lhs, const MMacro* rhs, void*)
{
    if (lhs == rhs)
        return 0;
    if (int c = MMacroText::LocalizedStandardCompare(lhs->GetName(), rhs->GetName()))
        return c;
    const TBaseTrigger* left = lhs->GetDisplayTriggerFromMacro(true);
    const TBaseTrigger* right = rhs->GetDisplayTriggerFromMacro(true);
    if (!left != !right)
        return left ? 1 : -1;
    if (left && right)
        if (int c = Sign(left->CompareWith(*right)))
            return c;
    if (lhs->SerialNumber() == rhs->SerialNumber())
        return 0;
    return lhs->SerialNumber() < rhs->SerialNumber() ? -1 : 1;
}

int MMacro::CompareByModification(const MMacro* lhs, const MMacro* rhs, void* context)
{
    if (lhs->mModificationTime != rhs->mModificationTime)
        return lhs->mModificationTime > rhs->mModificationTime ? -1 : 1;
    return CompareAlphabetically(lhs, rhs, context);
}

int MMacro::CompareByExecution(const MMacro* lhs, const MMacro* rhs, void* context)
{
    const double left = HTimeSaved::GetLastExecuted(lhs->GetUID());
    const double right = HTimeSaved::GetLastExecuted(rhs->GetUID());
    if (left != right)
        return left > right ? -1 : 1;
    return CompareAlphabetically(lhs, rhs, context);
}

// ---- Searching

void MMacro::AddMatchStrings(StringSearchee& searchee) const
{
    AddMatchStringsAt(searchee, Platform::Clock::Get().AbsoluteTime(), true);
}

void MMacro::AddMatchStringsAt(StringSearchee& searchee, double now, bool changing) const
{
    searchee.AddName(GetName());
    searchee.AddUID(GetUID());
    if (changing)
        searchee.AddSize(GetSize());
    searchee.AddCreated(CreationTime(), now - CreationTime());
    searchee.AddModified(mModificationTime, now - mModificationTime);
    if (changing)
        AddUsedMatchString(searchee, now);
    for (const auto& trigger : mTriggers)
        trigger->AddMatchStrings(searchee);
    mActionList->AddMatchStrings(searchee, false);
    if (mOwningGroup)
        mOwningGroup->AddMatchStrings(searchee);
    if (changing)
        AddEnabledMatchString(searchee);
}

void MMacro::AddUsedMatchString(StringSearchee& searchee, double now) const
{
    const double used = HTimeSaved::GetLastExecuted(GetUID());
    if (used > 0)
        searchee.AddUsed(used, now - used);
}

void MMacro::AddEnabledMatchString(StringSearchee& searchee) const
{
    // One enabled element: a record holding two is reported as a filling error on every search,
    // so a macro in a disabled group counts as disabled.
    searchee.AddEnabled(IsActive() && (!mOwningGroup || mOwningGroup->IsActive()));
}

bool MMacro::FillSearchRecordIfStale(std::optional<double>& time) const
{
    const uint64_t generation = SearchRecordsGeneration();
    // Key names in kept records follow the keyboard layout, which nothing announces: it is asked
    // once per change of the model, when every record used to be filled again (and so asked it).
    static uint64_t layoutAskedIn = 0;
    if (layoutAskedIn != generation)
    {
        layoutAskedIn = generation;
        SystemDefinedKeys::NoticeLayoutChange();
    }
    const std::shared_ptr<StringSearchTexts>& texts = SharedSearchTexts(generation);
    if (mSearchRecord && !mSearchRecord->StaleIn(generation, texts.get()))
        return false;
    // Only dates need the time, and only a record filled afresh.
    const auto now = [&] { return time ? *time : *(time = Platform::Clock::Get().AbsoluteTime()); };
    if (!mSearchRecord)
        mSearchRecord = std::make_unique<SearchRecord>();
    const StringSearchee previous = std::move(mSearchRecord->kept);
    mSearchRecord->kept = StringSearchee(texts);
    mSearchRecord->kept.FollowOrderOf(previous);
    mSearchRecord->sharedInputs = StringSearchee::SharedInputsGeneration();
    const uint64_t outsideReads = StringSearchee::OutsideReads();
    AddMatchStringsAt(mSearchRecord->kept, now(), false);
    mSearchRecord->showsOthers = StringSearchee::OutsideReads() != outsideReads;
    mSearchRecord->kept.Squeeze();
    mSearchRecord->generation = generation;
    mSearchRecord->filledAt = now();
    return true;
}

void MMacro::ExpectSearchRecords(size_t macros)
{
    // A generated file of 10,000 macros of 10 actions holds 129,000 distinct texts: room for a
    // few more, so that the table is not grown (and rehashed) while records are made.
    gExpectedSearchTexts = macros * 14;
}

bool MMacro::PrepareSearchRecord() const
{
    std::optional<double> time;
    return FillSearchRecordIfStale(time);
}

bool MMacro::MatchesTextSearch(StringSearcher& searcher) const
{
    if (searcher.Useless())
        return true;
    const bool dated = searcher.Uses(StringSearchee::kCreated) || searcher.Uses(StringSearchee::kModified) ||
                       searcher.Uses(StringSearchee::kUsed);
    std::optional<double> time;
    const auto now = [&] { return time ? *time : *(time = Platform::Clock::Get().AbsoluteTime()); };
    FillSearchRecordIfStale(time);
    if (dated)
        mSearchRecord->kept.SetAgedBy(now() - mSearchRecord->filledAt);
    // Reused, so that a search allocates nothing per macro. Each of these elements matters only
    // to terms of its own kind, so only searches with such terms pay for them (the size is the
    // length of the whole macro as XML text, made once per change of the macro).
    thread_local StringSearchee changing;
    changing.Clear();
    if (searcher.Uses(StringSearchee::kSize))
        changing.AddSize(GetSize());
    if (searcher.Uses(StringSearchee::kUsed))
        AddUsedMatchString(changing, now());
    if (searcher.Uses(StringSearchee::kEnabled))
        AddEnabledMatchString(changing);
    return searcher.Matches(mSearchRecord->kept, changing);
}

void MMacro::ForgetSearchRecords()
{
    // The size is the macro's text, which any of these changes may lengthen.
    mCachedSize = 0;
    if (mSearchRecord)
        mSearchRecord->generation = 0;
}

void MMacro::ActionsChanged()
{
    ForgetSearchRecords();
    if (!mName || mName->isEmpty())
        SearchRecordsChanged();
}

int64_t MMacro::GetSize() const
{
    if (mHideFromInspector)
        return 0;
    // The length of GetXML's text, worked out without writing it.
    if (mCachedSize == 0)
        mCachedSize = PlistXMLTextLength(CopyToPropertyList()).value_or(0);
    return mCachedSize;
}
