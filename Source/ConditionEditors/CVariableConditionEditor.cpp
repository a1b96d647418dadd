#include "ConditionEditors/CVariableConditionEditor.h"

#include "HIFramework/QVLayoutLoader.h"

std::unique_ptr<CVariableConditionEditor> CVariableConditionEditor::New()
{
    auto pane = std::make_unique<CVariableConditionEditor>();
    if (!LoadLayout(QStringLiteral("CVariableCondition"), pane.get()))
        return nullptr;
    CVariableConditionEditor* p = pane.get();
    if (p->i_variablePopupMenu)
    {
        p->i_variablePopupMenu->setPullsDown(true);
        p->i_variablePopupMenuController =
            new VariablePopupMenuController(p->i_variablePopupMenu, p->i_variableTextField, p, p);
    }
    return pane;
}

CVariableConditionEditor::CVariableConditionEditor()
    : ComparisonConditionEditorOf({.action = "doVariableConditionChanged:",
                                   .sourceType = int32_t(ActionTextSourceType::kVariable),
                                   .include = kGenericConditionIncludeNumeric,
                                   .sizeWhenShown = true,
                                   .valueField = ComparisonMenu::ValueField::Fades})
{
}

void CVariableConditionEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(CVariableConditionEditor::staticMetaObject,
                                       [] { return new CVariableConditionEditor; });
}

QObject* CVariableConditionEditor::setFieldsForVariable()
{
    if (!CheckCondition())
        return nullptr;
    ShowComparison(*i_condition);
    if (i_variableTextField)
        i_variableTextField->setStringValue(i_condition->mVariable.GetName());
    if (i_variableValueTextField)
        i_variableValueTextField->setStringValue(i_condition->mValue);
    return i_variableTextField;
}

void CVariableConditionEditor::WriteName(CVariableCondition& condition)
{
    if (!i_variableTextField)
        return;
    const std::optional<QString> name = QVVariablesEditor::SetVariableFieldColor(
        i_variableTextField, QVVariablesEditor::kColorDisallowIndex,
        QVVariablesEditor::kColorDisallowTextTokens, QVVariablesEditor::kColorSetLastSelected,
        QVVariablesEditor::kColorDisallowEmpty);
    if (name)
        condition.mVariable = *name;
}

void CVariableConditionEditor::doVariableChanged(QObject*)
{
    EditCondition(
        [this](CVariableCondition& condition)
        {
            WriteName(condition);
            if (i_variableValueTextField)
                condition.mValue = i_variableValueTextField->stringValue();
        });
}

void CVariableConditionEditor::doActualVariableChanged(QObject*)
{
    EditCondition([this](CVariableCondition& condition) { WriteName(condition); });
}

void CVariableConditionEditor::variablePopupMenuDidSetVariable(VariablePopupMenuController* controller)
{
    doVariableChanged(controller);
}
