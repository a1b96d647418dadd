// The Insert Token pull-down beside a field: its menu is rebuilt from the token catalogue and
// the current dictionaries, clipboards and variables at every opening; a chosen token goes into
// the field (or the view the delegate names instead) and the delegate reports the change.
// Main thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include "HIFramework/QVMenu.h"

class InsertTokenPopupMenuController;
#include "HIFramework/QVPopUpButton.h"
class QWidget;

class InsertTokenPopupMenuProtocol
{
public:
    virtual ~InsertTokenPopupMenuProtocol() = default;
    virtual void insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController* controller, QWidget* text) = 0;
    // The view to insert into instead of the controller's field; none keeps the field.
    virtual QWidget* insertTokenPopupMenuWillInsertTokenInto(InsertTokenPopupMenuController*, QWidget*)
    {
        return nullptr;
    }
};

class InsertTokenPopupMenuController : public QObject, public QVMenuDelegate
{
    Q_OBJECT
public:
    InsertTokenPopupMenuController(QVPopUpButton* button, QWidget* text, InsertTokenPopupMenuProtocol* delegate,
                                   QObject* parent = nullptr);
    ~InsertTokenPopupMenuController() override;

    QVPopUpButton* insertTextClipboardPopUpButton() const { return mButton; }

    void menuNeedsUpdate(QVMenu* menu) override;
    Q_INVOKABLE void doInsertToken(QObject* sender);
    Q_INVOKABLE void doHelpInsertToken(QObject* sender);

private:
    InsertTokenPopupMenuProtocol* mDelegate;
    QPointer<QWidget> mText;
    QPointer<QVPopUpButton> mButton;
};
