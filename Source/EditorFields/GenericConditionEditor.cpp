#include "EditorFields/GenericConditionEditor.h"

#include "EditorFields/ActionOnChangeTextField.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QString GenericConditionMenuTitle(int kind)
{
    return qvr::localized(QVFormat("qvGenericCondition%@Menu", QString::fromLatin1(kGenericConditionNames[kind])));
}

bool IsTextComparison(int kind)
{
    return (kind >= kGenericConditionIs && kind <= kGenericConditionDoesNotMatch) ||
           kind == kGenericConditionConformsTo || kind == kGenericConditionDoesNotConformTo;
}
} // namespace

namespace GenericConditionEditor
{

void FillMenu(const GenericCondition& condition, QVPopUpButton* popup, QObject* target, const QByteArray& action,
              int32_t sourceType, uint32_t include)
{
    QVMenu* menu = popup ? popup->menu() : nullptr;
    if (!menu)
    {
        QVAssertFailed("menu");
        return;
    }
    menu->clear();
    menu->setAutoenablesItems(false);
    const GenericConditionType current = condition.GetType();
    int selected = -1;
    for (int kind = 0; kind < kGenericConditionCount; ++kind)
    {
        bool add = kind == current;
        if (!add)
        {
            if (kind == kGenericConditionOtherwise)
            {
                if (!(include & kGenericConditionIncludeOtherwise))
                    break;
                add = true;
            }
            else if (kind <= kGenericConditionReturnsStatus)
                add = include & kGenericConditionIncludeStatus;
            else if (kind >= kGenericConditionLessThan && kind <= kGenericConditionNotEqual)
                add = include & kGenericConditionIncludeNumeric;
            else if (kind == kGenericConditionIsOK || kind == kGenericConditionIsNotOK)
                add = include & kGenericConditionIncludeOK;
            else
                add = GenericCondition::AppliesTo(GenericConditionType(kind), sourceType, current) &&
                      (!(include & kGenericConditionIncludeOnlyText) || IsTextComparison(kind));
        }
        if (!add)
            continue;
        QVMenuItem* item = menu->addItemWithTitle(GenericConditionMenuTitle(kind), action);
        item->setTarget(target);
        item->setTag(kind);
        item->setEnabled(true);
        if (kind == current)
            selected = int(menu->actions().size()) - 1;
    }
    popup->selectItemAtIndex(selected);
}

void SetMenu(const GenericCondition& condition, QVPopUpButton* popup)
{
    popup->menu()->clear();
    popup->menu()->addItemWithTitle(GenericConditionMenuTitle(condition.GetType()), QByteArray())->setEnabled(true);
    popup->selectItemAtIndex(0);
}

void SetCompletion(const GenericCondition& condition, ActionOnChangeTextField* field)
{
    if (!field)
    {
        QVAssertFailed("[field isKindOfClass:[ActionOnChangeTextField class]]");
        return;
    }
    const int kind = condition.GetType();
    if (IsTextComparison(kind))
        field->setCompletionFieldKind(Completions::kFieldKindToken);
    else if (kind >= kGenericConditionLessThan && kind <= kGenericConditionNotEqual)
        field->setCompletionFieldKind(Completions::kFieldKindCalculation);
    else
        field->setCompletionFieldKind(Completions::kFieldKindNone);
}

} // namespace GenericConditionEditor
