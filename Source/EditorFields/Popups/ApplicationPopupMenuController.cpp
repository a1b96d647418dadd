#include "EditorFields/Popups/ApplicationPopupMenuController.h"

#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "MFramework/CopyAllApplications.h"
#include "MFramework/XRecentApplicationsList.h"
#include "XCAF/XErrorHandler.h"

ApplicationPopupMenuController::ApplicationPopupMenuController(QVPopUpButton* button, QObject* owner,
                                                               QObject* parent)
    : QObject(parent), mButton(button), i_controller(owner)
{
    QVAssertText(button, "[self.view isKindOfClass:[NSPopUpButton class]]");
    if (!mButton)
        return;
    qvr::qvr_setAutoresizeLeft(mButton);
    connect(mButton, &QVPopUpButton::willPopUp, this,
            [this]
            {
                i_containingWindow = qobject_cast<QVWindow*>(mButton->window());
                popupButtonWillPopUp();
            });
}

QVPopUpButton* ApplicationPopupMenuController::applicationPopUpButton() const
{
    return mButton;
}

ApplicationPopupMenuProtocol* ApplicationPopupMenuController::Owner() const
{
    return dynamic_cast<ApplicationPopupMenuProtocol*>(i_controller.data());
}

std::optional<QString> ApplicationPopupMenuController::frontApplicationName() const
{
    ApplicationPopupMenuProtocol* owner = Owner();
    return owner ? owner->applicationPopupMenuSelectFrontApplicationName(
                       const_cast<ApplicationPopupMenuController*>(this))
                 : std::nullopt;
}

bool ApplicationPopupMenuController::allowsMultipleSelection() const
{
    ApplicationPopupMenuProtocol* owner = Owner();
    return owner && owner->applicationPopupMenuSelectsMultipleApplications();
}

void ApplicationPopupMenuController::popupButtonWillPopUpInWindow(QVWindow* window)
{
    i_containingWindow = window;
    popupButtonWillPopUp();
}

void ApplicationPopupMenuController::popupButtonWillPopUp()
{
    QVAssertText(i_containingWindow, "i_containingWindow");
    if (!mButton)
        return;
    i_previousSelectedItem = ApplicationMenuController::SetupMenu(
        mButton->menu(), this, frontApplicationName(), i_matchType, i_listAllApplications, i_application);
    mButton->selectItemAtIndex(i_previousSelectedItem);
}

void ApplicationPopupMenuController::ResizeToFit()
{
    if (mButton)
        qvr::qvr_justResizePopUpButtonHorizontallyToFit(mButton);
}

void ApplicationPopupMenuController::setApplication(const XApplicationIdentifier& application)
{
    if (application.StrictCompareWithSame(i_application) != 0)
    {
        i_application = application;
        i_matchType = i_application.GetMatchType();
        if (mButton)
        {
            ApplicationMenuController::SetupMenuForOneApplication(mButton->menu(), this,
                                                                  frontApplicationName(), i_application);
            mButton->selectItemAtIndex(0);
        }
    }
    ResizeToFit();
}

void ApplicationPopupMenuController::selectFrontApplicationEntry()
{
    i_application.Reset();
    i_matchType = i_application.GetMatchType();
    if (mButton)
    {
        ApplicationMenuController::SetupMenuForOneApplication(mButton->menu(), this, frontApplicationName(),
                                                              i_application);
        mButton->selectItemAtIndex(0);
    }
    ResizeToFit();
}

void ApplicationPopupMenuController::CleanAndReselect()
{
    if (!mButton)
        return;
    ApplicationMenuController::CleanMenuItem(mButton->menu(), i_previousSelectedItem);
    mButton->selectItemAtIndex(i_previousSelectedItem);
}

void ApplicationPopupMenuController::SendOne(const QString& path)
{
    ApplicationPopupMenuProtocol* owner = Owner();
    if (!owner)
        return;
    if (allowsMultipleSelection())
        owner->applicationPopupMenuSelectMultipleApplications(this, {path}, i_matchType);
    else
        owner->applicationPopupMenuSelectApplication(this, XApplicationIdentifier(path, i_matchType));
}

void ApplicationPopupMenuController::doSelectFrontApplication(QObject*)
{
    if (ApplicationPopupMenuProtocol* owner = Owner())
        owner->applicationPopupMenuSelectFrontApplicationEntry(this);
    ResizeToFit();
}

void ApplicationPopupMenuController::doSelectApplication(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    const QVariant path = item ? item->representedObject() : QVariant();
    if (path.typeId() != QMetaType::QString)
    {
        QVAssertFailed("path and [path isKindOfClass:[NSString class]]");
        return;
    }
    SendOne(path.toString());
    ResizeToFit();
}

void ApplicationPopupMenuController::doSelectMoreApplications(QObject*)
{
    i_listAllApplications = true;
    CopyAllApplications::Cache();
    CleanAndReselect();
    ApplicationPopupMenuProtocol* owner = Owner();
    if (!owner || !owner->applicationPopupMenuReopenPopupMenu(this))
        if (mButton)
            mButton->performClick(this);
    ResizeToFit();
}

void ApplicationPopupMenuController::doSelectOtherApplication(QObject*)
{
    CleanAndReselect();
    ApplicationMenuController::SelectOtherApplications(this, i_containingWindow, allowsMultipleSelection());
    ResizeToFit();
}

void ApplicationPopupMenuController::selectedOtherApplications(const QStringList& paths)
{
    ApplicationPopupMenuProtocol* owner = Owner();
    if (!owner)
        return;
    if (allowsMultipleSelection())
    {
        owner->applicationPopupMenuSelectMultipleApplications(this, paths, i_matchType);
        return;
    }
    if (paths.size() > 1)
    {
        QVAssertFailed("paths.count <= 1");
        return;
    }
    if (paths.size() == 1)
        owner->applicationPopupMenuSelectApplication(this,
                                                     XApplicationIdentifier(paths.front(), i_matchType));
}

void ApplicationPopupMenuController::doClearRecentApplications(QObject*)
{
    XRecentApplicationsList::ClearRecentlyQuitApplications();
}

void ApplicationPopupMenuController::doSelectApplicationMatchType(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!item)
        return;
    i_matchType = ApplicationIdentifierMatchType(item->tag());
    CleanAndReselect();
    if (!i_application.HasValue())
        return;
    i_application.SetMatchType(i_matchType);
    ApplicationPopupMenuProtocol* owner = Owner();
    if (!owner)
        return;
    if (allowsMultipleSelection())
    {
        const std::optional<QString> path = i_application.ComparablePath();
        owner->applicationPopupMenuSelectMultipleApplications(this, path ? QStringList{*path} : QStringList(),
                                                              i_matchType);
    }
    else
        owner->applicationPopupMenuSelectApplication(this, i_application);
}
