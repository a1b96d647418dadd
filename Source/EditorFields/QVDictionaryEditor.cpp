#include "EditorFields/QVDictionaryEditor.h"

#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Tokens/QVDictionary.h"
#include "Utility/Tokens/TokenText.h"

namespace QVDictionaryEditor
{

void FillDictionaryPopUpMenu(QVPopUpButton* popup, QVTextField* nameField, QObject* receiver)
{
    QVMenu* menu = popup->menu();
    qvr::qvr_removeAllItemsExceptFirst(menu);
    const QString current = nameField ? nameField->stringValue() : QString();
    int selected = -1;
    for (const QString& name : QVDictionary::Dictionaries())
    {
        QVMenuItem* item = menu->addItemWithTitle(name, "doSelectDictionary:");
        item->setTarget(receiver);
        item->setRepresentedObject(name);
        if (name == current)
            selected = int(menu->actions().size()) - 1;
    }
    if (selected >= 0)
        popup->selectItemAtIndex(selected);
}

void SetDictionaryFieldColor(QVTextField* field)
{
    const QString text = field->stringValue();
    QVColor colour = NamedColors::textError();
    if (QVDictionary::ValidDictionaryName(text) ||
        QVDictionary::ValidDictionaryName(TokenText::GetResult(text, {.conceal = kYes})))
        colour = NamedColors::textNormal();
    else if (text.contains(u'%'))
        colour = NamedColors::textWarning();
    field->setTextColor(colour.Resolve());
}

} // namespace QVDictionaryEditor
