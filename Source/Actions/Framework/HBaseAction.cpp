#include "Actions/Framework/HBaseAction.h"

#include <cmath>

#include "Actions/Framework/HActionArena.h"
#include "Actions/Framework/HActionTypeInfo.h"
#include "Actions/Framework/HExecutorInterface.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Platform/Platform.h"
#include "Defines/QVUserNotifications.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

// Maker declarations for the types served by their own class; each class's source defines its
// maker, so they have external linkage.
#define QV_DECLARE_StandIn(Class)
#define QV_DECLARE_Class(Class) std::unique_ptr<HBaseAction> MakeAction_##Class(int32_t kind);
#define QV_ACTION_TYPE(Name, Class, Reports, Kind, TitleKey, Icon, Badge, CanFail, Stops, TimeOut, Binding,  \
                       Family)                                                                               \
    QV_DECLARE_##Binding(Class)
#include "Actions/Framework/HActionTypes.def"
#undef QV_ACTION_TYPE
// The stand-in's maker, defined with the stand-in, which sits above the framework; without
// `withDefaultKeys` the action skips the keys a new action gets.
std::unique_ptr<HBaseAction> MakeStandInAction(HActionType type, bool withDefaultKeys);

namespace
{
const QString kIsActiveKey = QStringLiteral("IsActive");
const QString kIsDisclosedKey = QStringLiteral("IsDisclosed");
const QString kTimeOutPeriodKey = QStringLiteral("TimeOutPeriod");
const QString kTimeOutAbortsMacroKey = QStringLiteral("TimeOutAbortsMacro");
const QString kNotifyOnTimeOutKey = QStringLiteral("NotifyOnTimeOut");
const QString kStopOnFailureKey = QStringLiteral("StopOnFailure");
const QString kNotifyOnFailureKey = QStringLiteral("NotifyOnFailure");
const QString kActionColorKey = QStringLiteral("ActionColor");
const QString kActionNameKey = QStringLiteral("ActionName");
const QString kActionNotesKey = QStringLiteral("ActionNotes");
const QString kMacroActionTypeKey = QStringLiteral("MacroActionType");
const QString kActionUIDKey = QStringLiteral("ActionUID");

// Periods at or below this are noise from the editor's field and count as unset.
constexpr double kTimeOutPeriodWriteThreshold = 0.005;

std::optional<int64_t> ReadIdentity(const QVariant& value)
{
    if (const std::optional<qint64> integer = PlistInteger(value))
        return *integer;
    if (PlistIsReal(value))
    {
        const double real = *PlistReal(value);
        // Only a value that a signed 64-bit integer holds exactly.
        if (std::isfinite(real) && real == std::trunc(real) && real >= -9223372036854775808.0 &&
            real < 9223372036854775808.0)
            return static_cast<int64_t>(real);
    }
    return std::nullopt;
}

// The action that loading fills: a stand-in skips its new-action defaults, which the loaded
// dictionary replaces; a written class is made as CreateActionOfType makes it.
std::unique_ptr<HBaseAction> CreateActionForLoading(HActionType type)
{
#define QV_LOAD_StandIn(Name) return MakeStandInAction(HActionType::Name, false);
#define QV_LOAD_Class(Name) return HBaseAction::CreateActionOfType(HActionType::Name);
    switch (type)
    {
#define QV_ACTION_TYPE(Name, Class, Reports, Kind, TitleKey, Icon, Badge, CanFail, Stops, TimeOut, Binding,  \
                       Family)                                                                               \
    case HActionType::Name:                                                                                  \
        QV_LOAD_##Binding(Name)
#include "Actions/Framework/HActionTypes.def"
#undef QV_ACTION_TYPE
    }
    return nullptr;
}

// A file's numbers are its own: one already held while the editor first loads the macro file is
// a duplicate, and its first holder keeps it (this action is numbered afresh once loaded). A
// reload's actions meet those of the model they replace, which go soon after, so there the
// number is taken even when held.
void UseSavedActionUIDInEditor(HBaseAction& action, int64_t identity)
{
    if (identity != 0 && MMacroPreferenceFile::IsInitialLoadAllMacros() && HBaseAction::ActionUIDHolderCount(identity) != 0)
    {
        QVAssertFailedValue("!gActionUIDtoActionMap.count( actionUID )", identity);
        MMacroPreferenceFile::SetLoadAllMacrosNeedsSave();
        return;
    }
    action.UseActionUID(identity);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

HBaseAction::HBaseAction() : mInArena(HActionArena::ClaimAction(this)) {}

HBaseAction::HBaseAction(const HBaseAction& other) : mInArena(HActionArena::ClaimAction(this))
{
    Fields().Copy(other, *this);
    // In the editor a copy holds its source's number in the registry too, until a paste or an
    // insertion makes it unique.
    if (mActionUID != 0 && Platform::IsEditorBuild())
    {
        const int64_t identity = mActionUID;
        mActionUID = 0;
        UseActionUID(identity);
    }
}

void* HBaseAction::operator new(std::size_t size)
{
    return HActionArena::AllocateAction(size);
}

void HBaseAction::operator delete(HBaseAction* action, std::destroying_delete_t) noexcept
{
    if (action->mInArena)
    {
        action->~HBaseAction();
        // The address only says which arena; the memory stays with it.
        HActionArena::ActionDestroyed(action);
        return;
    }
    // The whole object's address, taken while it can still be asked.
    void* whole = dynamic_cast<void*>(action);
    action->~HBaseAction();
    ::operator delete(whole);
}

void HBaseAction::operator delete(void* memory, std::size_t) noexcept
{
    HActionArena::ReleaseUnconstructed(memory);
}

void HBaseAction::CopyBaseSettings(const HBaseAction& other)
{
    const int64_t before = mActionUID;
    Fields().Copy(other, *this);
    if (mActionUID != before && Platform::IsEditorBuild())
    {
        const int64_t identity = mActionUID;
        mActionUID = before;
        UseActionUID(identity);
    }
}

HBaseAction::~HBaseAction()
{
    if (mActionUID != 0 && sActionUIDRegistryInUse)
        UnuseActionUID();
    mActionUID = 0;
}

// ---------------------------------------------------------------------------------------------
// Saving and loading

void HBaseAction::SaveToDictionary(QVariantMap& dictionary, bool) const
{
    SaveToDictionary(dictionary);
}

HBaseAction* HBaseAction::CleanActionAfterInitialization(const QVariantMap&)
{
    return this;
}

// A text of the labels: read, written when not empty, compared and copied like a string key,
// an empty text and no labels at all being the same.
template <QString HBaseAction::Labels::*Text>
PlistField<HBaseAction> HBaseAction::LabelKey(const QString& key)
{
    using Field = PlistField<HBaseAction>;
    static constexpr Field::Operations operations{
        [](HBaseAction& action, const QVariant& stored, const Field&)
        { action.SetLabel<Text>(PlistString(stored).value_or(QString())); },
        [](const HBaseAction& action, QVariantMap& dictionary, const Field& field)
        {
            if (action.mLabels && !((*action.mLabels).*Text).isEmpty())
                dictionary.insert(field.Key(), (*action.mLabels).*Text);
        },
        [](const HBaseAction& a, const HBaseAction& b) { return a.Label<Text>() == b.Label<Text>(); },
        [](const HBaseAction& from, HBaseAction& to) { to.SetLabel<Text>(from.Label<Text>()); },
        nullptr, // read back through saving
        nullptr,
        [](HBaseAction& action, const Field::Default& value) { action.SetLabel<Text>(value.string); },
        Field::Slot::String,
    };
    return Field(key, PlistWrite::IfNotEmpty, operations, {});
}

template <QString HBaseAction::Labels::*Text>
QString HBaseAction::Label() const
{
    return mLabels ? (*mLabels).*Text : QString();
}

template <QString HBaseAction::Labels::*Text>
void HBaseAction::SetLabel(const QString& text)
{
    if (!mLabels)
    {
        if (text.isEmpty())
            return;
        mLabels = std::make_unique<Labels>();
    }
    (*mLabels).*Text = text;
    if (mLabels->name.isEmpty() && mLabels->notes.isEmpty())
        mLabels.reset();
}

// Both drop surrounding white space; loading keeps the saved text as it is.
void HBaseAction::SetActionName(const QString& name)
{
    SetLabel<&Labels::name>(name.trimmed());
}

void HBaseAction::SetActionNotes(const QString& notes)
{
    SetLabel<&Labels::notes>(notes.trimmed());
}

const PlistFields<HBaseAction>& HBaseAction::Fields()
{
    using Action = HBaseAction;
    constexpr auto hasTimeOut = [](const Action& action) { return action.HasTimeOut(); };
    constexpr auto canFail = [](const Action& action) { return action.ActionCanFail(); };
    // The type is found in the same walk as the base keys: loading must know it first, to make
    // the action of that class.
    static const PlistFields<Action> fields(
        {
            PlistKey<&Action::mActionUID>(kActionUIDKey, 0)
                .ReadWith(
                    [](Action& action, const QVariant& value)
                    {
                        // The editor gives every action a new number while it renumbers a file.
                        if (Platform::IsEditorBuild() && MMacroDomain::ResettingActionUIDs())
                            return;
                        if (const std::optional<int64_t> identity = ReadIdentity(value))
                        {
                            if (Platform::IsEditorBuild())
                                UseSavedActionUIDInEditor(action, *identity);
                            else
                                action.UseActionUID(*identity);
                        }
                    }),
            PlistKey<&Action::mIsActive>(kIsActiveKey, true),
            PlistKey<&Action::mIsDisclosed>(kIsDisclosedKey, true),
            PlistKey<&Action::mTimeOutPeriod>(kTimeOutPeriodKey, 0)
                .SavedWhen(hasTimeOut)
                .WriteWith(
                    [](const Action& action, QVariantMap& dictionary, const QString& key)
                    {
                        if (action.mTimeOutPeriod > kTimeOutPeriodWriteThreshold)
                            dictionary.insert(key, action.mTimeOutPeriod);
                    }),
            PlistKey<&Action::mTimeOutAbortsMacro>(kTimeOutAbortsMacroKey, true, PlistWrite::Always)
                .SavedWhen(hasTimeOut),
            // Follows TimeOutAbortsMacro unless set apart from it.
            PlistKey<&Action::mNotifyOnTimeOut>(kNotifyOnTimeOutKey, true)
                .SavedWhen(hasTimeOut)
                .ReadWith(
                    [](Action& action, const QVariant& value)
                    { action.mNotifyOnTimeOut = PlistBool(value).value_or(action.mTimeOutAbortsMacro); })
                .WriteWith(
                    [](const Action& action, QVariantMap& dictionary, const QString& key)
                    {
                        if (action.mNotifyOnTimeOut != action.mTimeOutAbortsMacro)
                            dictionary.insert(key, action.mNotifyOnTimeOut);
                    }),
            // A boolean when stored; missing means the class's own default.
            PlistKey<&Action::mStopOnFailure>(kStopOnFailureKey, kStopOnFailureClassDefault)
                .SavedWhen(canFail)
                .ReadWith(
                    [](Action& action, const QVariant& value)
                    {
                        const std::optional<bool> stop = PlistBool(value);
                        action.mStopOnFailure = stop ? (*stop ? kStopOnFailureYes : kStopOnFailureNo)
                                                     : kStopOnFailureClassDefault;
                    })
                .WriteWith(
                    [](const Action& action, QVariantMap& dictionary, const QString& key)
                    {
                        const bool stop = action.EffectiveStopOnFailure();
                        if (stop != action.DefaultStopOnFailure())
                            dictionary.insert(key, stop);
                    }),
            PlistKey<&Action::mNotifyOnFailure>(kNotifyOnFailureKey, true).SavedWhen(canFail),
            PlistKey<&Action::mActionColor>(kActionColorKey, kActionColors),
            LabelKey<&Labels::name>(kActionNameKey),
            LabelKey<&Labels::notes>(kActionNotesKey),
        },
        {kMacroActionTypeKey});
    return fields;
}

void HBaseAction::ResetBaseProperties(const QVariantMap& dictionary)
{
    PlistFields<HBaseAction>::Found found;
    Fields().Find(dictionary, found);
    LoadBaseProperties(found);
}

// Out of line: an action dropped while loading unwinds through CreateFromPropertyList, whose
// whole call-site table the unwinder reads twice, so inlining this loop there would make every
// dropped action dearer.
Q_NEVER_INLINE void HBaseAction::LoadBaseProperties(const PlistFields<HBaseAction>::Found& found)
{
    QVAssertMessage(mActionUID == 0, "mActionUID == 0");
    Fields().Apply(*this, found);
    // In the editor every loaded action holds a number, whether the file gave it one or not; the
    // macro file then keeps the number from its next save on.
    if (mActionUID == 0 && Platform::IsEditorBuild())
    {
        UpdateActionUID();
        if (MMacroPreferenceFile::IsInitialLoadAllMacros())
            MMacroPreferenceFile::SetLoadAllMacrosNeedsSave();
    }
}

QVariantMap HBaseAction::CopyToPropertyList(bool includeRecordedDetails) const
{
    QVariantMap dictionary;
    Fields().Save(*this, dictionary);
    dictionary.insert(kMacroActionTypeKey, HActionTypeName(GetActionType()));
    SaveToDictionary(dictionary, includeRecordedDetails);
    return dictionary;
}

// ---------------------------------------------------------------------------------------------
// Settings and policy

[[gnu::hot]] bool HBaseAction::IsActive() const
{
    return mIsActive;
}

bool HBaseAction::IsDisclosed() const
{
    return mIsDisclosed;
}

bool HBaseAction::EffectiveStopOnFailure() const
{
    if (mStopOnFailure == kStopOnFailureClassDefault)
        return DefaultStopOnFailure();
    return mStopOnFailure == kStopOnFailureYes;
}

[[gnu::hot]] double HBaseAction::TimeOutPeriod() const
{
    QVAssertMessage(HasTimeOut(), "HasTimeOut()");
    return TimeOutPeriodOfTimedAction();
}


[[gnu::hot]] bool HBaseAction::HasTimeOut() const
{
    switch (GetHActionTypeInfo(GetActionType()).timeOut)
    {
    case HTimeOutPolicy::None:
        return false;
    case HTimeOutPolicy::Fixed:
        return true;
    case HTimeOutPolicy::Settings:
        break;
    }
    return HasTimeOutWithSettings();
}

[[gnu::hot]] double HBaseAction::DefaultTimeOutPeriod() const
{
    const HActionTypeInfo& row = GetHActionTypeInfo(GetActionType());
    if (row.timeOut == HTimeOutPolicy::Settings)
        return DefaultTimeOutPeriodWithSettings();
    return row.defaultTimeOutPeriod;
}

bool HBaseAction::ActionCanFail() const
{
    switch (GetHActionTypeInfo(GetActionType()).canFail)
    {
    case HCanFailPolicy::No:
        return false;
    case HCanFailPolicy::Yes:
        return true;
    case HCanFailPolicy::Settings:
        break;
    }
    return CanFailWithSettings();
}

bool HBaseAction::DefaultStopOnFailure() const
{
    return GetHActionTypeInfo(GetActionType()).stopsByDefault;
}

bool HBaseAction::CanFailWithSettings() const
{
    return false;
}

bool HBaseAction::HasTimeOutWithSettings() const
{
    return false;
}

double HBaseAction::DefaultTimeOutPeriodWithSettings() const
{
    return GetHActionTypeInfo(GetActionType()).defaultTimeOutPeriod;
}

bool HBaseAction::IsClickAction() const
{
    return false;
}

bool HBaseAction::CanBeInstigatedByClickAction() const
{
    return false;
}

bool HBaseAction::IsA(const HBaseAction* other) const
{
    return other && other->GetActionType() == GetActionType();
}

std::unique_ptr<HBaseAction> HBaseAction::Merge(const HBaseAction&) const
{
    return nullptr;
}

bool HBaseAction::IsLoop() const
{
    return false;
}

void HBaseAction::DoForEverySubAction(const Block&) const {}

bool HBaseAction::HasSubActions() const
{
    return false;
}

// ---------------------------------------------------------------------------------------------
// Titles, descriptions and icons

QString HBaseAction::InternalGetActionDescriptionString() const
{
    return GetActionTitle();
}

QString HBaseAction::GetActionTitle() const
{
    return GetActionTypeTitle(GetActionType());
}

XIcon HBaseAction::GetActionXIcon() const
{
    return GetActionTypeXIcon(GetActionType());
}

QString HBaseAction::GetNewActionTitle() const
{
    return GetActionTitle();
}

QString HBaseAction::GetWikiActionTitle() const
{
    return GetNewActionTitle();
}

QString HBaseAction::GetActionDescriptionString() const
{
    const QString name = GetActionName();
    return name.isEmpty() ? InternalGetActionDescriptionString() : name;
}

QString HBaseAction::GetActionDescriptionDefaultString() const
{
    return InternalGetActionDescriptionString();
}

XIcon HBaseAction::GetActionDescriptionXIconSeenMacros(HMacroSeenSet&) const
{
    return GetActionDescriptionXIcon();
}

XIcon HBaseAction::GetActionDescriptionXIcon() const
{
    return GetActionXIcon();
}

XIcon HBaseAction::GetActionDescriptionXIconWithDisabledBadge() const
{
    return mIsActive ? GetActionDescriptionXIcon() : GetActionDescriptionXIcon().DimmedIcon();
}

QStringList HBaseAction::GetAddActionByNameExtraSearchString() const
{
    return {};
}

bool HBaseAction::MacroUseGetActionDescriptionStringForTitle() const
{
    return mLabels && !mLabels->name.isEmpty();
}

QString HBaseAction::GetToolTip() const
{
    return QString();
}

void HBaseAction::AddMatchStrings(StringSearchee& searchee) const
{
    // The description is made once: it is the dearest part of describing an action.
    const QString description = InternalGetActionDescriptionString();
    searchee.Add(GetActionTitle());
    const QString name = GetActionName();
    searchee.Add(name.isEmpty() ? description : name);
    searchee.Add(description);
    if (mActionUID != 0)
        searchee.AddAction(mActionUID);
    for (const QString& extra : GetAddActionByNameExtraSearchString())
        searchee.Add(extra);
    if (mLabels && !mLabels->notes.isEmpty())
        searchee.AddNote(mLabels->notes);
}

void HBaseAction::AddMatchStringsForSubActions(StringSearchee&) const {}

// ---------------------------------------------------------------------------------------------
// Execution

[[gnu::hot]] float HBaseAction::DoAction(std::unique_ptr<HBaseExecutionInfo>&)
{
    return DoAction();
}

bool HBaseAction::IsActionCompleted()
{
    return true;
}

[[gnu::hot]] bool HBaseAction::IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>&)
{
    return IsActionCompleted();
}

void HBaseAction::ActionAborted() {}

void HBaseAction::ActionAborted(std::unique_ptr<HBaseExecutionInfo>&)
{
    ActionAborted();
}

namespace
{
// Messages are sentences without their full stop: the notification texts add their own.
void LintFailureMessage(const QString& message)
{
    if (message.endsWith(QLatin1Char('.')))
        QVLog("zany", "ALERT: Cancel Message “%@” ends in “.”", message);
}
} // namespace

void HBaseAction::ThisActionFailed(const QString& message)
{
    const bool canFail = ActionCanFail();
    QVAssertMessage(canFail, "ActionCanFail()");
    LintFailureMessage(message);
    if (!canFail && XErrorHandler::MaybeShouldLog("display"))
        QVLog("display", "!ActionCanFail() for Action %@ in macro %@ with failure %@",
              GetActionDescriptionString(), HExecutorInterface::Get().ExecutingMacroName(), message);
    if (message.isNull())
    {
        QVAssertMessage(false, "cancelMessage");
        return;
    }
    RecordFailure(message);
}

void HBaseAction::RecordFailure(const QString& message)
{
    mFailed = true;
    QVLog("display", "Action %lld failed: %@", static_cast<long long>(mActionUID), message);
    const bool stop = EffectiveStopOnFailure();
    const bool inTry = stop && HExecutorInterface::Get().ThisExecutionGroupIsExecutingTryActions();
    // An action set to go on after failing has its failure taken as expected; one that goes on by
    // its type's default still fails whoever waits for the run.
    if (!stop && mStopOnFailure == kStopOnFailureNo)
        HExecutorInterface::Get().SetThisExecutionGroupActionFailure(message);
    else
        HExecutorInterface::Get().FailThisExecutionGroup(mActionUID, message, stop);
    // A stopping failure inside a try block is the catch actions' business, not the user's.
    if (mNotifyOnFailure && !inTry)
        ReportActionFailed(message, stop);
}

void HBaseAction::ReportActionFailed(const QString& message, bool cancelled) const
{
    LintFailureMessage(message);
    const QString format = qvr::localized(cancelled ? QStringLiteral("MacroCancelledFormat")
                                                    : QStringLiteral("ActionFailedFormat"));
    const QString text = QVFormat(format, message, HExecutorInterface::Get().ExecutingMacroName(),
                                  GetActionDescriptionString());
    QVUserNotifications::Post(cancelled ? kQVUserNotificationMacroCancelled : kQVUserNotificationActionFailed, text);
    QVLog("always", "%@", text);
}

[[gnu::hot]] bool HBaseAction::ThisActionHasFailed() const
{
    return mFailed;
}

// ---------------------------------------------------------------------------------------------
// The factory

std::unique_ptr<HBaseAction> HBaseAction::CreateActionOfType(const HActionType& type)
{
#define QV_MAKE_StandIn(Name, Class, Kind) MakeStandInAction(HActionType::Name, true)
#define QV_MAKE_Class(Name, Class, Kind) MakeAction_##Class(Kind)
    switch (type)
    {
#define QV_ACTION_TYPE(Name, Class, Reports, Kind, TitleKey, Icon, Badge, CanFail, Stops, TimeOut, Binding,  \
                       Family)                                                                               \
    case HActionType::Name:                                                                                  \
        return QV_MAKE_##Binding(Name, Class, Kind);
#include "Actions/Framework/HActionTypes.def"
#undef QV_ACTION_TYPE
    }
    return nullptr;
}

std::unique_ptr<HBaseAction> HBaseAction::CreateFromPropertyList(const QVariant& object)
{
    const QVariantMap* dictionary = object.typeId() == QMetaType::QVariantMap
                                        ? static_cast<const QVariantMap*>(object.constData())
                                        : nullptr;
    if (!dictionary)
        QVThrow(QStringLiteral("actionDictionary && actionDictionary->IsCorrectTypeID()"));

    // Loading may run on more than one thread (the editor's import, the engine's file).
    static thread_local int depth = 0;
    if (depth >= kMaximumNesting)
        throw HActionNestingTooDeep(QVFormat("Actions are nested more than %d deep", kMaximumNesting), __FILE__,
                                    __LINE__);
    struct Nesting
    {
        Nesting() { ++depth; }
        ~Nesting() { --depth; }
    } nesting;

    const PlistFields<HBaseAction>& fields = Fields();
    PlistFields<HBaseAction>::Found found;
    fields.Find(*dictionary, found);
    HActionType type;
    const QVariant* name = fields.FoundOnly(found, 0);
    if (!name || !PlistIsString(*name) ||
        !HActionTypeFromName(*static_cast<const QString*>(name->constData()), &type))
        QVThrow(QStringLiteral("good"));

    std::unique_ptr<HBaseAction> action = CreateActionForLoading(type);
    if (!action)
        QVThrow(QStringLiteral("action"));

    action->LoadBaseProperties(found);
    action->InitializeFromDictionary(*dictionary);
    HBaseAction* cleaned = action->CleanActionAfterInitialization(*dictionary);
    if (cleaned && cleaned != action.get())
        action.reset(cleaned); // the superseded action is deleted, its successor kept
    return action;
}

QString HBaseAction::GetActionTypeTitle(HActionType type)
{
    if (!HActionTypeIsValid(type))
    {
        QVAssertMessage(false, "theKey");
        return QStringLiteral("Unknown Action");
    }
    // The localisation tables never change while the process runs, and every search of the
    // macros asks for the title of every action.
    static const std::vector<QString> titles = []
    {
        std::vector<QString> all;
        for (size_t index = 0; index < size_t(kHActionTypeCount); ++index)
        {
            const QString key = QString::fromLatin1(kHActionTypeTitleKeys[index]);
            if (static_cast<HActionType>(index) == HActionType::iTunesControl)
                // The music player has been called Music for years; the format takes its name.
                all.push_back(QVFormat(qvr::localized(key).toUtf8().constData(), QStringLiteral("Music")));
            else
                all.push_back(qvr::localized(key));
        }
        return all;
    }();
    return titles[size_t(static_cast<int32_t>(type))];
}

XIcon HBaseAction::GetActionTypeXIcon(HActionType type)
{
    if (!HActionTypeIsValid(type))
    {
        QVAssertMessage(false, "result.Defined()");
        return XIcon();
    }
    const HActionTypeInfo& info = GetHActionTypeInfo(type);
    const XIcon icon(info.icon);
    if (info.badge != QVIconRegistry::kNone)
        return XIcon(icon, XIcon(info.badge));
    return icon;
}
