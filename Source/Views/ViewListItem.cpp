#include "Views/ViewListItem.h"

#include <cmath>
#include <mutex>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QCursor>
#include <QPainter>
#include <QPalette>

#include "HIFramework/QVMenu.h"
#include "HIFramework/QVWindow.h"
#include "Platform/Clock.h"
#include "Utility/Keyboard/Modifiers.h"
#include "XCAF/XErrorHandler.h"

#include "Views/ViewList.h"
#include "Views/ViewListProtocol.h"

namespace
{
// What the platform's accessibility asks of a row: a list item with a label and title, a role
// description, a selected state and a press action, each answered by the row.
class AccessibleViewListItem : public QAccessibleWidget
{
public:
    explicit AccessibleViewListItem(ViewListItem* row) : QAccessibleWidget(row, QAccessible::ListItem) {}
    ViewListItem* row() const { return static_cast<ViewListItem*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t)
        {
        case QAccessible::Name:
            return row()->accessibilityLabel().value_or(QString());
        case QAccessible::Description:
            // Qt has no role description of its own; the description carries it.
            return row()->accessibilityRoleDescription().value_or(QString());
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = row()->isAccessibilitySelected();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            row()->accessibilityPerformPress();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A list whose children are the rows it shows, in their order: hidden rows (a filtered list
// keeps thousands) and the list's own helper views are not the reader's business. A reader asks
// for the count before it asks for the children, so the count takes the rows afresh.
class AccessibleViewList : public QAccessibleWidget
{
public:
    explicit AccessibleViewList(ViewList* list) : QAccessibleWidget(list, QAccessible::List) {}
    ViewList* list() const { return static_cast<ViewList*>(widget()); }

    int childCount() const override
    {
        mRows = list()->visibleSubviews();
        return int(mRows.size());
    }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= mRows.size() || mRows.at(index)->parentWidget() != list())
            childCount();
        return index >= 0 && index < mRows.size() ? QAccessible::queryAccessibleInterface(mRows.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        auto* row = child ? qobject_cast<ViewListItem*>(child->object()) : nullptr;
        if (!row)
            return -1;
        qsizetype index = mRows.indexOf(row);
        if (index < 0)
        {
            childCount();
            index = mRows.indexOf(row);
        }
        return int(index);
    }

private:
    mutable QList<ViewListItem*> mRows;
};

QAccessibleInterface* AccessibleRowFactory(const QString&, QObject* object)
{
    if (auto* row = qobject_cast<ViewListItem*>(object))
        return new AccessibleViewListItem(row);
    if (auto* list = qobject_cast<ViewList*>(object))
        return new AccessibleViewList(list);
    return nullptr;
}

constexpr uint64_t kFourKeys = kCocoaShift | kCocoaControl | kCocoaOption | kCocoaCommand;
// A press moves this far (twice the vertical plus the horizontal distance) before it drags.
constexpr double kDragDistance = 8;
// The end of a click runs after the event that ended it has been handled.
constexpr double kMouseUpFinishDelay = 0.001;
} // namespace

ViewListItem::ViewListItem(const QRectF& frame, QWidget* parent) : QVView(frame, parent)
{
    InstallAccessibility();
}

void ViewListItem::InstallAccessibility()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(AccessibleRowFactory); });
}

bool ViewListItem::event(QEvent* event)
{
    // A row is polished when it is first shown (showing a widget polishes it), not on the next
    // turn of the event loop: most rows of a long list are never shown, and polishing them all
    // costs more than the list's whole relayout. The request is let through and ignored rather
    // than withdrawn: a withdrawal made while posted events are being delivered leaves a gap in
    // the queue that every later withdrawal walks, so a list of thousands made in one go took
    // quadratic time.
    if (event->type() == QEvent::PolishRequest && !isVisible())
        return true;
    return QVView::event(event);
}

ViewListItem::ViewListItem(const QRectF& frame, const std::shared_ptr<ViewListItemProtocol>& controller)
    : ViewListItem(frame)
{
    mController = controller;
}

ViewListItem::~ViewListItem()
{
    if (mViewList)
        mViewList->RowDestroyed(this);
}

ViewList* ViewListItem::viewList() const
{
    return mViewList.data();
}

void ViewListItem::setViewList(ViewList* list)
{
    mViewList = list;
}

void ViewListItem::setSelected(bool selected)
{
    if (mSelected == selected)
        return;
    mSelected = selected;
    update();
    if (const auto controller = mController.lock())
        controller->viewListItemDidChangeSelection();
}

void ViewListItem::setDragHighlight(bool highlight)
{
    if (mDragHighlight == highlight)
        return;
    mDragHighlight = highlight;
    update();
}

void ViewListItem::setController(const std::shared_ptr<ViewListItemProtocol>& controller)
{
    mController = controller;
    if (mViewList)
        mViewList->mControllersStale = true;
}

void ViewListItem::setRowHidden(bool hidden)
{
    if (mRowHidden == hidden)
        return;
    mRowHidden = hidden;
    if (hidden)
        hide();
    else if (mViewList)
        mViewList->UpdateRealisedRow(this);
    else
        show();
}

void ViewListItem::removeFromSuperview()
{
    if (ViewList* list = mViewList)
    {
        list->removeSelectedView(this);
        list->RowLeaving(this);
    }
    mViewList = nullptr;
    QVView::removeFromSuperview();
}

void ViewListItem::removeFromSuperviews(const std::vector<ViewListItem*>& rows)
{
    std::vector<QVView*> views;
    views.reserve(rows.size());
    for (ViewListItem* row : rows)
    {
        if (ViewList* list = row->mViewList)
        {
            list->removeSelectedView(row);
            list->RowLeaving(row);
        }
        row->mViewList = nullptr;
        views.push_back(row);
    }
    QVView::removeFromSuperviews(views);
}

std::optional<QString> ViewListItem::typeAheadString() const
{
    const auto controller = mController.lock();
    return controller ? controller->viewListItemTypeAheadString() : std::nullopt;
}

bool ViewListItem::isViewHidden() const
{
    return mViewList ? mRowHidden : isHidden();
}

QVView* ViewListItem::hitTest(const QPointF& point)
{
    QVView* hit = QVView::hitTest(point);
    // Asked by its list, the row need not walk up through the ancestors for each of thousands
    // of rows: the list knows whether it and they show.
    const ViewList* list = mViewList;
    const bool hidden = list && list->mHitTesting && parentWidget() == list
                            ? isViewHidden() || !list->mHitTestingShown
                            : isHiddenOrHasHiddenAncestor();
    if (hidden)
        return hit;
    const auto controller = mController.lock();
    if (!controller)
        return hit;
    return controller->viewListItemHitTest(point, hit).value_or(hit);
}

void ViewListItem::resetCursorRects()
{
    QVView::resetCursorRects();
    if (const auto controller = mController.lock())
        controller->viewListItemResetCursorRects();
}

void ViewListItem::paintEvent(QPaintEvent*)
{
    if (!mSelected && !mDragHighlight)
        return;
    QPainter painter(this);
    const bool active = mViewList && mViewList->viewIsFirstResponder();
    QColor colour = palette().color(active ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    if (mDragHighlight && !mSelected)
        colour.setAlpha(96);
    painter.fillRect(rect(), colour);
}

// ---- Mouse gestures ----

void ViewListItem::toggleSelected()
{
    ViewList* list = mViewList;
    if (!list)
        return;
    if (mSelected)
        list->removeSelectedView(this);
    else
        list->addSelectedView(this);
}

void ViewListItem::startShiftSelection()
{
    ViewList* list = mViewList;
    if (!list)
        return;
    mMouseActionState = 6;
    if (QVWindow* window = qvWindow())
        window->makeFirstResponder(list);
    ViewListItem* anchor = list->selectionAncor();
    if (anchor)
    {
        list->setSelectedViewsBetweenView(anchor, this);
        mSelectionLast = anchor;
    }
    else
    {
        list->setSingleSelectedView(this);
        mSelectionLast = this;
    }
}

void ViewListItem::rightMouseDown(const QVMouseEvent& event)
{
    // The menu asks, as it opens, which rows it is for.
    if (const auto controller = this->controller())
        if (QVMenu* menu = controller->viewListItemContextualMenu())
        {
            menu->popup(QCursor::pos());
            return;
        }
    QVView::rightMouseDown(event);
}

void ViewListItem::mouseDown(const QVMouseEvent& event)
{
    mMouseActionState = 0;
    ViewList* list = mViewList;
    const uint64_t flags = event.modifierFlags() & kFourKeys;
    if (flags & kCocoaControl)
    {
        rightMouseDown(event);
        return;
    }
    if (!list)
        return;
    list->deferDidSetSelection();
    if (Modifiers::CocoaModifiersOnly(flags, kCocoaCommand))
    {
        if (event.clickCount() == 1)
        {
            mMouseActionState = 5;
            if (QVWindow* window = qvWindow())
                window->makeFirstResponder(list);
            toggleSelected();
            if (mSelected)
                list->setSelectionAncor(this);
            mSelectionLast = this;
            mSelectionCameFrom = nullptr;
        }
        return;
    }
    if (Modifiers::CocoaModifiersOnly(flags, kCocoaShift) && list->allowMultipleSelections())
    {
        if (event.clickCount() == 1)
            startShiftSelection();
        else
            mMouseActionState = 7;
        return;
    }
    mMouseDownEvent = event;
    if (mSelected)
    {
        mMouseActionState = 2;
        mDraggedViews = list->selectedViews();
    }
    else
    {
        mMouseActionState = 1;
        mDraggedViews = {this};
    }
}

void ViewListItem::mouseDragged(const QVMouseEvent& event)
{
    ViewList* list = mViewList;
    if (!list)
        return;
    if (mMouseActionState == 1 || mMouseActionState == 2)
    {
        QVAssertText(mMouseDownEvent.has_value(), "ViewListItem mouseDragged: no mouse-down event");
        const QVMouseEvent down = mMouseDownEvent.value_or(event);
        const QPointF moved = event.locationInWindow() - down.locationInWindow();
        if (2 * std::abs(moved.y()) + std::abs(moved.x()) < kDragDistance)
            return;
        if (list->viewListItemMouseDragged(this, mDraggedViews, down))
        {
            mMouseActionState = 4;
            list->releaseDeferDidSetSelection();
            return;
        }
        if (mMouseActionState == 2)
        {
            mMouseActionState = 3;
            if (QVWindow* window = qvWindow())
                window->makeFirstResponder(list);
            list->setSingleSelectedView(this);
            list->releaseDeferDidSetSelection();
            return;
        }
        list->setSingleSelectedView(this);
        startShiftSelection();
        list->releaseDeferDidSetSelection();
        // Continues as a range drag with this same event.
    }
    if (mMouseActionState == 6)
    {
        ViewListItem* under = list->viewUnderMouse(event.locationInWindow());
        if (under && under != mSelectionLast)
        {
            mSelectionLast = under;
            list->setSelectedViewsBetweenView(list->selectionAncor(), under);
        }
    }
    else if (mMouseActionState == 5)
    {
        ViewListItem* under = list->viewUnderMouse(event.locationInWindow());
        if (!under)
        {
            mSelectionLast = nullptr;
            mSelectionCameFrom = nullptr;
        }
        else if (under != mSelectionLast)
        {
            if (under == mSelectionCameFrom && mSelectionLast)
                mSelectionLast->toggleSelected();
            mSelectionCameFrom = mSelectionLast;
            mSelectionLast = under;
            under->toggleSelected();
        }
    }
}

void ViewListItem::mouseUp(const QVMouseEvent& event)
{
    ViewList* list = mViewList;
    const auto scheduleFinish = [this, &event]
    {
        QPointer<ViewListItem> row(this);
        Platform::Clock::Current()->After(kMouseUpFinishDelay,
                                          [row, event]
                                          {
                                              if (row)
                                                  row->mouseUpFinish(event);
                                          });
    };
    switch (mMouseActionState)
    {
    case 1:
    case 2:
        if (list)
        {
            list->setSingleSelectedView(this);
            if (QVWindow* window = qvWindow())
                window->makeFirstResponder(list);
            list->repaint();
        }
        scheduleFinish();
        break;
    case 3:
    case 7:
        scheduleFinish();
        break;
    default:
        if (list)
            list->releaseDeferDidSetSelection();
        break;
    }
    mSelectionLast = nullptr;
    mSelectionCameFrom = nullptr;
    mMouseActionState = 0;
    mMouseDownEvent.reset();
    mDraggedViews.clear();
}

void ViewListItem::mouseUpFinish(const QVMouseEvent& event)
{
    if (ViewList* list = mViewList)
        list->releaseDeferDidSetSelection();
    const auto controller = mController.lock();
    if (!controller)
        return;
    if (event.clickCount() == 2)
        controller->viewListItemDidDoubleClick();
    else if (event.clickCount() == 1 && (event.modifierFlags() & kCocoaOption))
        controller->viewListItemDidOptionClick();
}

// ---- Accessibility ----

bool ViewListItem::accessibilityPerformPress()
{
    if (ViewList* list = mViewList)
        list->setSingleSelectedView(this);
    return true;
}

bool ViewListItem::isAccessibilitySelected() const
{
    const auto controller = mController.lock();
    const std::optional<bool> answer =
        controller ? controller->viewListItemIsAccessibilitySelected() : std::nullopt;
    return answer.value_or(mSelected);
}

std::optional<QString> ViewListItem::accessibilityLabel() const
{
    const auto controller = mController.lock();
    if (!controller)
        return std::nullopt;
    if (auto text = controller->viewListItemAccessibilityString())
        return text;
    return controller->viewListItemTypeAheadString();
}

std::optional<QString> ViewListItem::accessibilityRoleDescription() const
{
    const auto controller = mController.lock();
    return controller ? controller->viewListItemAccessibilityRoleDescription() : std::nullopt;
}
