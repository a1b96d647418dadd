// The pane of a periodic trigger: the repeat interval (a count and a unit), the start and finish
// times in UTC pickers and the weekdays. Either picker's change writes both times. Its edits are
// written even while the pane is hidden, as the clock panes' edits always have been. Built from
// the layout "TPeriodicTrigger". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "EditorFields/Rows/DayOfWeekController.h"
#include "EditorFields/Rows/RepeatingTimeController.h"
#include "HIFramework/QVDatePicker.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVStepper.h"
#include "HIFramework/QVTextField.h"
#include "Triggers/TPeriodicTrigger.h"
#include "TriggerEditors/TriggerEditorBase.h"

class TPeriodicTriggerEditor : public TriggerEditorOf<TPeriodicTrigger>
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* repeatCount MEMBER i_repeatCount)
    Q_PROPERTY(QVStepper* repeatStepper MEMBER i_repeatStepper)
    Q_PROPERTY(QVPopUpButton* repeatUnits MEMBER i_repeatUnits)
    Q_PROPERTY(QVDatePicker* whileLoggedInTimeStart MEMBER i_whileLoggedInTimeStart)
    Q_PROPERTY(QVDatePicker* whileLoggedInTimeFinish MEMBER i_whileLoggedInTimeFinish)
    Q_PROPERTY(QVView* whileLoggedInDays MEMBER i_whileLoggedInDays)
public:
    static std::unique_ptr<TPeriodicTriggerEditor> New();
    TPeriodicTriggerEditor() = default;

    QObject* setFieldsForPeriodic();
    void doWhileLoggedInRepeatingTimeChanged();
    Q_INVOKABLE void doWhileLoggedInTimeChanged(QObject* sender);
    void doWhileLoggedInDayOfWeekChanged();

    RepeatingTimeController* whileLoggedInRepeatingTimeController() const { return i_whileLoggedInRepeatingTimeController.get(); }
    QVDatePicker* whileLoggedInTimeStart() const { return i_whileLoggedInTimeStart; }
    QVDatePicker* whileLoggedInTimeFinish() const { return i_whileLoggedInTimeFinish; }
    DayOfWeekController* whileLoggedInDayOfWeekController() const { return i_whileLoggedInDayOfWeekController.get(); }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForPeriodic(); }

private:
    QPointer<QVTextField> i_repeatCount;
    QPointer<QVStepper> i_repeatStepper;
    QPointer<QVPopUpButton> i_repeatUnits;
    QPointer<QVDatePicker> i_whileLoggedInTimeStart;
    QPointer<QVDatePicker> i_whileLoggedInTimeFinish;
    QPointer<QVView> i_whileLoggedInDays;
    std::unique_ptr<RepeatingTimeController> i_whileLoggedInRepeatingTimeController;
    std::unique_ptr<DayOfWeekController> i_whileLoggedInDayOfWeekController;
};
