// The describer of the calendar event action: where the event goes, when, for how long, how
// often and with what note.
#include "Actions/Calendar/ACreateCalendarEvent.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
class ACreateCalendarEventDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ACreateCalendarEvent&>(action);
        // An end date has no duration text and no recurrence has no recurrence text, so the
        // resources choose the "End Date:" line and leave the recurrence line out.
        static const QString text = QStringLiteral(
            "\nCreate in calendar “{{ calendar | htmlencode }}”<br/>\n"
            "Start Date: {{ startdate | htmlencode }}<br/>\n"
            "{% if durationkind %}Duration: {{ enddate | htmlencode }} {{ durationkind }}{% else %}End Date: "
            "{{ enddate | htmlencode }}{% /if %}<br/>\n"
            "{% if allday %}All Day<br/>{% /if %}\n"
            "{% if recurringkind %}Recurring: {{ recurringkind }}<br/>{% /if %}\n"
            "{% if location %}Location: {{ location | htmlencode }}<br/>{% /if %}\n"
            "{% if url %}URL: {{ url | htmlencode }}<br/>{% /if %}\n"
            "{% if description %}Note:<br/>\n {{ description }}\n{% /if %}\n");
        const int duration = std::clamp(int(self.GetDurationKind()), 0, 3);
        const int recurring = std::clamp(int(self.GetRecurringKind()), 0, 5);
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text,
            {{QStringLiteral("durationkind"),
              qvr::localized(QStringLiteral("kCreateCalendarEventDuration") +
                             QString::fromUtf8(kCreateCalendarEventDurationTypeNames[duration]))},
             {QStringLiteral("recurringkind"),
              qvr::localized(QStringLiteral("kCreateCalendarEventRecurring") +
                             QString::fromUtf8(kCreateCalendarEventRecurringTypeNames[recurring]))},
             {QStringLiteral("calendar"), self.GetCalendar()},
             {QStringLiteral("startdate"), self.GetStartDate()},
             {QStringLiteral("enddate"), self.GetEndDate()},
             {QStringLiteral("location"), self.GetLocation()},
             {QStringLiteral("url"), self.GetURL()},
             {QStringLiteral("allday"), int(self.GetAllDay())},
             {QStringLiteral("description"),
              self.GetDescription().isEmpty() ? QString("") : UserTextForHTML(self.GetDescription(), false)}});
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(ACreateCalendarEvent, ACreateCalendarEventDescription)
