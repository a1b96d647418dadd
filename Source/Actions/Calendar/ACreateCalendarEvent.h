// Create Calendar Event: adds an event to a named calendar through the calendar store
// (Platform::CalendarStore), its start and end computed by calculations and checked against
// now, with an optional alarm and repetition. Where the store has no calendars at all the
// action fails with "Create Calendar Event failed, calendars are not available on this system".
#pragma once

#include <cstdint>

#include <QString>
#include <QVariantMap>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

enum class CreateCalendarEventDurationType : int32_t
{
    EndDate = 0,
    Minutes,
    Hours,
    Days,
};
inline constexpr const char* kCreateCalendarEventDurationTypeNames[] = {"EndDate", "Minutes", "Hours", "Days"};
inline constexpr PlistEnum<CreateCalendarEventDurationType> kCreateCalendarEventDurationTypes{
    kCreateCalendarEventDurationTypeNames, CreateCalendarEventDurationType::Hours};

enum class CreateCalendarEventRecurringType : int32_t
{
    None = 0,
    Daily,
    Weekly,
    Fortnightly,
    Monthly,
    Yearly,
};
inline constexpr const char* kCreateCalendarEventRecurringTypeNames[] = {"None",        "Daily",   "Weekly",
                                                                          "Fortnightly", "Monthly", "Yearly"};
inline constexpr PlistEnum<CreateCalendarEventRecurringType> kCreateCalendarEventRecurringTypes{
    kCreateCalendarEventRecurringTypeNames, CreateCalendarEventRecurringType::None};

enum class CreateCalendarEventAlarmType : int32_t
{
    Minutes = 0,
    Hours,
    Days,
};
inline constexpr const char* kCreateCalendarEventAlarmTypeNames[] = {"Minutes", "Hours", "Days"};
inline constexpr PlistEnum<CreateCalendarEventAlarmType> kCreateCalendarEventAlarmTypes{
    kCreateCalendarEventAlarmTypeNames, CreateCalendarEventAlarmType::Minutes};

class ACreateCalendarEvent : public HActionOf<ACreateCalendarEvent, HActionType::CreateCalendarEvent>
{
public:
    enum class DateCheck
    {
        Acceptable,
        TooFarInThePast,
        TooFarInTheFuture,
    };

    ACreateCalendarEvent() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    // Whether `time` (seconds since 1970) lies within the preferences' window around TIME().
    static DateCheck CheckAllowableDate(double time);

    bool GetAllDay() const { return mAllDay; }
    void SetAllDay(bool allDay) { mAllDay = allDay; }
    const QString& GetCalendar() const { return mCalendar; }
    void SetCalendar(const QString& text) { mCalendar = text; }
    const QString& GetTitle() const { return mTitle; }
    void SetTitle(const QString& text) { mTitle = text; }
    const QString& GetLocation() const { return mLocation; }
    void SetLocation(const QString& text) { mLocation = text; }
    const QString& GetStartDate() const { return mStartDate; }
    void SetStartDate(const QString& text) { mStartDate = text; }
    const QString& GetEndDate() const { return mEndDate; }
    void SetEndDate(const QString& text) { mEndDate = text; }
    CreateCalendarEventDurationType GetDurationKind() const { return mDurationKind; }
    void SetDurationKind(CreateCalendarEventDurationType kind) { mDurationKind = kind; }
    CreateCalendarEventRecurringType GetRecurringKind() const { return mRecurringKind; }
    void SetRecurringKind(CreateCalendarEventRecurringType kind) { mRecurringKind = kind; }
    const QString& GetAlarm() const { return mAlarm; }
    void SetAlarm(const QString& text) { mAlarm = text.trimmed(); }
    CreateCalendarEventAlarmType GetAlarmKind() const { return mAlarmKind; }
    void SetAlarmKind(CreateCalendarEventAlarmType kind) { mAlarmKind = kind; }
    const QString& GetURL() const { return mURL; }
    void SetURL(const QString& text) { mURL = text; }
    const QString& GetDescription() const { return mDescription; }
    void SetDescription(const QString& text) { mDescription = text; }

private:
    friend HActionOf;
    static const PlistFields<ACreateCalendarEvent>& Fields();
    void CopyOtherMembers(const ACreateCalendarEvent& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    float Fail(const QString& message);

    QString mCalendar;
    QString mTitle;
    QString mLocation;
    QString mStartDate;
    QString mEndDate;
    CreateCalendarEventDurationType mDurationKind = CreateCalendarEventDurationType::Hours;
    bool mAllDay{};
    CreateCalendarEventRecurringType mRecurringKind = CreateCalendarEventRecurringType::None;
    QString mAlarm;
    CreateCalendarEventAlarmType mAlarmKind = CreateCalendarEventAlarmType::Minutes;
    QString mURL;
    QString mDescription;
};
