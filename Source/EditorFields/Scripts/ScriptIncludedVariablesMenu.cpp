#include "EditorFields/Scripts/ScriptIncludedVariablesMenu.h"

#include <algorithm>

#include <QSet>

#include "Actions/Sources/AsyncNSTask.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "HIFramework/ContextualMenuImages.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVCaseFolding.h"

namespace
{
QVMenuItem* IncludedVariableItem(QVMenu* menu, QObject* target, const QString& name, bool on)
{
    QVMenuItem* item = menu->addItemWithTitle(name, "doToggleIncludedVariable:");
    item->setTarget(target);
    item->setRepresentedObject(name);
    qvr::qvr_setContextualMenuImagesClearOffState(item);
    item->setState(on ? 1 : 0);
    return item;
}
} // namespace

void ScriptIncludedVariablesMenu::FillMenu(QVMenu* menu, QObject* target, bool javaScript, int32_t modernSyntax,
                                           const QStringList& included)
{
    qvr::qvr_removeAllItemsExceptFirst(menu);
    if (javaScript)
    {
        QVMenuItem* item = menu->addItemWithTitle(qvr::localized(u"Modern Syntax"_qs), "doToggleModernSyntax:");
        item->setTarget(target);
        qvr::qvr_setContextualMenuImages(item);
        item->setState(modernSyntax != 0 ? 1 : 0);
        menu->addItem(QVMenuItem::separatorItem(menu));
    }
    const bool all = included == AsyncNSTask::IncludeAllVariables();
    // Case-folded name → the name as included.
    QHash<QString, QString> remaining;
    if (!all)
        for (const QString& name : included)
            remaining.insert(QVCaseFold(name), name);

    QVMenuItem* allItem = menu->addItemWithTitle(qvr::localized(u"Include All Variables"_qs), "doIncludeAllVariables:");
    allItem->setTarget(target);
    qvr::qvr_setContextualMenuImagesClearOffState(allItem);
    allItem->setState(all ? 1 : 0);
    QVMenuItem* noneItem = menu->addItemWithTitle(qvr::localized(u"Include No Variables"_qs), "doIncludeNoVariables:");
    noneItem->setTarget(target);
    qvr::qvr_setContextualMenuImagesClearOffState(noneItem);
    noneItem->setState(included.isEmpty() ? 1 : 0);

    const QStringList names =
        QVVariables::List(VariableInstanceInformation::FromCurrent(), QVVariables::IncludeLocalVariables::Yes);
    if (!names.isEmpty())
        menu->addItem(QVMenuItem::separatorItem(menu));
    for (const QString& name : names)
    {
        const QString folded = QVCaseFold(name);
        const bool on = remaining.remove(folded);
        if (!QVVariables::IsPasswordVariable(name))
            IncludedVariableItem(menu, target, name, on);
    }
    // Included names that are no variable now still show, so they can be taken out.
    QStringList rest = remaining.values();
    std::sort(rest.begin(), rest.end(), [](const QString& a, const QString& b) { return QVLocalizedStandardCompare(a, b) < 0; });
    for (const QString& name : rest)
        if (!QVVariables::IsPasswordVariable(name))
            IncludedVariableItem(menu, target, name, true);
}
