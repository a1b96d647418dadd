#include "ConditionEditors/CApplicationConditionEditor.h"

#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"

std::unique_ptr<CApplicationConditionEditor> CApplicationConditionEditor::New()
{
    auto pane = std::make_unique<CApplicationConditionEditor>();
    if (!LoadLayout(QStringLiteral("CApplicationCondition"), pane.get()))
        return nullptr;
    CApplicationConditionEditor* p = pane.get();
    if (p->i_applicationPopup)
        p->i_applicationPopupMenuController = new ApplicationPopupMenuController(p->i_applicationPopup, p, p);
    return pane;
}

void CApplicationConditionEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(CApplicationConditionEditor::staticMetaObject,
                                       [] { return new CApplicationConditionEditor; });
}

QObject* CApplicationConditionEditor::setFieldsForApplication()
{
    if (!CheckCondition())
        return nullptr;
    if (i_applicationPopupMenuController)
        i_applicationPopupMenuController->setApplication(i_condition->mApplication);
    if (i_applicationConditionType)
    {
        i_applicationConditionType->selectItemAtIndex(int(i_condition->mKind));
        qvr::qvr_justResizePopUpButtonHorizontallyToFit(i_applicationConditionType);
    }
    return nullptr;
}

void CApplicationConditionEditor::applicationPopupMenuSelectApplication(
    ApplicationPopupMenuController*, const XApplicationIdentifier& application)
{
    // The pop-up's own choice: written even while the row is being collapsed.
    EditCondition(
        [&](CApplicationCondition& condition)
        {
            condition.mApplication = application;
            if (i_applicationPopupMenuController)
                i_applicationPopupMenuController->setApplication(condition.mApplication);
        },
        WhenHidden::Write);
}

void CApplicationConditionEditor::applicationPopupMenuSelectFrontApplicationEntry(
    ApplicationPopupMenuController*)
{
    // The menu offers no front-application entry.
    QVAssertFailed("false");
}

void CApplicationConditionEditor::doApplicationConditionTypeChanged(QObject*)
{
    if (!i_view || qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(i_view))
        return;
    qvr::qvr_justResizePopUpButtonHorizontallyToFit(i_applicationConditionType);
    EditCondition(
        [this](CApplicationCondition& condition)
        {
            const int index =
                i_applicationConditionType ? i_applicationConditionType->indexOfSelectedItem() : -1;
            if (index >= 0 && index < CApplicationCondition::kKindCount)
                condition.mKind = CApplicationCondition::Kind(index);
        });
}
