#include "ConditionEditors/ComparisonConditionEditor.h"

#include "EditorFields/GenericConditionEditor.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/RyViewAnimation.h"

namespace ComparisonMenu
{
void Show(QVPopUpButton* popup, GenericConditionType kind, bool size)
{
    if (!popup)
        return;
    GenericConditionEditor::SetMenu(GenericCondition(kind), popup);
    if (size)
        qvr::qvr_resizePopUpButtonHorizontallyToFit(popup);
}

void ShowValueField(ActionOnChangeTextField* field, GenericConditionType kind, ValueField how)
{
    if (!field)
        return;
    const bool hide = !GenericCondition(kind).RequiresValue();
    if (how == ValueField::Slides)
        RyViewAnimation::setHiddenBySliding(hide, field, false);
    else
        RyViewAnimation::setHidden(hide, field, false);
    GenericConditionEditor::SetCompletion(GenericCondition(kind), field);
}

std::optional<GenericConditionType> ChosenKind(QObject* sender, QVPopUpButton* popup)
{
    qint64 tag = -1;
    if (auto* item = qobject_cast<QVMenuItem*>(sender))
        tag = item->tag();
    else if (popup && popup->selectedItem())
        tag = popup->selectedTag();
    if (tag < 0 || tag >= kGenericConditionCount)
        return std::nullopt;
    return GenericConditionType(tag);
}
} // namespace ComparisonMenu
