#include "ActionEditors/Notifications/PushoverSoundMenus.h"

#include "Actions/Notifications/QVPushoverService.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"

namespace QVPushover
{

void SetPopupMenuButton(QVPopUpButton* popup, const QString& code, const QString& fallbackTitle)
{
    QVMenu* menu = popup ? popup->menu() : nullptr;
    if (!menu)
        return;
    QString title = fallbackTitle;
    for (const PushoverSound& sound : ListSounds())
        if (sound.i_code == code)
        {
            title = sound.i_title;
            break;
        }
    menu->clear();
    menu->setAutoenablesItems(false);
    menu->addItemWithTitle(QVMenuItem::LiteralTitle(title), QByteArray())->setEnabled(true);
    popup->selectItemAtIndex(0);
}

void FillPopupMenuButton(QVPopUpButton* popup, QObject* target, const QByteArray& action, const QString& code,
                         const QString& fallbackTitle)
{
    QVMenu* menu = popup ? popup->menu() : nullptr;
    if (!menu)
        return;
    menu->clear();
    menu->setAutoenablesItems(false);
    const auto add = [&](const PushoverSound& sound) {
        QVMenuItem* item = menu->addItemWithTitle(QVMenuItem::LiteralTitle(sound.i_title), action);
        item->setTarget(target);
        item->setRepresentedObject(QVariant::fromValue(sound));
        item->setEnabled(true);
        return item;
    };
    int32_t previous = 0;
    int selected = -1;
    for (const PushoverSound& sound : ListSounds())
    {
        if (previous <= 9 && sound.i_sortorder >= 10)
            menu->addItem(QVMenuItem::separatorItem(menu));
        previous = sound.i_sortorder;
        add(sound);
        if (selected < 0 && sound.i_code == code)
            selected = int(menu->actions().size()) - 1;
    }
    if (selected < 0)
    {
        add({99, code, fallbackTitle});
        selected = int(menu->actions().size()) - 1;
    }
    popup->selectItemAtIndex(selected);
}

} // namespace QVPushover
