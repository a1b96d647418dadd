// The user's calendars, as the Create Calendar Event action reaches them: one provider
// interface, made afresh for each use. The provider here has no calendar service to ask and
// answers no calendars, so adding an event fails clearly; tests install a store of their own.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "Platform/QVResult.h"

namespace Platform
{

enum class CalendarRecurrence
{
    None,
    Daily,
    Weekly,
    Monthly,
    Yearly,
};

struct CalendarEvent
{
    QString calendar;
    QString title;
    // Seconds since 1970.
    double start = 0;
    double end = 0;
    bool allDay = false;
    QString location;
    QString notes;
    // None when the action's text is no valid URL.
    std::optional<QString> url;
    CalendarRecurrence recurrence = CalendarRecurrence::None;
    // Every `interval` periods of `recurrence`, without end.
    int interval = 1;
    // Minutes before the start; none without an alarm.
    std::optional<int> alarmMinutesBefore;
};

class CalendarStore
{
public:
    virtual ~CalendarStore() = default;

    // Whether this system has a calendar service at all.
    virtual bool IsAvailable() const = 0;
    // Asks for access to events; `answered` may run later, on any thread.
    virtual void RequestAccess(std::function<void(bool granted, const QString& error)> answered) = 0;
    // The titles of the calendars that hold events.
    virtual QStringList EventCalendars() const = 0;
    // Adds the event to the calendar it names, for this and future occurrences.
    virtual QVResult<void> Save(const CalendarEvent& event) = 0;

    // A new store from the installed maker (by default the one that answers no calendars).
    static std::unique_ptr<CalendarStore> Open();
    // Installs the maker of stores (tests); empty restores the default.
    static void SetMaker(std::function<std::unique_ptr<CalendarStore>()> maker);
};

} // namespace Platform
