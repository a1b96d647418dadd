#include "EditorFields/InsertTokenPopupMenuController.h"

#include "Defines/QVOpen.h"
#include "EditorFields/TokenTextEditor.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVViewExtensions.h"
#include "XCAF/XErrorHandler.h"

InsertTokenPopupMenuController::InsertTokenPopupMenuController(QVPopUpButton* button, QWidget* text,
                                                               InsertTokenPopupMenuProtocol* delegate, QObject* parent)
    : QObject(parent), mDelegate(delegate), mText(text), mButton(button)
{
    QVAssertText(button != nullptr, "[self.view isKindOfClass:[NSPopUpButton class]]");
    if (mButton)
        mButton->menu()->setDelegate(this);
}

InsertTokenPopupMenuController::~InsertTokenPopupMenuController()
{
    if (mButton && mButton->menu()->delegate() == this)
        mButton->menu()->setDelegate(nullptr);
}

void InsertTokenPopupMenuController::menuNeedsUpdate(QVMenu* menu)
{
    menu->setAutoenablesItems(false);
    qvr::qvr_removeAllItemsExceptFirst(menu);
    TokenTextEditor::FillInsertTokenMenu(menu, this, "doInsertToken:", "doHelpInsertToken:");
}

void InsertTokenPopupMenuController::doInsertToken(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!item)
        return;
    QWidget* target = mText;
    if (mDelegate)
        if (QWidget* instead = mDelegate->insertTokenPopupMenuWillInsertTokenInto(this, target))
            target = instead;
    if (target)
        qvr::insertTextFromMenu(target, item->representedObject().toString(), false, false);
    if (mButton)
        mButton->selectItemAtIndex(0);
    if (!mDelegate)
    {
        QVAssertFailed("i_delegate");
        return;
    }
    mDelegate->insertTokenPopupMenuDidInsertTokenInto(this, target);
}

void InsertTokenPopupMenuController::doHelpInsertToken(QObject* sender)
{
    if (auto* item = qobject_cast<QVMenuItem*>(sender))
        QVOpen::OpenWikiLinkURL(QStringLiteral("token"), item->representedObject().toString());
}
