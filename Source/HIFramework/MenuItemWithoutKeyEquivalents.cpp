#include "HIFramework/MenuItemWithoutKeyEquivalents.h"

MenuItemWithoutKeyEquivalents::MenuItemWithoutKeyEquivalents(const QString& title, const QByteArray& action,
                                                             QObject* parent)
    : QVMenuItem(title, action, QString(), parent)
{
    // The base starts with the command modifier; this item has none at all.
    QVMenuItem::setKeyEquivalentModifierMask(0);
}
