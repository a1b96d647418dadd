#include "TriggerEditors/TTimeTriggerEditor.h"

#include "HIFramework/QVLayoutLoader.h"
#include "TriggerEditors/PaneWidgets.h"
#include "XCAF/XErrorHandler.h"

std::unique_ptr<TTimeTriggerEditor> TTimeTriggerEditor::New()
{
    auto pane = std::make_unique<TTimeTriggerEditor>();
    if (!LoadLayout(QStringLiteral("TTimeTrigger"), pane.get()))
        return nullptr;
    pane->i_atTimeDayOfWeekController = std::make_unique<DayOfWeekController>();
    pane->i_atTimeDayOfWeekController->setView(pane->i_atTimeDays);
    pane->i_atTimeDayOfWeekController->awakeFromNib();
    PaneWidgets::HearChanges(pane.get(), pane->i_atTimeDayOfWeekController.get(), DayOfWeekController::kChangedNotification,
                             [p = pane.get()] { p->doAtTimeDayOfWeekChanged(); });
    return pane;
}

void TTimeTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TTimeTriggerEditor::staticMetaObject, [] { return new TTimeTriggerEditor; });
}

QObject* TTimeTriggerEditor::setFieldsForAtTime()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    PaneWidgets::ShowTimeOfDay(i_atTimeTime, i_trigger->GetHour(), i_trigger->GetMinute());
    if (i_atTimeDayOfWeekController)
        i_atTimeDayOfWeekController->setDayOfWeekBits(i_trigger->GetDayBits());
    return i_atTimeTime;
}

void TTimeTriggerEditor::doAtTimeTimeChanged(QObject*)
{
    if (!i_atTimeTime)
        return;
    EditTrigger(
        [this](TTimeTrigger& trigger)
        {
            const auto [hour, minutes] = PaneWidgets::TimeOfDay(*i_atTimeTime);
            trigger.SetTime(hour, minutes);
        },
        WhenHidden::Write);
}

void TTimeTriggerEditor::doAtTimeDayOfWeekChanged()
{
    if (!i_atTimeDayOfWeekController)
        return;
    EditTrigger([this](TTimeTrigger& trigger)
                { trigger.SetDayBits(PaneWidgets::WeekdayBits(i_atTimeDayOfWeekController->dayOfWeekBits())); },
                WhenHidden::Write);
}
