#include "EditorFields/Popups/ActionApplicationMenuController.h"

#include "HIFramework/QVMenuItem.h"
#include "MFramework/CopyAllApplications.h"
#include "MFramework/XRecentApplicationsList.h"
#include "XCAF/XErrorHandler.h"

ActionApplicationMenuController::ActionApplicationMenuController(QObject* owner, QVMenu* menu)
    : QObject(menu), i_controller(owner), mMenu(menu)
{
    if (mMenu)
        mMenu->setDelegate(this);
}

ActionApplicationMenuController::~ActionApplicationMenuController()
{
    if (mMenu && mMenu->delegate() == this)
        mMenu->setDelegate(nullptr);
}

QList<QVMenuItem*> ActionApplicationMenuController::sendToMenuItemsForController(QObject* owner)
{
    auto* item = new QVMenuItem(QStringLiteral("Send To"));
    auto* submenu = new QVMenu(QStringLiteral("Send To"));
    // The submenu is the controller's parent: it lives exactly as long as the submenu, and the
    // submenu as long as its item.
    auto* controller = new ActionApplicationMenuController(owner, submenu);
    submenu->setProperty("ActionApplicationMenuController", QVariant::fromValue<QObject*>(controller));
    QObject::connect(item, &QObject::destroyed, submenu, &QObject::deleteLater);
    item->setSubmenu(submenu);
    item->setState(controller->CurrentEntry().HasValue() ? QVMenuItem::OnState : QVMenuItem::OffState);
    return {item};
}

ActionApplicationMenuProtocol* ActionApplicationMenuController::Owner() const
{
    return dynamic_cast<ActionApplicationMenuProtocol*>(i_controller.data());
}

XApplicationIdentifier ActionApplicationMenuController::CurrentEntry()
{
    ActionApplicationMenuProtocol* owner = Owner();
    return owner ? owner->actionApplicationMenuCurrentEntry(this) : XApplicationIdentifier();
}

void ActionApplicationMenuController::menuNeedsUpdate(QVMenu* menu)
{
    const XApplicationIdentifier current = CurrentEntry();
    i_matchType = current.GetMatchType();
    ActionApplicationMenuProtocol* owner = Owner();
    const int index =
        ApplicationMenuController::SetupMenu(menu, this, QStringLiteral("Front Application"), i_matchType,
                                             owner && owner->listAllApplications(), current);
    if (auto* item = qobject_cast<QVMenuItem*>(menu->actions().value(index)))
        item->setState(QVMenuItem::OnState);
}

void ActionApplicationMenuController::doSelectFrontApplication(QObject*)
{
    if (ActionApplicationMenuProtocol* owner = Owner())
        owner->actionApplicationMenuSelectFrontApplicationEntry(this);
}

void ActionApplicationMenuController::doSelectApplication(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    const QVariant path = item ? item->representedObject() : QVariant();
    if (path.typeId() != QMetaType::QString)
    {
        QVAssertFailed("representedObject");
        return;
    }
    if (ActionApplicationMenuProtocol* owner = Owner())
        owner->actionApplicationMenuSelectApplication(this,
                                                      XApplicationIdentifier(path.toString(), i_matchType));
}

void ActionApplicationMenuController::doSelectMoreApplications(QObject*)
{
    if (ActionApplicationMenuProtocol* owner = Owner())
        owner->setListAllApplications(true);
    CopyAllApplications::Cache();
}

void ActionApplicationMenuController::doSelectOtherApplication(QObject*)
{
    ActionApplicationMenuProtocol* owner = Owner();
    ApplicationMenuController::SelectOtherApplications(
        this, owner ? owner->actionApplicationMenuParentWindow() : nullptr, false);
}

void ActionApplicationMenuController::selectedOtherApplications(const QStringList& paths)
{
    QVAssertText(paths.size() == 1, "paths.count == 1");
    if (paths.size() != 1)
        return;
    if (ActionApplicationMenuProtocol* owner = Owner())
        owner->actionApplicationMenuSelectApplication(this,
                                                      XApplicationIdentifier(paths.front(), i_matchType));
}

void ActionApplicationMenuController::doClearRecentApplications(QObject*)
{
    XRecentApplicationsList::ClearRecentlyQuitApplications();
}

void ActionApplicationMenuController::doSelectApplicationMatchType(QObject* sender)
{
    auto* item = qobject_cast<QVMenuItem*>(sender);
    if (!item)
        return;
    i_matchType = ApplicationIdentifierMatchType(item->tag());
    XApplicationIdentifier current = CurrentEntry();
    if (!current.HasValue())
        return;
    current.SetMatchType(i_matchType);
    if (ActionApplicationMenuProtocol* owner = Owner())
        owner->actionApplicationMenuSelectApplication(this, current);
}
