#include "ConditionEditors/CLocationConditionEditor.h"

#include "HIFramework/QVLayoutLoader.h"

std::unique_ptr<CLocationConditionEditor> CLocationConditionEditor::New()
{
    auto pane = std::make_unique<CLocationConditionEditor>();
    if (!LoadLayout(QStringLiteral("CLocationCondition"), pane.get()))
        return nullptr;
    return pane;
}

CLocationConditionEditor::CLocationConditionEditor()
    : ComparisonConditionEditorOf({.action = "doLocationConditionChanged:",
                                   .sourceType = int32_t(ActionTextSourceType::kText),
                                   .include = kGenericConditionIncludeOnlyText,
                                   .sizeWhenShown = false,
                                   .valueField = ComparisonMenu::ValueField::Stays})
{
}

void CLocationConditionEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(CLocationConditionEditor::staticMetaObject,
                                       [] { return new CLocationConditionEditor; });
}

QObject* CLocationConditionEditor::setFieldsForLocation()
{
    if (!CheckCondition())
        return nullptr;
    ShowComparison(*i_condition);
    if (i_locationTitleTextField)
        i_locationTitleTextField->setStringValue(i_condition->mLocationName);
    return i_locationTitleTextField;
}

void CLocationConditionEditor::doLocationChanged(QObject*)
{
    EditCondition(
        [this](CLocationCondition& condition)
        {
            if (i_locationTitleTextField)
                condition.mLocationName = i_locationTitleTextField->stringValue();
        });
}
