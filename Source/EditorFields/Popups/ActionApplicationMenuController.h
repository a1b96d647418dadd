// The "Send To" submenu of the gear menu of the text-typing action panes: the application menu,
// rebuilt each time the submenu opens. The owner keeps the list-all setting, so it outlives the
// submenu; the submenu keeps its controller alive. Main thread.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include "EditorFields/Popups/ApplicationMenuController.h"
#include "HIFramework/QVMenu.h"

class ActionApplicationMenuController;
class QVMenuItem;

class ActionApplicationMenuProtocol
{
public:
    virtual ~ActionApplicationMenuProtocol() = default;
    virtual XApplicationIdentifier
    actionApplicationMenuCurrentEntry(ActionApplicationMenuController* menu) = 0;
    virtual void actionApplicationMenuSelectApplication(ActionApplicationMenuController* menu,
                                                        const XApplicationIdentifier& application) = 0;
    virtual void actionApplicationMenuSelectFrontApplicationEntry(ActionApplicationMenuController* menu) = 0;
    virtual QVWindow* actionApplicationMenuParentWindow() = 0;
    virtual bool listAllApplications() const = 0;
    virtual void setListAllApplications(bool all) = 0;
};

class ActionApplicationMenuController : public QObject,
                                        public ApplicationMenuControllerProtocol,
                                        public QVMenuDelegate
{
    Q_OBJECT
public:
    // `owner` is a QObject adopting ActionApplicationMenuProtocol, held weakly.
    ActionApplicationMenuController(QObject* owner, QVMenu* menu);
    ~ActionApplicationMenuController() override;

    // The one "Send To" item, checked when the owner's entry names an application.
    static QList<QVMenuItem*> sendToMenuItemsForController(QObject* owner);

    void menuNeedsUpdate(QVMenu* menu) override;

    Q_INVOKABLE void doSelectFrontApplication(QObject* sender) override;
    Q_INVOKABLE void doSelectApplication(QObject* sender) override;
    Q_INVOKABLE void doSelectMoreApplications(QObject* sender) override;
    Q_INVOKABLE void doSelectOtherApplication(QObject* sender) override;
    Q_INVOKABLE void doClearRecentApplications(QObject* sender) override;
    Q_INVOKABLE void doSelectApplicationMatchType(QObject* sender) override;
    void selectedOtherApplications(const QStringList& paths) override;

    ApplicationIdentifierMatchType matchType() const { return i_matchType; }

private:
    ActionApplicationMenuProtocol* Owner() const;
    XApplicationIdentifier CurrentEntry();

    QPointer<QObject> i_controller;
    QPointer<QVMenu> mMenu;
    ApplicationIdentifierMatchType i_matchType = kApplicationIdentifierMatchDefault;
};
