// The controller of one application pop-up button: between openings the button holds only the
// current choice; each opening builds the whole application menu, and each choice goes to the
// owner, which stores it. The first choice of more applications lists every installed
// application for the rest of the controller's life. Main thread.
#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "EditorFields/Popups/ApplicationMenuController.h"

class ApplicationPopupMenuController;
class QVPopUpButton;
class QVWindow;

// The owner; everything but the choice itself is optional.
class ApplicationPopupMenuProtocol
{
public:
    virtual ~ApplicationPopupMenuProtocol() = default;
    virtual void applicationPopupMenuSelectApplication(ApplicationPopupMenuController* popup,
                                                       const XApplicationIdentifier& application) = 0;
    // The title of the front-application entry; none: the menu has no such entry.
    virtual std::optional<QString>
    applicationPopupMenuSelectFrontApplicationName(ApplicationPopupMenuController*)
    {
        return std::nullopt;
    }
    // An owner that takes several applications at once answers true and receives them here.
    virtual bool applicationPopupMenuSelectsMultipleApplications() const { return false; }
    virtual void applicationPopupMenuSelectMultipleApplications(ApplicationPopupMenuController*,
                                                                const QStringList&,
                                                                ApplicationIdentifierMatchType)
    {
    }
    virtual void applicationPopupMenuSelectFrontApplicationEntry(ApplicationPopupMenuController*) {}
    // True when the owner opened the menu again itself; false: the button is clicked.
    virtual bool applicationPopupMenuReopenPopupMenu(ApplicationPopupMenuController*) { return false; }
};

class ApplicationPopupMenuController : public QObject, public ApplicationMenuControllerProtocol
{
    Q_OBJECT
public:
    // `owner` is a QObject adopting ApplicationPopupMenuProtocol, held weakly: once it is gone
    // the choices reach nobody.
    explicit ApplicationPopupMenuController(QVPopUpButton* button, QObject* owner = nullptr,
                                            QObject* parent = nullptr);

    QVPopUpButton* applicationPopUpButton() const;
    QObject* controller() const { return i_controller; }
    void setController(QObject* owner) { i_controller = owner; }

    void setApplication(const XApplicationIdentifier& application);
    const XApplicationIdentifier& application() const { return i_application; }
    bool isFrontApplication() const { return !i_application.HasValue(); }
    void selectFrontApplicationEntry();
    std::optional<QString> frontApplicationName() const;
    bool allowsMultipleSelection() const;
    ApplicationIdentifierMatchType matchType() const { return i_matchType; }
    bool listsAllApplications() const { return i_listAllApplications; }

    // An owner that shows the pop-up's menu itself names the window the open panel goes on.
    void popupButtonWillPopUpInWindow(QVWindow* window);

    Q_INVOKABLE void doSelectFrontApplication(QObject* sender) override;
    Q_INVOKABLE void doSelectApplication(QObject* sender) override;
    Q_INVOKABLE void doSelectMoreApplications(QObject* sender) override;
    Q_INVOKABLE void doSelectOtherApplication(QObject* sender) override;
    Q_INVOKABLE void doClearRecentApplications(QObject* sender) override;
    Q_INVOKABLE void doSelectApplicationMatchType(QObject* sender) override;
    void selectedOtherApplications(const QStringList& paths) override;

private:
    void popupButtonWillPopUp();
    ApplicationPopupMenuProtocol* Owner() const;
    void CleanAndReselect();
    void ResizeToFit();
    void SendOne(const QString& path);

    QPointer<QVPopUpButton> mButton;
    QPointer<QObject> i_controller;
    bool i_listAllApplications = false;
    int i_previousSelectedItem = 0;
    XApplicationIdentifier i_application;
    QPointer<QVWindow> i_containingWindow;
    ApplicationIdentifierMatchType i_matchType = kApplicationIdentifierMatchDefault;
};
