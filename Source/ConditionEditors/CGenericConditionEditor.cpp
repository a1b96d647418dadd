#include "ConditionEditors/CGenericConditionEditor.h"

#include "HIFramework/QVLayoutLoader.h"

std::unique_ptr<CGenericConditionEditor> CGenericConditionEditor::New()
{
    auto pane = std::make_unique<CGenericConditionEditor>();
    if (!LoadLayout(QStringLiteral("CGenericCondition"), pane.get()))
        return nullptr;
    return pane;
}

void CGenericConditionEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(CGenericConditionEditor::staticMetaObject,
                                       [] { return new CGenericConditionEditor; });
}

QObject* CGenericConditionEditor::setFieldsForGeneric()
{
    if (!CheckCondition())
        return nullptr;
    if (i_genericConditionText)
        i_genericConditionText->setStringValue(i_condition->GetDescription());
    return nullptr;
}
