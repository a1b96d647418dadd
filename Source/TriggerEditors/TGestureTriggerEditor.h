// The pane of a mouse gesture trigger: the gesture's recording field (the engine watches the
// pointer), what must be held while drawing it (modifiers, a mouse button, either or both), the
// modifier boxes, the mouse button and whether the reversed gesture counts too. A gesture drawn
// with modifiers or a button makes the requirement name what was held, and a requirement of the
// mouse without a button falls back to what remains; every edit refills the controls from the
// adjusted trigger. Built from the layout "TGestureTrigger". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "EditorFields/Recording/GestureView.h"
#include "EditorFields/Rows/ModifiersController.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVView.h"
#include "Triggers/TGestureTrigger.h"
#include "TriggerEditors/TriggerEditorBase.h"

class TGestureTriggerEditor : public TriggerEditorOf<TGestureTrigger>,
                              public GestureViewDelegate,
                              public ModifiersControllerProtocol
{
    Q_OBJECT
    Q_PROPERTY(GestureView* gestureView MEMBER i_gestureView)
    Q_PROPERTY(QVPopUpButton* gestureRequired MEMBER i_gestureRequired)
    Q_PROPERTY(QVView* gestureModifiers MEMBER i_gestureModifiers)
    Q_PROPERTY(QVPopUpButton* gestureMouseButton MEMBER i_gestureMouseButton)
    Q_PROPERTY(QVButton* gestureAllowReverse MEMBER i_gestureAllowReverse)
public:
    static std::unique_ptr<TGestureTriggerEditor> New();
    TGestureTriggerEditor() = default;

    // Makes the requirement name the modifiers `modifiers` and the button `button` given (either
    // may be 0), then drops a mouse requirement that has no button.
    static void AdjustTrigger(TGestureTrigger& trigger, uint32_t modifiers, int32_t button);

    QObject* setFieldsForGesture();
    Q_INVOKABLE void doGestureRequiredChanged(QObject* sender);
    Q_INVOKABLE void doGestureMouseButtonChanged(QObject* sender);
    Q_INVOKABLE void doGestureAllowReverseChanged(QObject* sender);
    void gestureViewGotGesture(GestureView* view, const std::optional<QString>& gesture, uint32_t modifiers,
                               int32_t button) override;
    void modifiersControllerModifiersChanged(ModifiersController* controller, uint32_t modifiers) override;

    GestureView* gestureView() const { return i_gestureView; }
    QVPopUpButton* gestureRequired() const { return i_gestureRequired; }
    ModifiersController* gestureModifiersController() const { return i_gestureModifiersController.get(); }
    QVPopUpButton* gestureMouseButton() const { return i_gestureMouseButton; }
    QVButton* gestureAllowReverse() const { return i_gestureAllowReverse; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForGesture(); }

private:
    // The write, the refill and the save of every edit.
    void EditGesture(const std::function<void(TGestureTrigger&)>& write);

    QPointer<GestureView> i_gestureView;
    QPointer<QVPopUpButton> i_gestureRequired;
    QPointer<QVView> i_gestureModifiers;
    QPointer<QVPopUpButton> i_gestureMouseButton;
    QPointer<QVButton> i_gestureAllowReverse;
    std::unique_ptr<ModifiersController> i_gestureModifiersController;
};
