#include "Actions/HBaseAction.h"

#include <array>
#include <cmath>

#include "Actions/HActionTypeInfo.h"
#include "Actions/HExecuteActionListManager.h"
#include "Actions/HStandInAction.h"
#include "Defines/QVUserNotifications.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

const char* const kActionColorTypeNames[10] = {"None", "Red",  "Orange",  "Yellow", "Green",
                                               "Aqua", "Teal", "Magenta", "Purple", "Search"};

// Maker declarations for the types served by their own class; each class's source defines its
// maker, so they have external linkage.
#define QV_DECLARE_StandIn(Class)
#define QV_DECLARE_Class(Class) QV_DEFINE_ACTION_MAKER(Class);
#define QV_ACTION_TYPE(Name, Class, Reports, Kind, TitleKey, Icon, Badge, CanFail, Stops, TimeOut, Binding)  \
    QV_DECLARE_##Binding(Class)
#include "Actions/HActionTypes.def"
#undef QV_ACTION_TYPE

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

// The base keys, in the order of a dictionary's keys.
enum BaseKey
{
    kBaseActionColor,
    kBaseActionName,
    kBaseActionNotes,
    kBaseActionUID,
    kBaseIsActive,
    kBaseIsDisclosed,
    kBaseNotifyOnFailure,
    kBaseNotifyOnTimeOut,
    kBaseStopOnFailure,
    kBaseTimeOutAbortsMacro,
    kBaseTimeOutPeriod,
    kBaseKeyCount
};

// The values of the base keys, found in one walk of an action's dictionary: every action of
// a macro file is loaded through here, and one search per key costs several times the
// comparisons.
class BaseKeyValues
{
public:
    explicit BaseKeyValues(const QVariantMap& dictionary)
    {
        static const std::array<const QString*, kBaseKeyCount> kKeys{
            &kActionColorKey,    &kActionNameKey,        &kActionNotesKey,     &kActionUIDKey,
            &kIsActiveKey,       &kIsDisclosedKey,       &kNotifyOnFailureKey, &kNotifyOnTimeOutKey,
            &kStopOnFailureKey,  &kTimeOutAbortsMacroKey, &kTimeOutPeriodKey,
        };
        auto it = dictionary.constBegin();
        const auto end = dictionary.constEnd();
        size_t key = 0;
        while (it != end && key < kKeys.size())
        {
            const int order = it.key().compare(*kKeys[key]);
            if (order < 0)
                ++it;
            else if (order > 0)
                ++key;
            else
                mValues[key++] = &(it++).value();
        }
    }

    const QVariant& operator[](BaseKey key) const
    {
        static const QVariant kAbsent;
        return mValues[key] ? *mValues[key] : kAbsent;
    }

private:
    std::array<const QVariant*, kBaseKeyCount> mValues{};
};

// The action that loading fills: a stand-in skips its new-action defaults, which the loaded
// dictionary replaces; a written class is made as CreateActionOfType makes it.
std::unique_ptr<HBaseAction> CreateActionForLoading(HActionType type)
{
#define QV_LOAD_StandIn(Name) return std::make_unique<HStandInAction>(HActionType::Name, false);
#define QV_LOAD_Class(Name) return HBaseAction::CreateActionOfType(HActionType::Name);
    switch (type)
    {
#define QV_ACTION_TYPE(Name, Class, Reports, Kind, TitleKey, Icon, Badge, CanFail, Stops, TimeOut, Binding)  \
    case HActionType::Name:                                                                                  \
        QV_LOAD_##Binding(Name)
#include "Actions/HActionTypes.def"
#undef QV_ACTION_TYPE
    }
    return nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

HBaseAction::HBaseAction() = default;

HBaseAction::HBaseAction(const HBaseAction& other)
    : mIsActive(other.mIsActive), mIsDisclosed(other.mIsDisclosed), mTimeOutPeriod(other.mTimeOutPeriod),
      mTimeOutAbortsMacro(other.mTimeOutAbortsMacro), mNotifyOnTimeOut(other.mNotifyOnTimeOut),
      mStopOnFailure(other.mStopOnFailure), mNotifyOnFailure(other.mNotifyOnFailure),
      mActionColor(other.mActionColor), mActionName(other.mActionName), mActionNotes(other.mActionNotes),
      mActionUID(0), mFailed(false)
{
    UseActionUID(other.mActionUID);
}

HBaseAction::~HBaseAction()
{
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

void HBaseAction::ResetBaseProperties(const QVariantMap& dictionary)
{
    QVAssertMessage(mActionUID == 0, "mActionUID == 0");

    const BaseKeyValues values(dictionary);
    if (const std::optional<int64_t> identity = ReadIdentity(values[kBaseActionUID]))
        UseActionUID(*identity);

    mIsActive = PlistBool(values[kBaseIsActive]).value_or(true);
    mIsDisclosed = PlistBool(values[kBaseIsDisclosed]).value_or(true);
    mTimeOutPeriod = PlistReal(values[kBaseTimeOutPeriod]).value_or(0);
    mTimeOutAbortsMacro = PlistBool(values[kBaseTimeOutAbortsMacro]).value_or(true);
    mNotifyOnTimeOut = PlistBool(values[kBaseNotifyOnTimeOut]).value_or(mTimeOutAbortsMacro);

    if (const std::optional<bool> stop = PlistBool(values[kBaseStopOnFailure]))
        mStopOnFailure = *stop ? kStopOnFailureYes : kStopOnFailureNo;
    else
        mStopOnFailure = kStopOnFailureClassDefault;

    mNotifyOnFailure = PlistBool(values[kBaseNotifyOnFailure]).value_or(true);

    mActionColor = kActionColorNone;
    if (const std::optional<QString> color = PlistString(values[kBaseActionColor]))
        for (int i = 0; i < 10; ++i)
            if (*color == QLatin1String(kActionColorTypeNames[i]))
            {
                mActionColor = static_cast<HActionColorType>(i);
                break;
            }

    mActionName = PlistString(values[kBaseActionName]).value_or(QString());
    mActionNotes = PlistString(values[kBaseActionNotes]).value_or(QString());
}

QVariantMap HBaseAction::CopyToPropertyList(bool includeRecordedDetails) const
{
    QVariantMap dictionary;
    if (!mIsActive)
        dictionary.insert(kIsActiveKey, false);
    if (!mIsDisclosed)
        dictionary.insert(kIsDisclosedKey, false);
    if (HasTimeOut())
    {
        if (mTimeOutPeriod > kTimeOutPeriodWriteThreshold)
            dictionary.insert(kTimeOutPeriodKey, mTimeOutPeriod);
        dictionary.insert(kTimeOutAbortsMacroKey, mTimeOutAbortsMacro);
        if (mNotifyOnTimeOut != mTimeOutAbortsMacro)
            dictionary.insert(kNotifyOnTimeOutKey, mNotifyOnTimeOut);
    }
    if (ActionCanFail())
    {
        const bool stop = EffectiveStopOnFailure();
        if (stop != DefaultStopOnFailure())
            dictionary.insert(kStopOnFailureKey, stop);
        if (!mNotifyOnFailure)
            dictionary.insert(kNotifyOnFailureKey, false);
    }
    if (mActionColor > kActionColorNone && mActionColor <= kActionColorSearch)
        dictionary.insert(kActionColorKey, QString::fromLatin1(kActionColorTypeNames[mActionColor]));
    if (!mActionName.isEmpty())
        dictionary.insert(kActionNameKey, mActionName);
    if (!mActionNotes.isEmpty())
        dictionary.insert(kActionNotesKey, mActionNotes);
    dictionary.insert(kMacroActionTypeKey, HActionTypeName(GetActionType()));
    if (mActionUID != 0)
        dictionary.insert(kActionUIDKey, static_cast<qint64>(mActionUID));
    SaveToDictionary(dictionary, includeRecordedDetails);
    return dictionary;
}

// ---------------------------------------------------------------------------------------------
// Settings and policy

bool HBaseAction::IsActive() const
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

double HBaseAction::TimeOutPeriod() const
{
    QVAssertMessage(HasTimeOut(), "HasTimeOut()");
    return mTimeOutPeriod > 0 ? mTimeOutPeriod : DefaultTimeOutPeriod();
}

void HBaseAction::UseActionUID(int64_t identity)
{
    mActionUID = identity;
}

bool HBaseAction::HasTimeOut() const
{
    return false;
}

double HBaseAction::DefaultTimeOutPeriod() const
{
    return 0;
}

bool HBaseAction::ActionCanFail() const
{
    return false;
}

bool HBaseAction::DefaultStopOnFailure() const
{
    return false;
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
    return mActionName.isEmpty() ? InternalGetActionDescriptionString() : mActionName;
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
    return !mActionName.isEmpty();
}

QString HBaseAction::GetToolTip() const
{
    return QString();
}

void HBaseAction::AddMatchStrings(StringSearchee& searchee) const
{
    searchee.Add(GetActionTitle());
    searchee.Add(GetActionDescriptionString());
    searchee.Add(InternalGetActionDescriptionString());
    if (mActionUID != 0)
        searchee.AddAction(QString::number(mActionUID));
    for (const QString& extra : GetAddActionByNameExtraSearchString())
        searchee.Add(extra);
    if (!mActionNotes.isEmpty())
        searchee.AddNote(mActionNotes);
}

void HBaseAction::AddMatchStringsForSubActions(StringSearchee&) const {}

// ---------------------------------------------------------------------------------------------
// Execution

float HBaseAction::DoAction(std::unique_ptr<HBaseExecutionInfo>&)
{
    return DoAction();
}

bool HBaseAction::IsActionCompleted()
{
    return true;
}

bool HBaseAction::IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>&)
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
        QVLog("display", "!ActionCanFail() for Action %@ in macro %@ with failure %@", GetActionDescriptionString(),
              HExecuteActionListManager::ExecutingMacroName(), message);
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
    bool inTry = false;
    if (stop)
    {
        inTry = HExecuteActionListManager::ThisExecutionGroupIsExecutingTryActions();
        HExecuteActionListManager::CancelThisExecutionGroup(mActionUID, message);
    }
    else
        HExecuteActionListManager::SetThisExecutionGroupActionFailure(message);
    // A stopping failure inside a try block is the catch actions' business, not the user's.
    if (mNotifyOnFailure && !inTry)
        ReportActionFailed(message, stop);
}

void HBaseAction::ReportActionFailed(const QString& message, bool cancelled) const
{
    LintFailureMessage(message);
    const QString format = qvr::localized(cancelled ? QStringLiteral("MacroCancelledFormat")
                                                    : QStringLiteral("ActionFailedFormat"));
    const QString text =
        QVFormat(format, message, HExecuteActionListManager::ExecutingMacroName(), GetActionDescriptionString());
    QVUserNotifications::Post(cancelled ? kQVUserNotificationMacroCancelled : kQVUserNotificationActionFailed, text);
    QVLog("always", "%@", text);
}

bool HBaseAction::ThisActionHasFailed() const
{
    return mFailed;
}

// ---------------------------------------------------------------------------------------------
// The factory

std::unique_ptr<HBaseAction> HBaseAction::CreateActionOfType(const HActionType& type)
{
#define QV_MAKE_StandIn(Name, Class, Kind) std::make_unique<HStandInAction>(HActionType::Name)
#define QV_MAKE_Class(Name, Class, Kind) MakeAction_##Class(Kind)
    switch (type)
    {
#define QV_ACTION_TYPE(Name, Class, Reports, Kind, TitleKey, Icon, Badge, CanFail, Stops, TimeOut, Binding)  \
    case HActionType::Name:                                                                                  \
        return QV_MAKE_##Binding(Name, Class, Kind);
#include "Actions/HActionTypes.def"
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

    HActionType type;
    const std::optional<QString> name = PlistString(dictionary->value(kMacroActionTypeKey));
    if (!name || !HActionTypeFromName(*name, &type))
        QVThrow(QStringLiteral("good"));

    std::unique_ptr<HBaseAction> action = CreateActionForLoading(type);
    if (!action)
        QVThrow(QStringLiteral("action"));

    action->ResetBaseProperties(*dictionary);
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
    const QString key = QString::fromLatin1(kHActionTypeTitleKeys[static_cast<int32_t>(type)]);
    if (type == HActionType::iTunesControl)
        // The music player has been called Music for years; the format takes its name.
        return QVFormat(qvr::localized(key).toUtf8().constData(), QStringLiteral("Music"));
    return qvr::localized(key);
}

XIcon HBaseAction::GetActionTypeXIcon(HActionType type)
{
    if (!HActionTypeIsValid(type))
    {
        QVAssertMessage(false, "result.Defined()");
        return XIcon();
    }
    const HActionTypeInfo& info = GetHActionTypeInfo(type);
    const XIcon icon(QString::fromLatin1(info.icon));
    if (info.badge)
        return XIcon(icon, XIcon(QString::fromLatin1(info.badge)));
    return icon;
}
