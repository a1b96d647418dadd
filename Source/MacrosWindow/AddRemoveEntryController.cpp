#include "MacrosWindow/AddRemoveEntryController.h"

#include <QAbstractButton>
#include <QMouseEvent>

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// A button whose menu opens while it is pressed sends its action as the left button goes down;
// the press is taken, so the release that follows clicks nothing.
class AddRemoveMouseDownSender : public QObject
{
public:
    explicit AddRemoveMouseDownSender(QVButton* button) : QObject(button), mButton(button) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        if (mButton && mButton->isEnabled())
            mButton->sendAction();
        return true;
    }

private:
    QPointer<QVButton> mButton;
};
} // namespace

AddRemoveEntryController::AddRemoveEntryController(AddRemoveEntryProtocol* controller) : i_controller(controller) {}

AddRemoveEntryController::~AddRemoveEntryController()
{
    i_controller = nullptr;
    if (i_view)
    {
        // A dropped row's view waits in its list's holder and is deleted there.
        if (i_view->superview())
            i_view->removeFromSuperview();
        delete i_view.data();
    }
}

void AddRemoveEntryController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QVLayoutLoader::RegisterOwnerClass(AddRemoveEntryController::staticMetaObject,
                                       [] { return new AddRemoveEntryController; });
}

bool AddRemoveEntryController::initWithController()
{
    InstallClasses();
    const QString name = nibName();
    if (name.isEmpty() || !qvr::qvr_cachedNibNamed(name, this) || !i_view)
        return false;
    setCanRemove(false);
    setCanAdd(false);
    setHasInfo(false);
    mInitialised = true;
    if (AddButtonsPopUp())
    {
        SendActionOnMouseDown(i_addButton);
        SendActionOnMouseDown(i_addAloneButton);
    }
    return true;
}

QString AddRemoveEntryController::nibName()
{
    return i_controller ? i_controller->addRemoveEntryNibName(this) : QString();
}

bool AddRemoveEntryController::AddButtonsPopUp()
{
    return i_controller && i_controller->addRemoveEntryAddButtonPopupsUp(this);
}

void AddRemoveEntryController::SendActionOnMouseDown(QVButton* button)
{
    static const char* const kArmed = "qvAddRemoveSendsOnMouseDown";
    if (!button || !button->button() || button->property(kArmed).toBool())
        return;
    button->setProperty(kArmed, true);
    button->button()->installEventFilter(new AddRemoveMouseDownSender(button));
}

void AddRemoveEntryController::setCanAdd(bool canAdd)
{
    i_canAdd = canAdd;
    selectCorrectAddButton();
}

void AddRemoveEntryController::setCanRemove(bool canRemove)
{
    i_canRemove = canRemove;
    if (i_removeButton)
        i_removeButton->setHidden(!canRemove);
    selectCorrectAddButton();
}

void AddRemoveEntryController::setHasInfo(bool hasInfo)
{
    i_hasInfo = hasInfo;
    selectCorrectAddButton();
}

void AddRemoveEntryController::selectCorrectAddButton()
{
    if (!i_canAdd)
    {
        if (i_addButton)
            i_addButton->setHidden(true);
        if (i_addAloneButton)
            i_addAloneButton->setHidden(true);
        return;
    }
    const bool addOnly = !i_canRemove && !i_hasInfo;
    if (addOnly && !i_addAloneButton && addAloneCopiesAddButton())
        CopyAddAloneButton();
    const bool alone = i_addAloneButton && addOnly;
    if (i_addButton)
        i_addButton->setHidden(alone);
    if (i_addAloneButton)
        i_addAloneButton->setHidden(!alone);
}

void AddRemoveEntryController::CopyAddAloneButton()
{
    if (!i_addButton || !i_view)
        return;
    QVView* copy = QVLayoutLoader::CopyView(i_addButton);
    auto* button = qobject_cast<QVButton*>(copy);
    if (!button)
    {
        delete copy;
        return;
    }
    button->setObjectName(QStringLiteral("addAlone"));
    setAddAloneButton(button);
    // A row shown already keeps its keys in place order; new rows get theirs as they appear.
    if (QVWindow* window = i_view->qvWindow(); window && !qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(i_view))
        window->recalculateKeyViewLoop();
}

void AddRemoveEntryController::setAddAloneButton(QVButton* button)
{
    if (button == i_addAloneButton)
        return;
    i_addAloneButton = button;
    if (button)
        button->setTitleBaselineOffset(1);
    // The outlets of a layout connect before the row knows whether its add buttons pop up;
    // initWithController arms both then. A button set later is armed here.
    if (mInitialised && AddButtonsPopUp())
        SendActionOnMouseDown(button);
}

void AddRemoveEntryController::doAdd(QObject* sender)
{
    if (!i_controller)
        return;
    if (!i_controller->addRemoveEntryAddButtonPopupsUp(this))
    {
        i_controller->addRemoveEntryDidAdd(this);
        return;
    }
    QVPopUpButton* cell = i_controller->addRemoveEntryAddPopupButtonCell(this);
    if (!cell)
    {
        QVAssertFailed("cell");
        return;
    }
    auto* button = qobject_cast<QVButton*>(sender);
    i_controller->addRemoveEntryAddButtonWillPopup(this, button);
    QVMenu* menu = cell->menu();
    for (QVMenuItem* item : menu->items())
        item->setState(0);
    if (!button || !button->superview())
    {
        QVAssertFailed("[sender superview]");
        return;
    }
    // The menu never runs a loop of its own: the finishing call is queued when it closes, so it
    // comes after the chosen item's action, as it would after a menu that blocks.
    QPointer<AddRemoveEntryController> self(this);
    QPointer<QVButton> pressed(button);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(menu, &QMenu::aboutToHide, this, [self, pressed, connection] {
        QObject::disconnect(*connection);
        QMetaObject::invokeMethod(
            self.data(),
            [self, pressed] {
                if (self && self->i_controller)
                    self->i_controller->addRemoveEntryAddButtonFinishedPopup(self.data(), pressed.data());
            },
            Qt::QueuedConnection);
    });
    QWidget* face = button->button() ? static_cast<QWidget*>(button->button()) : button;
    menu->popup(face->mapToGlobal(QPoint(0, face->height())));
}

void AddRemoveEntryController::doRemove(QObject*)
{
    if (i_controller)
        i_controller->addRemoveEntryReplaceWith(this, {});
}

void AddRemoveEntryController::addRemoveEntryWasRemoved(QWidget* holder)
{
    if (i_controller)
        i_controller->addRemoveEntryWasRemoved(this);
    i_controller = nullptr;
    if (!i_view)
        return;
    if (!holder || holder->window() != i_view->window())
    {
        i_view->removeFromSuperview();
        return;
    }
    if (QVWindow* window = i_view->qvWindow(); window && window->firstResponder() == i_view)
        window->makeFirstResponder(nullptr);
    i_view->setParent(holder);
}
