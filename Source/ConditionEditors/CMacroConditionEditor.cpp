#include "ConditionEditors/CMacroConditionEditor.h"

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"

namespace
{
CMacroConditionEditor::SelectorMaker& MacroSelectorMaker()
{
    static CMacroConditionEditor::SelectorMaker maker;
    return maker;
}
} // namespace

void CMacroConditionEditor::SetMacroSelectorHook(SelectorMaker maker)
{
    MacroSelectorMaker() = std::move(maker);
}

std::unique_ptr<CMacroConditionEditor> CMacroConditionEditor::New()
{
    auto pane = std::make_unique<CMacroConditionEditor>();
    if (!LoadLayout(QStringLiteral("CMacroCondition"), pane.get()))
        return nullptr;
    CMacroConditionEditor* p = pane.get();
    if (MacroSelectorMaker() && p->i_macroMacroSelectorButton)
        p->i_macroMacroSelector =
            MacroSelectorMaker()(p->i_macroMacroSelectorButton,
                                 [pane = QPointer<CMacroConditionEditor>(p)](const QString& uid)
                                 {
                                     if (pane)
                                         pane->macroSelectionControllerSetMacroUID(uid);
                                 });
    if (!p->i_macroMacroSelector)
    {
        static bool logged = false;
        if (!logged)
            QVLog("always",
                  "The macro selector is not available on this system; macro conditions keep their macro");
        logged = true;
    }
    return pane;
}

void CMacroConditionEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(CMacroConditionEditor::staticMetaObject,
                                       [] { return new CMacroConditionEditor; });
}

QObject* CMacroConditionEditor::setFieldsForMacro()
{
    updateConditionTypeMenu();
    if (!i_condition)
        return nullptr;
    if (i_macroMacroSelector)
    {
        i_macroMacroSelector->setMacroSelectionContainsMacrosAndGroups();
        i_macroMacroSelector->setMacroUID(i_condition->mUID);
    }
    return nullptr;
}

void CMacroConditionEditor::updateConditionTypeMenu()
{
    if (!CheckCondition() || !i_macroConditionType)
        return;
    i_macroConditionType->selectItemAtIndex(int(i_condition->mKind));
    QVMenu* menu = i_macroConditionType->menu();
    menu->setAutoenablesItems(false);
    const QList<QVMenuItem*> items = menu->items();
    for (int kind = 0; kind < items.size(); ++kind)
        items[kind]->setEnabled(kind <= CMacroCondition::kIsNotExecuting &&
                                i_condition->MacroConditionTypeAllowed(CMacroCondition::Kind(kind)));
}

void CMacroConditionEditor::doMacroConditionChanged(QObject*)
{
    EditCondition(
        [this](CMacroCondition& condition)
        {
            const int index = i_macroConditionType ? i_macroConditionType->indexOfSelectedItem() : -1;
            if (index >= CMacroCondition::kIsEnabled && index <= CMacroCondition::kIsNotExecuting)
                condition.mKind = CMacroCondition::Kind(index);
        });
}

void CMacroConditionEditor::macroSelectionControllerSetMacroUID(const QString& uid)
{
    EditCondition(
        [&](CMacroCondition& condition)
        {
            condition.mUID = uid;
            // A group is never tested for executing: that kind gives way before the save.
            if (!condition.MacroConditionTypeAllowed(condition.mKind))
                condition.mKind = CMacroCondition::kIsEnabled;
            updateConditionTypeMenu();
        });
}
