#include "TriggerEditors/TGestureTriggerEditor.h"

#include "HIFramework/QVLayoutLoader.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr uint32_t kModifierMask = 0x1B00;
} // namespace

std::unique_ptr<TGestureTriggerEditor> TGestureTriggerEditor::New()
{
    auto pane = std::make_unique<TGestureTriggerEditor>();
    if (!LoadLayout(QStringLiteral("TGestureTrigger"), pane.get()))
        return nullptr;
    TGestureTriggerEditor* p = pane.get();
    if (p->i_gestureView)
        p->i_gestureView->setDelegate(p);
    p->i_gestureModifiersController = std::make_unique<ModifiersController>();
    p->i_gestureModifiersController->setView(p->i_gestureModifiers);
    p->i_gestureModifiersController->awakeFromNib();
    p->i_gestureModifiersController->setDelegate(p);
    return pane;
}

void TGestureTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TGestureTriggerEditor::staticMetaObject,
                                       [] { return new TGestureTriggerEditor; });
}

void TGestureTriggerEditor::AdjustTrigger(TGestureTrigger& trigger, uint32_t modifiers, int32_t button)
{
    using R = GestureRequirement;
    R requirement = trigger.GetGestureRequirement();
    uint32_t storedModifiers = trigger.GetModifiers();
    int32_t storedButton = trigger.GetButton();
    if (modifiers != 0)
    {
        storedModifiers = modifiers & kModifierMask;
        if (button != 0)
        {
            storedButton = button;
            if (requirement != R::kUseModifiersOrMouse && requirement != R::kUseModifiersAndMouse)
                requirement = R::kUseModifiersAndMouse;
        }
        else if (!TGestureTrigger::UsesModifiers(requirement))
            requirement = requirement == R::kUseMouse ? R::kUseModifiersOrMouse : R::kUseModifiers;
    }
    else if (button != 0)
    {
        storedButton = button;
        if (!TGestureTrigger::UsesButton(requirement))
            requirement = requirement == R::kUseModifiers ? R::kUseModifiersOrMouse : R::kUseMouse;
    }
    if (TGestureTrigger::UsesButton(requirement) && storedButton == 0)
        requirement = requirement == R::kUseMouse ? R::kNothing : R::kUseModifiers;
    trigger.SetRequirement(requirement, storedModifiers, storedButton);
}

QObject* TGestureTriggerEditor::setFieldsForGesture()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    const TGestureTrigger& trigger = *i_trigger;
    const GestureRequirement requirement = trigger.GetGestureRequirement();
    if (i_gestureView)
        i_gestureView->setGesture(trigger.GetGesture(), trigger.TriggerIsUseless());
    if (i_gestureRequired)
        i_gestureRequired->selectItemAtIndex(int(requirement));
    if (i_gestureModifiersController)
        i_gestureModifiersController->setModifierBits(TGestureTrigger::UsesModifiers(requirement) ? trigger.GetModifiers()
                                                                                                  : 0);
    if (i_gestureMouseButton)
        i_gestureMouseButton->selectItemWithTag(TGestureTrigger::UsesButton(requirement) ? trigger.GetButton() : 0);
    if (i_gestureAllowReverse)
        i_gestureAllowReverse->setState(trigger.GetAllowReverse() ? 1 : 0);
    return i_gestureView;
}

void TGestureTriggerEditor::EditGesture(const std::function<void(TGestureTrigger&)>& write)
{
    EditTrigger(
        [&](TGestureTrigger& trigger)
        {
            write(trigger);
            setFieldsForGesture();
        });
}

void TGestureTriggerEditor::doGestureRequiredChanged(QObject*)
{
    EditGesture(
        [this](TGestureTrigger& trigger)
        {
            const int index = i_gestureRequired ? i_gestureRequired->indexOfSelectedItem() : -1;
            if (index >= int(GestureRequirement::kNothing) && index <= int(GestureRequirement::kUseModifiersAndMouse))
                trigger.SetRequirement(GestureRequirement(index), trigger.GetModifiers(), trigger.GetButton());
        });
}

void TGestureTriggerEditor::doGestureMouseButtonChanged(QObject*)
{
    EditGesture(
        [this](TGestureTrigger& trigger)
        {
            const qint64 tag = i_gestureMouseButton ? i_gestureMouseButton->selectedTag() : -1;
            if (tag < 0)
                return;
            trigger.SetRequirement(trigger.GetGestureRequirement(), trigger.GetModifiers(), int32_t(tag));
            const uint32_t modifiers =
                TGestureTrigger::UsesModifiers(trigger.GetGestureRequirement()) ? trigger.GetModifiers() : 0;
            AdjustTrigger(trigger, modifiers, int32_t(tag));
        });
}

void TGestureTriggerEditor::doGestureAllowReverseChanged(QObject*)
{
    EditGesture(
        [this](TGestureTrigger& trigger)
        {
            if (i_gestureAllowReverse)
                trigger.SetAllowReverse(i_gestureAllowReverse->state() != 0);
        });
}

void TGestureTriggerEditor::gestureViewGotGesture(GestureView* view, const std::optional<QString>& gesture,
                                                  uint32_t modifiers, int32_t button)
{
    QVAssertText(view == i_gestureView, "gestureView == i_gestureView");
    EditGesture(
        [&](TGestureTrigger& trigger)
        {
            trigger.SetGesture(gesture.value_or(QString()));
            if (gesture)
                AdjustTrigger(trigger, modifiers, button);
        });
}

void TGestureTriggerEditor::modifiersControllerModifiersChanged(ModifiersController*, uint32_t modifiers)
{
    EditGesture(
        [&](TGestureTrigger& trigger)
        {
            const uint32_t masked = modifiers & kModifierMask;
            trigger.SetRequirement(trigger.GetGestureRequirement(), masked, trigger.GetButton());
            const int32_t button = TGestureTrigger::UsesButton(trigger.GetGestureRequirement()) ? trigger.GetButton() : 0;
            AdjustTrigger(trigger, masked, button);
        });
}
