// The General pane of the Preferences window. Of its settings it holds the status menu's icon
// set: the closed pop-up shows the chosen set; opened, it offers every installed set (installing
// the shipped ones first where missing); a choice is stored and announced to the engine with
// QV_StatusMenuIconChanged, which also brings the pop-up back to the chosen set.
#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>

#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVToolbarWindowController.h"
#include "HIFramework/QVView.h"

class BlockNotificationObserver;
struct StatusMenuIconOptionEntry;

class PreferencesGeneralController : public QObject, public QVToolbarViewController
{
    Q_OBJECT
    Q_PROPERTY(QString toolbarItemIdentifier READ toolbarItemIdentifier CONSTANT)
    Q_PROPERTY(QString toolbarItemLabel READ toolbarItemIdentifier CONSTANT)
    Q_PROPERTY(QVView* view READ view WRITE setView)
    Q_PROPERTY(QVPopUpButton* i_statusMenuIcon READ statusMenuIcon WRITE setStatusMenuIcon)
public:
    Q_INVOKABLE PreferencesGeneralController();
    ~PreferencesGeneralController() override;

    QString toolbarItemIdentifier() const { return QStringLiteral("General"); }
    QVView* view() const { return mView; }
    void setView(QVView* view) { mView = view; }
    QVPopUpButton* statusMenuIcon() const { return mStatusMenuIcon; }
    void setStatusMenuIcon(QVPopUpButton* popUp) { mStatusMenuIcon = popUp; }

    // The pane's view, built from its layout on first use.
    QVView* toolbarPaneView() const override;
    std::optional<QString> toolbarLabel() const override { return toolbarItemIdentifier(); }
    void toolbarViewWillUnhide() override;
    void toolbarViewWillHide() override;

    Q_INVOKABLE void doChooseStatusMenuIcon(QObject* sender);
    void setupStatusMenuIconPopupButton();
    void statusMenuIconPopupButtonWillPopUp();

private:
    void RemoveSetItems();
    void InsertSetItem(int index, const StatusMenuIconOptionEntry& entry);

    QPointer<QVView> mView;
    QPointer<QVPopUpButton> mStatusMenuIcon;
    bool mLoaded = false;
    std::shared_ptr<BlockNotificationObserver> mIconChanged;
    QMetaObject::Connection mWillPopUp;
};
