#include "ConditionEditors/CClipboardConditionEditor.h"

#include "HIFramework/QVLayoutLoader.h"
#include "MFramework/CSClipboardDomain.h"
#include "XCAF/XNotificationCenter.h"

std::unique_ptr<CClipboardConditionEditor> CClipboardConditionEditor::New()
{
    auto pane = std::make_unique<CClipboardConditionEditor>();
    if (!LoadLayout(QStringLiteral("CClipboardCondition"), pane.get()))
        return nullptr;
    CClipboardConditionEditor* p = pane.get();
    if (p->i_clipboardSourcePopup)
        p->i_clipboardSourceNamedClipboard =
            new NamedClipboardPopupMenuController(p->i_clipboardSourcePopup, p, p);
    return pane;
}

CClipboardConditionEditor::CClipboardConditionEditor()
    : ComparisonConditionEditorOf({.action = "doClipboardConditionChanged:",
                                   .sourceType = int32_t(ActionTextSourceType::kClipboard),
                                   .include = kGenericConditionIncludeNumeric,
                                   .sizeWhenShown = true,
                                   .valueField = ComparisonMenu::ValueField::Slides})
{
}

void CClipboardConditionEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(CClipboardConditionEditor::staticMetaObject,
                                       [] { return new CClipboardConditionEditor; });
}

void CClipboardConditionEditor::SetupWithController(QObject* row)
{
    ComparisonConditionEditorOf::SetupWithController(row);
    XNotificationCenter::RemoveApplicationInternalObserver(this);
    XNotificationCenter::AddApplicationInternalObserver(
        this,
        [this](const XNotification&)
        {
            if (i_clipboardSourceNamedClipboard)
                i_clipboardSourceNamedClipboard->updateTitle();
        },
        kQVClipDataChangedNotification);
}

QObject* CClipboardConditionEditor::setFieldsForClipboard()
{
    if (!CheckCondition())
        return nullptr;
    if (i_clipboardSourceNamedClipboard)
        i_clipboardSourceNamedClipboard->setNamedClipboardUID(
            i_condition->mClipboard.GetGenericNamedClipboardUID());
    ShowComparison(*i_condition);
    if (i_clipboardTitleTextField)
        i_clipboardTitleTextField->setStringValue(i_condition->mValue);
    return i_clipboardTitleTextField;
}

void CClipboardConditionEditor::doClipboardChanged(QObject*)
{
    EditCondition(
        [this](CClipboardCondition& condition)
        {
            if (i_clipboardTitleTextField)
                condition.mValue = i_clipboardTitleTextField->stringValue();
        });
}

bool CClipboardConditionEditor::namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController*,
                                                               int32_t display)
{
    return display == kDisplaySystemClipboard || display == kDisplayTriggerClipboard;
}

void CClipboardConditionEditor::namedClipboardPopupMenuSelectNamedClipboard(
    NamedClipboardPopupMenuController*, const QString& uid)
{
    EditCondition([&](CClipboardCondition& condition)
                  { condition.mClipboard.SetGenericNamedClipboardUID(uid); });
}
