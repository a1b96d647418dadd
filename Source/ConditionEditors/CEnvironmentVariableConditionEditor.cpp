#include "ConditionEditors/CEnvironmentVariableConditionEditor.h"

#include "HIFramework/QVLayoutLoader.h"

std::unique_ptr<CEnvironmentVariableConditionEditor> CEnvironmentVariableConditionEditor::New()
{
    auto pane = std::make_unique<CEnvironmentVariableConditionEditor>();
    if (!LoadLayout(QStringLiteral("CEnvironmentVariableCondition"), pane.get()))
        return nullptr;
    return pane;
}

CEnvironmentVariableConditionEditor::CEnvironmentVariableConditionEditor()
    : ComparisonConditionEditorOf({.action = "doEnvironmentVariableConditionChanged:",
                                   .sourceType = int32_t(ActionTextSourceType::kEnvironmentVariable),
                                   .include = kGenericConditionIncludeNumeric,
                                   .sizeWhenShown = true,
                                   .valueField = ComparisonMenu::ValueField::Fades})
{
}

void CEnvironmentVariableConditionEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(CEnvironmentVariableConditionEditor::staticMetaObject,
                                       [] { return new CEnvironmentVariableConditionEditor; });
}

QObject* CEnvironmentVariableConditionEditor::setFieldsForEnvironmentVariable()
{
    if (!CheckCondition())
        return nullptr;
    ShowComparison(*i_condition);
    if (i_environmentVariableTextField)
        i_environmentVariableTextField->setStringValue(i_condition->mName);
    if (i_environmentVariableTextTextField)
        i_environmentVariableTextTextField->setStringValue(i_condition->mValue);
    return i_environmentVariableTextField;
}

void CEnvironmentVariableConditionEditor::doEnvironmentVariableChanged(QObject*)
{
    EditCondition(
        [this](CEnvironmentVariableCondition& condition)
        {
            if (i_environmentVariableTextField)
                condition.mName = i_environmentVariableTextField->stringValue();
            if (i_environmentVariableTextTextField)
                condition.mValue = i_environmentVariableTextTextField->stringValue();
        });
}
