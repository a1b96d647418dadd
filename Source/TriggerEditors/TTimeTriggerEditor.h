// The pane of a time trigger: the time of day in a UTC picker (the stored hour and minute,
// whatever the user's zone) and the weekdays. Its edits are written even while the pane is
// hidden, as the clock panes' edits always have been. Built from the layout "TTimeTrigger".
// Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "EditorFields/Rows/DayOfWeekController.h"
#include "HIFramework/QVDatePicker.h"
#include "Triggers/TTimeTrigger.h"
#include "TriggerEditors/TriggerEditorBase.h"

class TTimeTriggerEditor : public TriggerEditorOf<TTimeTrigger>
{
    Q_OBJECT
    Q_PROPERTY(QVDatePicker* atTimeTime MEMBER i_atTimeTime)
    Q_PROPERTY(QVView* atTimeDays MEMBER i_atTimeDays)
public:
    static std::unique_ptr<TTimeTriggerEditor> New();
    TTimeTriggerEditor() = default;

    QObject* setFieldsForAtTime();
    Q_INVOKABLE void doAtTimeTimeChanged(QObject* sender);
    void doAtTimeDayOfWeekChanged();

    QVDatePicker* atTimeTime() const { return i_atTimeTime; }
    DayOfWeekController* atTimeDayOfWeekController() const { return i_atTimeDayOfWeekController.get(); }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForAtTime(); }

private:
    QPointer<QVDatePicker> i_atTimeTime;
    QPointer<QVView> i_atTimeDays;
    std::unique_ptr<DayOfWeekController> i_atTimeDayOfWeekController;
};
