#include "TriggerEditors/TPeriodicTriggerEditor.h"

#include <cmath>

#include "HIFramework/QVLayoutLoader.h"
#include "TriggerEditors/PaneWidgets.h"
#include "XCAF/XErrorHandler.h"

std::unique_ptr<TPeriodicTriggerEditor> TPeriodicTriggerEditor::New()
{
    auto pane = std::make_unique<TPeriodicTriggerEditor>();
    if (!LoadLayout(QStringLiteral("TPeriodicTrigger"), pane.get()))
        return nullptr;
    TPeriodicTriggerEditor* p = pane.get();
    p->i_whileLoggedInRepeatingTimeController =
        std::make_unique<RepeatingTimeController>(p->i_repeatUnits, p->i_repeatCount, p->i_repeatStepper);
    p->i_whileLoggedInDayOfWeekController = std::make_unique<DayOfWeekController>();
    p->i_whileLoggedInDayOfWeekController->setView(p->i_whileLoggedInDays);
    p->i_whileLoggedInDayOfWeekController->awakeFromNib();
    PaneWidgets::HearChanges(p, p->i_whileLoggedInRepeatingTimeController.get(),
                             RepeatingTimeController::kChangedNotification,
                             [p] { p->doWhileLoggedInRepeatingTimeChanged(); });
    PaneWidgets::HearChanges(p, p->i_whileLoggedInDayOfWeekController.get(), DayOfWeekController::kChangedNotification,
                             [p] { p->doWhileLoggedInDayOfWeekChanged(); });
    return pane;
}

void TPeriodicTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TPeriodicTriggerEditor::staticMetaObject,
                                       [] { return new TPeriodicTriggerEditor; });
}

QObject* TPeriodicTriggerEditor::setFieldsForPeriodic()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    const TPeriodicTrigger& trigger = *i_trigger;
    if (i_whileLoggedInRepeatingTimeController)
        i_whileLoggedInRepeatingTimeController->setRepeatTime(trigger.GetRepeatTime());
    PaneWidgets::ShowTimeOfDay(i_whileLoggedInTimeStart, trigger.GetStartHour(), trigger.GetStartMinute());
    PaneWidgets::ShowTimeOfDay(i_whileLoggedInTimeFinish, trigger.GetFinishHour(), trigger.GetFinishMinute());
    if (i_whileLoggedInDayOfWeekController)
        i_whileLoggedInDayOfWeekController->setDayOfWeekBits(trigger.GetDayBits());
    return i_whileLoggedInRepeatingTimeController ? i_whileLoggedInRepeatingTimeController->desiredFirstResponder()
                                                  : nullptr;
}

void TPeriodicTriggerEditor::doWhileLoggedInRepeatingTimeChanged()
{
    if (!i_whileLoggedInRepeatingTimeController)
        return;
    EditTrigger(
        [this](TPeriodicTrigger& trigger)
        {
            // std::round takes halves away from zero: 1.5 seconds repeat every 2.
            trigger.SetRepeatTime(int32_t(std::round(i_whileLoggedInRepeatingTimeController->repeatTime())));
        },
        WhenHidden::Write);
}

void TPeriodicTriggerEditor::doWhileLoggedInTimeChanged(QObject*)
{
    if (!i_whileLoggedInTimeStart || !i_whileLoggedInTimeFinish)
        return;
    EditTrigger(
        [this](TPeriodicTrigger& trigger)
        {
            const auto [startHour, startMinutes] = PaneWidgets::TimeOfDay(*i_whileLoggedInTimeStart);
            const auto [finishHour, finishMinutes] = PaneWidgets::TimeOfDay(*i_whileLoggedInTimeFinish);
            trigger.SetWindow(startHour, startMinutes, finishHour, finishMinutes);
        },
        WhenHidden::Write);
}

void TPeriodicTriggerEditor::doWhileLoggedInDayOfWeekChanged()
{
    if (!i_whileLoggedInDayOfWeekController)
        return;
    EditTrigger([this](TPeriodicTrigger& trigger)
                { trigger.SetDayBits(PaneWidgets::WeekdayBits(i_whileLoggedInDayOfWeekController->dayOfWeekBits())); },
                WhenHidden::Write);
}
