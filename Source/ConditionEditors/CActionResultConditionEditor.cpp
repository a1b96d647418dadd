#include "ConditionEditors/CActionResultConditionEditor.h"

#include "HIFramework/QVLayoutLoader.h"

std::unique_ptr<CActionResultConditionEditor> CActionResultConditionEditor::New()
{
    auto pane = std::make_unique<CActionResultConditionEditor>();
    if (!LoadLayout(QStringLiteral("CActionResultCondition"), pane.get()))
        return nullptr;
    return pane;
}

CActionResultConditionEditor::CActionResultConditionEditor()
    : ComparisonConditionEditorOf({.action = "doActionResultConditionChanged:",
                                   .sourceType = int32_t(ActionTextSourceType::kText),
                                   .include = kGenericConditionIncludeOK | kGenericConditionIncludeOnlyText,
                                   .sizeWhenShown = true,
                                   .valueField = ComparisonMenu::ValueField::Fades})
{
}

void CActionResultConditionEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(CActionResultConditionEditor::staticMetaObject,
                                       [] { return new CActionResultConditionEditor; });
}

QObject* CActionResultConditionEditor::setFieldsForActionResult()
{
    if (!CheckCondition())
        return nullptr;
    ShowComparison(*i_condition);
    if (i_actionResultTextField)
        i_actionResultTextField->setStringValue(i_condition->mValue);
    return i_actionResultTextField;
}

void CActionResultConditionEditor::doActionResultChanged(QObject*)
{
    EditCondition(
        [this](CActionResultCondition& condition)
        {
            if (i_actionResultTextField)
                condition.mValue = i_actionResultTextField->stringValue();
        });
}
