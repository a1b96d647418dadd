#include "Actions/Calendar/ACreateCalendarEvent.h"

#include <cmath>

#include <QUrl>

#include "Defines/QVPreferences.h"
#include "Platform/CalendarStore.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kDurationKindKey = QStringLiteral("DurationKind");
const QString kRecurringKindKey = QStringLiteral("RecurringKind");
const QString kAlarmKey = QStringLiteral("Alarm");
const QString kAlarmKindKey = QStringLiteral("AlarmKind");

constexpr float kCreateCalendarEventCredit = 5;
// An alarm is at most ten days before the event.
constexpr qint64 kMaximumAlarmMinutes = 14400;

QString Expanded(const QString& text)
{
    return TokenText::GetResult(text);
}

template <typename E>
E Required(const QVariantMap& dictionary, const QString& key, const PlistEnum<E>& names)
{
    const std::optional<E> value = names.Find(dictionary.value(key));
    if (!value)
        throw XException(QStringLiteral("good"), __FILE__, __LINE__);
    return *value;
}

template <typename E>
QString NameOf(const PlistEnum<E>& names, E value)
{
    return names.StoredName(value);
}

double MinutesPer(CreateCalendarEventAlarmType kind)
{
    switch (kind)
    {
    case CreateCalendarEventAlarmType::Minutes:
        return 1;
    case CreateCalendarEventAlarmType::Hours:
        return 60;
    case CreateCalendarEventAlarmType::Days:
        return 1440;
    }
    return 1;
}

double SecondsPer(CreateCalendarEventDurationType kind)
{
    switch (kind)
    {
    case CreateCalendarEventDurationType::EndDate:
        return 0;
    case CreateCalendarEventDurationType::Minutes:
        return 60;
    case CreateCalendarEventDurationType::Hours:
        return 3600;
    case CreateCalendarEventDurationType::Days:
        return 86400;
    }
    return 0;
}
} // namespace

QV_DEFINE_ACTION_MAKER(ACreateCalendarEvent)
{
    Q_UNUSED(kind);
    return std::make_unique<ACreateCalendarEvent>();
}

const PlistFields<ACreateCalendarEvent>& ACreateCalendarEvent::Fields()
{
    // A text key that is missing or not a string leaves the field as a new action has it.
    static const PlistFields<ACreateCalendarEvent> fields{
        PlistKey<&ACreateCalendarEvent::mCalendar>(QStringLiteral("Calendar"), QStringLiteral(""), PlistWrite::Always),
        PlistKey<&ACreateCalendarEvent::mTitle>(QStringLiteral("Title"), QStringLiteral("New Event"),
                                                PlistWrite::Always),
        PlistKey<&ACreateCalendarEvent::mLocation>(QStringLiteral("Location"), QStringLiteral(""), PlistWrite::Always),
        PlistKey<&ACreateCalendarEvent::mStartDate>(
            QStringLiteral("StartDate"), QStringLiteral("TIME(YEAR(),MONTH(),DAY()+1,9,0,0)-GMTOFFSET()"),
            PlistWrite::Always),
        PlistKey<&ACreateCalendarEvent::mEndDate>(QStringLiteral("EndDate"), QStringLiteral("1.5"), PlistWrite::Always),
        PlistKey<&ACreateCalendarEvent::mAllDay>(QStringLiteral("AllDay"), false, PlistWrite::Always),
        PlistKey<&ACreateCalendarEvent::mURL>(QStringLiteral("URL"), QStringLiteral(""), PlistWrite::Always),
        PlistKey<&ACreateCalendarEvent::mDescription>(QStringLiteral("Description"), QStringLiteral(""),
                                                      PlistWrite::Always),
    };
    return fields;
}

void ACreateCalendarEvent::CopyOtherMembers(const ACreateCalendarEvent& from)
{
    mDurationKind = from.mDurationKind;
    mRecurringKind = from.mRecurringKind;
    mAlarm = from.mAlarm;
    mAlarmKind = from.mAlarmKind;
}

void ACreateCalendarEvent::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kDurationKindKey, NameOf(kCreateCalendarEventDurationTypes, mDurationKind));
    dictionary.insert(kRecurringKindKey, NameOf(kCreateCalendarEventRecurringTypes, mRecurringKind));
    dictionary.insert(kAlarmKey, mAlarm);
    dictionary.insert(kAlarmKindKey, NameOf(kCreateCalendarEventAlarmTypes, mAlarmKind));
}

void ACreateCalendarEvent::LoadOtherKeys(const QVariantMap& dictionary)
{
    mDurationKind = Required(dictionary, kDurationKindKey, kCreateCalendarEventDurationTypes);
    mRecurringKind = Required(dictionary, kRecurringKindKey, kCreateCalendarEventRecurringTypes);
    if (const std::optional<QString> alarm = PlistString(dictionary.value(kAlarmKey)))
        mAlarm = alarm->trimmed();
    mAlarmKind = Required(dictionary, kAlarmKindKey, kCreateCalendarEventAlarmTypes);
}

QString ACreateCalendarEvent::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("hkCreateCalendarEventTitle")), mTitle);
}

void ACreateCalendarEvent::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    for (const QString* text : {&mTitle, &mCalendar, &mLocation, &mStartDate, &mEndDate, &mURL, &mDescription})
        searchee.Add(*text);
}

ACreateCalendarEvent::DateCheck ACreateCalendarEvent::CheckAllowableDate(double time)
{
    double now = 0;
    Calculate::CalculateValue(QStringLiteral("TIME()"), now);
    if (time < now - QVPreferences::Get(QVPreferences::kCreateCalendarEventLowID))
        return DateCheck::TooFarInThePast;
    if (time > now + QVPreferences::Get(QVPreferences::kCreateCalendarEventHighID))
        return DateCheck::TooFarInTheFuture;
    return DateCheck::Acceptable;
}

float ACreateCalendarEvent::Fail(const QString& message)
{
    // The type cannot fail, yet each failure is reported as any action's is.
    RecordFailure(message);
    return 0;
}

float ACreateCalendarEvent::DoAction()
{
    QString title = Expanded(mTitle);
    if (title.isEmpty())
        title = QStringLiteral("Untitled");
    if (mCalendar.isEmpty())
        return Fail(QStringLiteral("Create Calendar Event failed, no calendar specified"));
    const QString location = Expanded(mLocation);
    const QString url = Expanded(mURL);
    const QString description = Expanded(mDescription);

    std::optional<int> alarmMinutes;
    if (!mAlarm.isEmpty())
    {
        double alarm = 0;
        if (!Calculate::CalculateValue(mAlarm, alarm))
            return Fail(QVFormat("Create Calendar Event failed to evaluate alarm “%@”", mAlarm));
        const double minutes = std::round(alarm * MinutesPer(mAlarmKind));
        if (std::isnan(minutes) || minutes < 0)
            return Fail(QStringLiteral("Create Calendar Event failed because alarm time is negative"));
        if (minutes > double(kMaximumAlarmMinutes))
            return Fail(QStringLiteral("Create Calendar Event failed because alarm is too large"));
        alarmMinutes = int(minutes);
    }

    double start = 0;
    if (!Calculate::CalculateValue(mStartDate, start))
        return Fail(QVFormat("Create Calendar Event failed to evaluate start date “%@”", mStartDate));
    switch (CheckAllowableDate(start))
    {
    case DateCheck::TooFarInThePast:
        return Fail(QVFormat("Create Calendar Event failed because start time is too far in the past “%@”", mStartDate));
    case DateCheck::TooFarInTheFuture:
        return Fail(QVFormat("Create Calendar Event failed because start time is too far in the future “%@”", mStartDate));
    case DateCheck::Acceptable:
        break;
    }

    double end = 0;
    if (!Calculate::CalculateValue(mEndDate, end))
        return Fail(QVFormat("Create Calendar Event failed to evaluate end date “%@”", mEndDate));
    if (mDurationKind != CreateCalendarEventDurationType::EndDate)
        end = start + end * SecondsPer(mDurationKind);
    switch (CheckAllowableDate(end))
    {
    case DateCheck::TooFarInThePast:
        return Fail(QVFormat("Create Calendar Event failed because end time is too far in the past “%@”", mEndDate));
    case DateCheck::TooFarInTheFuture:
        return Fail(QVFormat("Create Calendar Event failed because end time is too far in the future “%@”", mEndDate));
    case DateCheck::Acceptable:
        break;
    }
    if (!(end > start))
        return Fail(QVFormat("Create Calendar Event failed because end time “%@” is not after start time “%@”",
                             mEndDate, mStartDate));

    std::unique_ptr<Platform::CalendarStore> store = Platform::CalendarStore::Open();
    store->RequestAccess([](bool granted, const QString& error)
                         { QVLog("CreateCalendarEvent", "Calendar List Permission %d %@", int(granted), error); });
    if (!store->IsAvailable())
        return Fail(QStringLiteral("Create Calendar Event failed, calendars are not available on this system"));
    // The calendar's title exactly, as written (no tokens, no case folding).
    if (!store->EventCalendars().contains(mCalendar))
        return Fail(QVFormat("Create Calendar Event failed, calendar “%@” not found", mCalendar));

    Platform::CalendarEvent event;
    event.calendar = mCalendar;
    event.title = title;
    event.start = start;
    event.end = end;
    event.allDay = mAllDay;
    event.location = location;
    event.notes = description;
    if (const QUrl parsed(url, QUrl::StrictMode); !url.isEmpty() && parsed.isValid() && !parsed.scheme().isEmpty())
        event.url = parsed.toString();
    switch (mRecurringKind)
    {
    case CreateCalendarEventRecurringType::None:
        break;
    case CreateCalendarEventRecurringType::Daily:
        event.recurrence = Platform::CalendarRecurrence::Daily;
        break;
    case CreateCalendarEventRecurringType::Weekly:
        event.recurrence = Platform::CalendarRecurrence::Weekly;
        break;
    case CreateCalendarEventRecurringType::Fortnightly:
        event.recurrence = Platform::CalendarRecurrence::Weekly;
        event.interval = 2;
        break;
    case CreateCalendarEventRecurringType::Monthly:
        event.recurrence = Platform::CalendarRecurrence::Monthly;
        break;
    case CreateCalendarEventRecurringType::Yearly:
        event.recurrence = Platform::CalendarRecurrence::Yearly;
        break;
    }
    event.alarmMinutesBefore = alarmMinutes;
    // As the store's own save does elsewhere, its answer is only logged.
    if (const QVResult<void> saved = store->Save(event); !saved)
        QVLog("CreateCalendarEvent", "Calendar event not saved: %@", saved.error());
    return kCreateCalendarEventCredit;
}
