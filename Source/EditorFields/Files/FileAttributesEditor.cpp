#include "EditorFields/Files/FileAttributesEditor.h"

#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace FileAttributesEditor
{
void FillFileAttributeTypeMenu(QVPopUpButton* popup, QObject* receiver, FileAttributeType current,
                               const std::vector<FileAttributeType>& types)
{
    QVMenu* menu = popup ? popup->menu() : nullptr;
    if (!menu)
    {
        QVAssertFailed("menu");
        return;
    }
    for (QVMenuItem* item : menu->items())
        menu->removeItem(item);
    menu->setAutoenablesItems(false);
    int selected = -1;
    for (const FileAttributeType type : types)
    {
        if (type < 0 || type >= kFileAttributeTypeCount)
            continue;
        const QString title = qvr::localized(QStringLiteral("kFileAttributeMenu") +
                                             QLatin1String(kFileAttributeTypeNames[type]));
        QVMenuItem* item = menu->addItemWithTitle(title, "doSelectFileAttributeType:");
        item->setTarget(receiver);
        item->setTag(type);
        item->setEnabled(true);
        if (type == current && selected < 0)
            selected = int(menu->items().size()) - 1;
    }
    popup->selectItemAtIndex(selected);
}
} // namespace FileAttributesEditor
