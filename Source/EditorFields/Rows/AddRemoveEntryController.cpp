#include "EditorFields/Rows/AddRemoveEntryController.h"

#include <algorithm>
#include <vector>

#include <QAbstractButton>
#include <QAccessible>
#include <QFocusEvent>
#include <QHash>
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

// The frame and mask of a row layout's view, known once one row of it has been built.
struct WaitingShape
{
    QRectF frame;
    uint32_t mask = 0;
};

QHash<QString, WaitingShape>& WaitingShapes()
{
    static QHash<QString, WaitingShape> shapes;
    return shapes;
}

// Rows whose widgets wait; a screen reader starting builds them all, so that it finds each row
// whole.
class WaitingRows : public QAccessible::ActivationObserver
{
public:
    static WaitingRows& Shared()
    {
        static WaitingRows* rows = [] {
            auto* made = new WaitingRows;
            QAccessible::installActivationObserver(made);
            return made;
        }();
        return *rows;
    }
    void Add(AddRemoveEntryController* row)
    {
        // Rows built or deleted meanwhile leave the list as it grows.
        if (mRows.size() >= 2 * mLive + 64)
        {
            std::erase_if(mRows, [](const QPointer<AddRemoveEntryController>& waiting) {
                return !waiting || waiting->viewIsBuilt();
            });
            mLive = mRows.size();
        }
        mRows.emplace_back(row);
    }
    void accessibilityActiveChanged(bool active) override
    {
        if (!active)
            return;
        std::vector<QPointer<AddRemoveEntryController>> rows;
        rows.swap(mRows);
        mLive = 0;
        for (const QPointer<AddRemoveEntryController>& row : rows)
            if (row && row->controller())
                row->buildView(AddRemoveEntryController::KeyLoop::Later);
    }

private:
    std::vector<QPointer<AddRemoveEntryController>> mRows;
    size_t mLive = 0;
};

// A row's widgets built after its view was shown join the window's key loop in place order
// once the current drawing is over (one pass for however many rows were built).
void QueueKeyViewLoop(QVWindow* window)
{
    static const char* const kQueued = "qvAddRemoveKeyLoopQueued";
    if (!window || window->property(kQueued).toBool())
        return;
    window->setProperty(kQueued, true);
    QPointer<QVWindow> target(window);
    QMetaObject::invokeMethod(
        window,
        [target] {
            if (!target)
                return;
            target->setProperty(kQueued, false);
            target->recalculateKeyViewLoop();
        },
        Qt::QueuedConnection);
}

// The view of a row whose widgets wait: the row's full size, empty until drawn or focused.
// While it waits it takes Tab focus, so that the keyboard reaches rows not yet drawn, and hands
// the focus on to the first (or, going back, last) of the row's own keys once built.
class WaitingRowView : public QVView
{
public:
    WaitingRowView(const QRectF& frame, AddRemoveEntryController* row) : QVView(frame), mRow(row)
    {
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (mRow && !mRow->viewIsBuilt())
            mRow->buildView(AddRemoveEntryController::KeyLoop::Later);
        QVView::paintEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QVView::focusInEvent(event);
        if (!mRow || mRow->viewIsBuilt() || !mRow->buildView())
            return;
        struct Key
        {
            QWidget* widget;
            QPoint at;
        };
        std::vector<Key> keys;
        for (QWidget* widget : findChildren<QWidget*>())
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(this) && widget->isEnabled())
                keys.push_back({widget, widget->mapTo(this, QPoint(0, 0))});
        std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
            return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
        });
        const bool back = event->reason() == Qt::BacktabFocusReason;
        if (keys.empty())
            focusNextPrevChild(!back);
        else
            (back ? keys.back() : keys.front()).widget->setFocus(event->reason());
    }

private:
    QPointer<AddRemoveEntryController> mRow;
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
    if (name.isEmpty())
        return false;
    const bool waits = buildsViewWhenNeeded() && !QAccessible::isActive();
    if (const auto shape = WaitingShapes().constFind(name); waits && shape != WaitingShapes().constEnd())
    {
        i_view = new WaitingRowView(shape->frame, this);
        i_view->setAutoresizingMask(shape->mask);
        mViewWaits = true;
        WaitingRows::Shared().Add(this);
    }
    else if (!LoadLayout(name))
        return false;
    else if (buildsViewWhenNeeded() && i_view->metaObject() == &QVView::staticMetaObject)
        WaitingShapes().insert(name, WaitingShape{i_view->frame(), i_view->autoresizingMask()});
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

bool AddRemoveEntryController::LoadLayout(const QString& name)
{
    return !name.isEmpty() && qvr::qvr_cachedNibNamed(name, this) && i_view;
}

bool AddRemoveEntryController::buildView(KeyLoop keyLoop)
{
    if (!mViewWaits)
        return true;
    mViewWaits = false;
    const QPointer<QVView> holder = i_view;
    i_view = nullptr;
    if (!LoadLayout(nibName()))
    {
        QVAssertFailed("built row layout");
        i_view = holder;
        return false;
    }
    QPointer<QVView> built = i_view;
    if (holder)
        built->setFrameSize(holder->frame().size());
    // The row's state reaches its widgets while they are still out of the window.
    if (AddButtonsPopUp())
    {
        SendActionOnMouseDown(i_addButton);
        SendActionOnMouseDown(i_addAloneButton);
    }
    setCanRemove(i_canRemove);
    setHasInfo(i_hasInfo);
    viewWasBuilt();
    i_view = holder;
    if (holder)
    {
        holder->setFocusPolicy(Qt::NoFocus);
        for (QVView* part : built->subviews())
            holder->addSubview(part);
    }
    delete built.data();
    if (keyLoop != KeyLoop::ByCaller && holder && holder->qvWindow())
    {
        if (keyLoop == KeyLoop::Later)
            QueueKeyViewLoop(holder->qvWindow());
        else if (QVWindow* window = holder->qvWindow())
            window->recalculateKeyViewLoop();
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
