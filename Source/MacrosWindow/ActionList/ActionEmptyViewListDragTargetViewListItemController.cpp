#include "MacrosWindow/ActionList/ActionEmptyViewListDragTargetViewListItemController.h"

#include <QPainter>
#include <QPainterPath>

#include "Actions/Framework/ActionPlists.h"
#include "Actions/Framework/HActionList.h"
#include "Defines/QVPreferences.h"
#include "Descriptions/ActionColor.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVViewExtensions.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Views/ViewList.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

ActionEmptyViewListDragTargetViewListItem::ActionEmptyViewListDragTargetViewListItem(const QRectF& frame,
                                                                                     QWidget* parent)
    : ViewListItem(frame, parent)
{
}

QRectF ActionEmptyViewListDragTargetViewListItem::BoxRect(const QRectF& bounds)
{
    const QRectF inset = bounds.adjusted(2, 2, -2, -2);
    return QRectF(inset.x(), inset.y(), inset.width(), inset.height() - 3);
}

QColor ActionEmptyViewListDragTargetViewListItem::outlineColor() const
{
    const ViewList* list = viewList();
    return ActionColor::Stroke((list && list->viewIsFirstResponder()) || highlighted());
}

QColor ActionEmptyViewListDragTargetViewListItem::fillColor() const
{
    return highlighted() ? NamedColors::aevldtBackgroundHighlight().Resolve()
                         : ActionColor::ForFill(kActionColorNone, ActionColor::kNormal).color();
}

void ActionEmptyViewListDragTargetViewListItem::earlyAwakeFromNib()
{
    qvr::parentEarlyAwakeFromNib(this);
    qvr::flippedAwakeFromNib(this);
}

void ActionEmptyViewListDragTargetViewListItem::awakeFromNib()
{
    earlyAwakeFromNib();
}

void ActionEmptyViewListDragTargetViewListItem::mouseDown(const QVMouseEvent& event)
{
    if (event.modifierFlags() & kCocoaControl)
    {
        rightMouseDown(event);
        return;
    }
    ViewListItem::mouseDown(event);
    repaint();
    XNotificationCenter::PostApplicationInternalNotification(kActionEmptyViewListDragTargetClickNotification,
                                                             QVariant::fromValue<QObject*>(this));
}

void ActionEmptyViewListDragTargetViewListItem::viewListDidChangeFirstResponder()
{
    ViewListItem::viewListDidChangeFirstResponder();
    update();
}

void ActionEmptyViewListDragTargetViewListItem::paintEvent(QPaintEvent*)
{
    const QRectF box = BoxRect(rect());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(box, kCornerRadius, kCornerRadius);
    painter.fillPath(body, fillColor());
    const double width = outlineWidth();
    QPen pen(outlineColor());
    pen.setWidthF(width);
    // Qt measures dashes in pen widths; the pattern is in points.
    pen.setDashPattern({kDash / width, kDash / width});
    pen.setDashOffset(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(-0.5, -0.5, 0.5, 0.5), kCornerRadius, kCornerRadius);
}

void ActionEmptyViewListDragTargetViewListItemController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QVLayoutLoader::RegisterClass<ActionEmptyViewListDragTargetViewListItem>();
    QVLayoutLoader::RegisterOwnerClass<ActionEmptyViewListDragTargetViewListItemController>();
}

std::shared_ptr<ActionEmptyViewListDragTargetViewListItemController>
ActionEmptyViewListDragTargetViewListItemController::Create(ActionViewListController* list)
{
    InstallClasses();
    auto controller = std::make_shared<ActionEmptyViewListDragTargetViewListItemController>();
    const QVResult<std::shared_ptr<const QVLayoutLoader::Layout>> layout =
        QVLayoutLoader::Read(QString::fromLatin1(kLayoutName));
    if (!layout || !QVLayoutLoader::Instantiate(**layout, controller.get()) || !controller->i_view)
    {
        QVAssertFailed("[self qvr_cachedNibNamed:instantiateWithOwner:]");
        return nullptr;
    }
    controller->i_controller = list;
    controller->i_view->setController(controller);
    controller->mMenu = new QVMenu(QString(), controller->i_view);
    controller->mMenu->setDelegate(controller.get());
    return controller;
}

ActionEmptyViewListDragTargetViewListItemController::~ActionEmptyViewListDragTargetViewListItemController()
{
    if (mMenu)
        mMenu->setDelegate(nullptr);
}

std::optional<QString> ActionEmptyViewListDragTargetViewListItemController::viewListItemAccessibilityString()
{
    return QStringLiteral("No actions: drop, paste or insert actions here");
}

void ActionEmptyViewListDragTargetViewListItemController::menuNeedsUpdate(QVMenu* menu)
{
    if (menu != mMenu)
        return;
    menu->clear();
    const auto add = [&](const QString& title, const QByteArray& action) {
        QVMenuItem* item = menu->addItemWithTitle(title, action);
        item->setTarget(this);
        return item;
    };
    add(QStringLiteral("Show Actions"), "doShowActions:");
    add(QStringLiteral("Insert Action By Name…"), "doInsertActionByName:");
    menu->addItem(QVMenuItem::separatorItem(menu));
    if (ActionPlists::PasteboardHasActions())
    {
        add(QStringLiteral("Paste"), "doPasteActions:");
        menu->addItem(QVMenuItem::separatorItem(menu));
    }
    // The insert-action submenu of the application goes here once the application offers one.
    const int64_t choice = QVPreferences::GetAutoShow();
    add(QStringLiteral("Auto Show Actions"), "doAutoShowActions:")
        ->setState(choice == QVPreferences::kAutoShowActionsLibrary ? 1 : 0);
    add(QStringLiteral("Auto Show Insert Action by Name"), "doAutoShowInsertActionByName:")
        ->setState(choice == QVPreferences::kAutoShowInsertActionByName ? 1 : 0);
    add(QStringLiteral("Don’t Auto Show"), "doDontAutoShow:")->setState(choice == QVPreferences::kAutoShowNothing ? 1 : 0);
}

namespace
{
MacrosWindowController* PlaceholderWindow(const ActionViewListController* list)
{
    return list ? list->parentEditorWindow() : nullptr;
}
} // namespace

void ActionEmptyViewListDragTargetViewListItemController::doShowActions(QObject*)
{
    if (MacrosWindowController* window = PlaceholderWindow(i_controller))
        window->showActionsList();
}

void ActionEmptyViewListDragTargetViewListItemController::doInsertActionByName(QObject*)
{
    if (MacrosWindowController* window = PlaceholderWindow(i_controller))
        window->showInsertActionByName();
}

void ActionEmptyViewListDragTargetViewListItemController::doPasteActions(QObject*)
{
    HActionList pasted;
    if (i_controller && ActionPlists::GetPasteboardActions(pasted))
        i_controller->pasteSwallowActions(pasted, ActionViewListController::kActionListInsertAtEnd);
}

void ActionEmptyViewListDragTargetViewListItemController::doAutoShowActions(QObject*)
{
    QVPreferences::SetAutoShow(QVPreferences::kAutoShowActionsLibrary);
}

void ActionEmptyViewListDragTargetViewListItemController::doAutoShowInsertActionByName(QObject*)
{
    QVPreferences::SetAutoShow(QVPreferences::kAutoShowInsertActionByName);
}

void ActionEmptyViewListDragTargetViewListItemController::doDontAutoShow(QObject*)
{
    QVPreferences::SetAutoShow(QVPreferences::kAutoShowNothing);
}
