// The pane of an idle trigger: the idle seconds in a number field with a stepper, and whether
// the trigger fires again at every step after them. Every change writes both. Built from the
// layout "TIdleTrigger". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "EditorFields/Rows/NumberStepperController.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVStepper.h"
#include "HIFramework/QVTextField.h"
#include "Triggers/TIdleTrigger.h"
#include "TriggerEditors/TriggerEditorBase.h"

class TIdleTriggerEditor : public TriggerEditorOf<TIdleTrigger>
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* idleText MEMBER i_idleText)
    Q_PROPERTY(QVStepper* idleStepper MEMBER i_idleStepper)
    Q_PROPERTY(QVButton* idleAndAfter MEMBER i_idleAndAfter)
public:
    static std::unique_ptr<TIdleTriggerEditor> New();
    TIdleTriggerEditor() = default;

    QObject* setFieldsForIdle();
    Q_INVOKABLE void doIdleChanged(QObject* sender);

    NumberStepperController* idleController() const { return i_idleController.get(); }
    QVButton* idleAndAfter() const { return i_idleAndAfter; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForIdle(); }

private:
    QPointer<QVTextField> i_idleText;
    QPointer<QVStepper> i_idleStepper;
    QPointer<QVButton> i_idleAndAfter;
    std::unique_ptr<NumberStepperController> i_idleController;
};
