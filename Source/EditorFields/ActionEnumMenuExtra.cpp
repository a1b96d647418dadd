#include "EditorFields/ActionEnumMenuExtra.h"

#include "Utility/Prompts/ByNameWidth.h"

namespace ByNameWidth
{
QList<QVMenuItem*> ActionMenuExtraItems(QObject* receiver, Type current)
{
    QStringList names;
    for (const char* name : kNames)
        names << QString::fromLatin1(name);
    return ActionEnumMenuExtra::Items<Type>(receiver, "doByNameWidth:", current, QStringLiteral("ByNameWidthMenu"), names);
}
} // namespace ByNameWidth
