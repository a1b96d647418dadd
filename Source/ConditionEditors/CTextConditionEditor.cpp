#include "ConditionEditors/CTextConditionEditor.h"

#include "HIFramework/QVLayoutLoader.h"

std::unique_ptr<CTextConditionEditor> CTextConditionEditor::New()
{
    auto pane = std::make_unique<CTextConditionEditor>();
    if (!LoadLayout(QStringLiteral("CTextCondition"), pane.get()))
        return nullptr;
    CTextConditionEditor* p = pane.get();
    if (p->i_textTextView)
        p->i_textTextView->setDelegate(p);
    if (p->i_textInsertTokenPopupMenu)
        p->i_textInsertTokenPopupMenu->setPullsDown(true);
    if (p->i_textInsertTokenPopupMenu)
        p->i_textInsertTokenPopupMenuController =
            new InsertTokenPopupMenuController(p->i_textInsertTokenPopupMenu, p->i_textTextView, p, p);
    return pane;
}

CTextConditionEditor::CTextConditionEditor()
    : ComparisonConditionEditorOf({.action = "doTextConditionChanged:",
                                   .sourceType = int32_t(ActionTextSourceType::kText),
                                   .include = kGenericConditionIncludeNumeric,
                                   .sizeWhenShown = true,
                                   .valueField = ComparisonMenu::ValueField::Fades})
{
}

void CTextConditionEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(CTextConditionEditor::staticMetaObject,
                                       [] { return new CTextConditionEditor; });
}

QObject* CTextConditionEditor::setFieldsForText()
{
    if (!CheckCondition())
        return nullptr;
    ShowComparison(*i_condition);
    if (i_textTextView)
    {
        i_textTextView->setMaximumResizeHeight(400);
        i_textTextView->setActionStringValue(i_condition->mText, QVPreferences::kScriptFontNormal);
    }
    if (i_textValueTextField)
        i_textValueTextField->setStringValue(i_condition->mValue);
    return i_textTextView;
}

void CTextConditionEditor::doTextChanged(QObject*)
{
    EditCondition(
        [this](CTextCondition& condition)
        {
            // Both are written whichever changed.
            if (i_textTextView)
                condition.mText = i_textTextView->actionStringValue();
            if (i_textValueTextField)
                condition.mValue = i_textValueTextField->stringValue();
        });
}

void CTextConditionEditor::insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController* controller,
                                                                  QWidget*)
{
    if (controller != i_textInsertTokenPopupMenuController)
        QVAssertFailed("controller == i_textInsertTokenPopupMenuController");
    doTextChanged(static_cast<QObject*>(i_textInsertTokenPopupMenuController.data()));
}

void CTextConditionEditor::largeTextChanged()
{
    if (i_textTextView)
        i_textTextView->setScriptFontType(QVPreferences::kScriptFontNormal);
}
