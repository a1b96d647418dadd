#include "Views/ViewList.h"

#include <algorithm>
#include <unordered_map>

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Views/ViewListItem.h"
#include "Views/ViewListProtocol.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr char16_t kUpArrow = 0xF700;
constexpr char16_t kDownArrow = 0xF701;
constexpr char16_t kLeftArrow = 0xF702;
constexpr char16_t kRightArrow = 0xF703;
constexpr char16_t kForwardDelete = 0xF728;
constexpr char16_t kHome = 0xF729;
constexpr char16_t kEnd = 0xF72B;
constexpr char16_t kBackspace = 8;
constexpr char16_t kDelete = 127;
// Rows this far beyond the shown part (in screens) keep their widgets, so a small scroll does
// not show and hide widgets.
constexpr double kRealisationMargin = 1.0;

QString RowDescription(const ViewListItem* row)
{
    return QStringLiteral("<%1 %2>")
        .arg(QString::fromLatin1(row->metaObject()->className()))
        .arg(quintptr(row), 0, 16);
}
} // namespace

ViewList::ViewList(const QRectF& frame, QWidget* parent) : QVView(frame, parent)
{
    ViewListItem::InstallAccessibility();
    setFocusPolicy(Qt::StrongFocus);
}

ViewList::~ViewList()
{
    setNeedWindowDidChangeKeyNotifications(false);
    for (ViewListItem* row : mRows)
    {
        row->mViewList = nullptr;
        row->mListPosition = 0;
    }
    mRows.clear();
    // The private rows are the list's even while out of it; those never shown have no parent.
    for (ViewListItem* row : {mDragDestinationView.data(), mEmptyViewListDragTargetView.data()})
        if (row && !row->parentWidget())
            delete row;
}

// ---- Private rows ----

void ViewList::setDragDestinationView(ViewListItem* row)
{
    QVAssertText(!row || row->controller(), "setDragDestinationView: row without a controller");
    if (mDragDestinationView && mDragDestinationView != row)
        delete mDragDestinationView.data();
    mDragDestinationView = row;
    mDragDestinationViewController = row ? row->controller() : nullptr;
    mControllersStale = true;
}

void ViewList::setEmptyViewListDragTargetView(ViewListItem* row)
{
    QVAssertText(!row || row->controller(), "setEmptyViewListDragTargetView: row without a controller");
    if (mEmptyViewListDragTargetView && mEmptyViewListDragTargetView != row)
        delete mEmptyViewListDragTargetView.data();
    mEmptyViewListDragTargetView = row;
    mEmptyViewListDragTargetViewController = row ? row->controller() : nullptr;
}

// ---- Order ----

size_t ViewList::PositionOf(const ViewListItem* row) const
{
    if (!row || row->mViewList != this)
        return 0;
    const size_t position = row->mListPosition;
    return position >= 1 && position <= mRows.size() && mRows[position - 1] == row ? position : 0;
}

void ViewList::RenumberRows(size_t from)
{
    for (size_t i = from; i < mRows.size(); ++i)
        mRows[i]->mListPosition = i + 1;
}

bool ViewList::IsShownRow(const ViewListItem* row) const
{
    return !row->isRowHidden() && !IsPrivateRow(row);
}

void ViewList::RowLeaving(ViewListItem* row, bool placeRow)
{
    const size_t position = PositionOf(row);
    if (position == 0)
        return;
    // Out of the list nothing realises the row any more: its widget follows its frame again.
    if (placeRow)
        row->setPlacementDeferred(false);
    mControllersStale = true;
    if (IsShownRow(row) && mShownRowCount > 0)
        --mShownRowCount;
    mRows.erase(mRows.begin() + qsizetype(position - 1));
    row->mListPosition = 0;
    row->mRealised = false;
    RenumberRows(position - 1);
}

void ViewList::RowDestroyed(ViewListItem* row)
{
    // The row is going away: forget it without telling anyone (its controller may be gone).
    if (mSelectedViews.remove(row))
    {
        if (mDeferDidSetSelection)
            mNeedDeferedSetSelection = true;
    }
    RowLeaving(row, false);
}

QList<ViewListItem*> ViewList::allSubviews() const
{
    QList<ViewListItem*> rows;
    rows.reserve(qsizetype(mRows.size()));
    for (ViewListItem* row : mRows)
        if (!IsPrivateRow(row))
            rows.append(row);
    return rows;
}

QList<ViewListItem*> ViewList::visibleSubviews() const
{
    QList<ViewListItem*> rows;
    for (ViewListItem* row : mRows)
        if (IsShownRow(row))
            rows.append(row);
    return rows;
}

namespace qvr
{
ViewListControllers qvr_arrayByMapingViewsToControllers(const QList<ViewListItem*>& rows)
{
    ViewListControllers controllers;
    controllers.reserve(size_t(rows.size()));
    for (ViewListItem* row : rows)
        controllers.push_back(row->controller());
    return controllers;
}

QList<ViewListItem*> qvr_arrayByMapingControllersToViews(const ViewListControllers& controllers)
{
    QList<ViewListItem*> rows;
    for (const auto& controller : controllers)
        rows.append(controller ? controller->view() : nullptr);
    return rows;
}
} // namespace qvr

ViewListControllers ViewList::subviewControllers() const
{
    return qvr::qvr_arrayByMapingViewsToControllers(allSubviews());
}

ViewListControllers ViewList::visibleSubviewControllers() const
{
    return qvr::qvr_arrayByMapingViewsToControllers(visibleSubviews());
}

QList<ViewListItem*> ViewList::selectedViews() const
{
    QList<ViewListItem*> rows(mSelectedViews.begin(), mSelectedViews.end());
    std::stable_sort(rows.begin(), rows.end(),
                     [this](ViewListItem* a, ViewListItem* b) { return PositionOf(a) < PositionOf(b); });
    return rows;
}

ViewListControllers ViewList::selectedViewControllers() const
{
    return qvr::qvr_arrayByMapingViewsToControllers(selectedViews());
}

ViewListItem* ViewList::singleSelectedView() const
{
    return mSelectedViews.size() == 1 ? *mSelectedViews.begin() : nullptr;
}

ViewListItem* ViewList::firstSelectedView() const
{
    ViewListItem* first = nullptr;
    for (ViewListItem* row : mSelectedViews)
        if (!first || PositionOf(row) < PositionOf(first))
            first = row;
    return first;
}

ViewListItem* ViewList::lastSelectedView() const
{
    return lastView(QList<ViewListItem*>(mSelectedViews.begin(), mSelectedViews.end()));
}

ViewListItem* ViewList::lastView(const QList<ViewListItem*>& rows) const
{
    ViewListItem* last = nullptr;
    for (ViewListItem* row : rows)
        if (!last || PositionOf(row) > PositionOf(last))
            last = row;
    return last;
}

ViewListItem* ViewList::viewAtIndex(size_t index, bool allowingHidden) const
{
    size_t seen = 0;
    for (ViewListItem* row : mRows)
    {
        if (IsPrivateRow(row) || (!allowingHidden && row->isRowHidden()))
            continue;
        if (seen++ == index)
            return row;
    }
    return nullptr;
}

ViewListItem* ViewList::lastViewAllowingHidden(bool allowingHidden) const
{
    for (auto it = mRows.rbegin(); it != mRows.rend(); ++it)
        if (!IsPrivateRow(*it) && (allowingHidden || !(*it)->isRowHidden()))
            return *it;
    return nullptr;
}

ViewListItem* ViewList::viewAfterView(ViewListItem* row, bool allowingHidden) const
{
    const size_t position = PositionOf(row);
    QVAssertText(position != 0, "viewAfterView: the row is not in the list");
    if (position == 0)
        return nullptr;
    for (size_t i = position; i < mRows.size(); ++i)
        if (!IsPrivateRow(mRows[i]) && (allowingHidden || !mRows[i]->isRowHidden()))
            return mRows[i];
    return nullptr;
}

ViewListItem* ViewList::viewBeforeView(ViewListItem* row, bool allowingHidden) const
{
    const size_t position = PositionOf(row);
    QVAssertText(position != 0, "viewBeforeView: the row is not in the list");
    if (position == 0)
        return nullptr;
    for (size_t i = position - 1; i-- > 0;)
        if (!IsPrivateRow(mRows[i]) && (allowingHidden || !mRows[i]->isRowHidden()))
            return mRows[i];
    return nullptr;
}

ViewListItem* ViewList::viewUnderMouse(const QPointF& pointInWindow) const
{
    const QPointF point = convertPointFromWindow(pointInWindow);
    for (ViewListItem* row : mRows)
        if (IsShownRow(row) && row->frame().contains(point))
            return row;
    return nullptr;
}

// ---- Selection ----

bool ViewList::WindowIsVisible() const
{
    const QWidget* top = window();
    return top && top->isVisible();
}

void ViewList::setSelectedViews(const QList<ViewListItem*>& rows)
{
    QSet<ViewListItem*> newSelection;
    QList<ViewListItem*> ordered;
    for (ViewListItem* row : rows)
    {
        if (!row || IsPrivateRow(row) || newSelection.contains(row))
            continue;
        // A row of another list (or of none) is reported and left out: the selection only holds
        // rows whose going away this list hears of.
        QVAssertText(PositionOf(row) != 0, "setSelectedViews: the row is not in the list");
        if (PositionOf(row) == 0)
            continue;
        newSelection.insert(row);
        ordered.append(row);
    }
    if (!mAllowMultipleSelections && newSelection.size() > 1)
    {
        QVAssertText(false, "setSelectedViews: more than one row for a single-selection list");
        return;
    }
    bool changed = false;
    for (ViewListItem* row : std::as_const(mSelectedViews))
        if (!newSelection.contains(row))
        {
            row->setSelected(false);
            changed = true;
        }
    ViewListItem* firstNew = nullptr;
    for (ViewListItem* row : std::as_const(ordered))
    {
        if (!mDontCheckVisibleSelection && WindowIsVisible() && row->isRowHidden())
        {
            QVAssertText(false, "setSelectedViews: selecting a hidden row");
            XErrorHandler::PrivateLogMessage(true,
                                             QVFormat("Selecting hidden view %@ %@", RowDescription(row),
                                                      row->typeAheadString().value_or(QString())));
        }
        if (!mSelectedViews.contains(row))
        {
            row->setSelected(true);
            changed = true;
            if (!firstNew)
                firstNew = row;
        }
    }
    mSelectedViews = std::move(newSelection);
    if (firstNew && !mDontShowSelection)
        showViewListItem(firstNew);
    if (changed)
    {
        if (mDeferDidSetSelection)
            mNeedDeferedSetSelection = true;
        else
        {
            mNeedDeferedSetSelection = false;
            SendDidSetSelection();
        }
    }
    if (!mDontCheckVisibleSelection)
        CheckVisibleSelection("Selecting[2] hidden view %@ %@");
}

void ViewList::CheckVisibleSelection(const char* format)
{
    if (!WindowIsVisible())
        return;
    for (ViewListItem* row : std::as_const(mSelectedViews))
    {
        const bool inList = PositionOf(row) != 0;
        QVAssertText(inList, "visible selection: a selected row is not in the list");
        if (inList && row->isRowHidden())
        {
            QVAssertText(false, "visible selection: a selected row is hidden");
            XErrorHandler::PrivateLogMessage(
                true, QVFormat(format, RowDescription(row), row->typeAheadString().value_or(QString())));
        }
    }
}

void ViewList::setSingleSelectedView(ViewListItem* row)
{
    setSelectedViews(row ? QList<ViewListItem*>{row} : QList<ViewListItem*>());
    mSelectionAncor = row;
}

bool ViewList::SelectAllowed(ViewListItem* row) const
{
    return row && PositionOf(row) != 0;
}

void ViewList::addSelectedView(ViewListItem* row)
{
    QVAssertText(SelectAllowed(row), "addSelectedView: the row is not in this list");
    if (!SelectAllowed(row) || row == mEmptyViewListDragTargetView || mSelectedViews.contains(row))
        return;
    if (!mAllowMultipleSelections)
    {
        setSelectedViews({row});
        return;
    }
    QList<ViewListItem*> rows = selectedViews();
    rows.append(row);
    setSelectedViews(rows);
}

void ViewList::removeSelectedView(ViewListItem* row)
{
    QVAssertText(SelectAllowed(row), "removeSelectedView: the row is not in this list");
    if (!row || !mSelectedViews.contains(row))
        return;
    QList<ViewListItem*> rows = selectedViews();
    rows.removeAll(row);
    setSelectedViews(rows);
}

void ViewList::setSelectedViewsBetweenView(ViewListItem* first, ViewListItem* second)
{
    const double a = first ? first->frame().y() : 0;
    const double b = second ? second->frame().y() : 0;
    const double low = std::min(a, b) - 0.1;
    const double high = std::max(a, b) + 0.1;
    QList<ViewListItem*> rows;
    for (ViewListItem* row : mRows)
        if (IsShownRow(row) && row->frame().y() >= low && row->frame().y() <= high)
            rows.append(row);
    setSelectedViews(rows);
    mSelectionAncor = first;
}

void ViewList::releaseDeferDidSetSelection()
{
    mDeferDidSetSelection = false;
    if (std::exchange(mNeedDidChangeFirstResponder, false))
        SendDidChangeFirstResponder();
    if (std::exchange(mNeedDidChangeKey, false))
        SendWindowDidChangeKey();
    if (std::exchange(mNeedDeferedSetSelection, false))
        SendDidSetSelection();
}

void ViewList::SendDidSetSelection()
{
    if (const auto delegate = mDelegate.lock())
        delegate->viewListDidSetSelection(this);
}

void ViewList::SendDidChangeFirstResponder()
{
    if (mDeferDidSetSelection)
    {
        mNeedDidChangeFirstResponder = true;
        return;
    }
    if (const auto delegate = mDelegate.lock())
        delegate->viewListDidChangeFirstResponder(this);
    for (ViewListItem* row : visibleSubviews())
        row->viewListDidChangeFirstResponder();
}

void ViewList::SendWindowDidChangeKey()
{
    if (mDeferDidSetSelection)
    {
        mNeedDidChangeKey = true;
        return;
    }
    if (const auto delegate = mDelegate.lock())
        delegate->viewListWindowDidChangeKey(this);
    for (ViewListItem* row : visibleSubviews())
        row->viewListWindowDidChangeKey();
}

ViewListItem* ViewList::selectionAncor()
{
    validateSelectionAncor();
    return mSelectionAncor;
}

void ViewList::validateSelectionAncor()
{
    ViewListItem* anchor = mSelectionAncor;
    if (anchor && (PositionOf(anchor) == 0 || IsPrivateRow(anchor) || anchor->isRowHidden()))
        anchor = nullptr;
    if (!anchor || !mSelectedViews.contains(anchor))
    {
        // The last selected shown row serves every caller: the walks start from a selected row.
        anchor = nullptr;
        for (auto it = mRows.rbegin(); it != mRows.rend() && !anchor; ++it)
            if (mSelectedViews.contains(*it) && IsShownRow(*it))
                anchor = *it;
    }
    mSelectionAncor = anchor;
    CheckAnchorInvariants();
}

void ViewList::CheckAnchorInvariants()
{
    ViewListItem* anchor = mSelectionAncor;
    QVAssertText(!anchor || (mSelectedViews.contains(anchor) && IsShownRow(anchor)),
                 "selection anchor: not a selected shown row");
    bool anyShownSelected = false;
    for (ViewListItem* row : std::as_const(mSelectedViews))
        anyShownSelected = anyShownSelected || IsShownRow(row);
    QVAssertText(anchor || !anyShownSelected, "selection anchor: none while rows are selected");
}

std::optional<QRectF> ViewList::RealisationRect() const
{
    const QVScrollView* scroll = enclosingScrollView();
    if (!scroll)
        return std::nullopt;
    QRectF shown;
    if (scroll->documentView() == this)
        shown = scroll->documentVisibleRect();
    else
    {
        // Straight in the document, the list's visible part is the scroll area's viewport in the
        // list's own coordinates. Deeper lists (in rows of other lists) realise every row: they
        // are not told when the rows holding them move.
        const QVView* document = scroll->documentView();
        auto* area = scroll->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        if (!document || parentWidget() != document || !area || !area->viewport())
            return std::nullopt;
        if (mObservedScrollBar != area->verticalScrollBar())
        {
            auto* self = const_cast<ViewList*>(this);
            self->mObservedScrollBar = area->verticalScrollBar();
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, self, [self] { self->UpdateRealisation(); });
        }
        const QWidget* viewport = area->viewport();
        shown = QRectF(QRect(mapFrom(window(), viewport->mapTo(window(), QPoint(0, 0))), viewport->size()));
    }
    // Nothing shows of a list not laid out yet (a window being set up): it realises its rows
    // once it is shown or resized, rather than showing every row first.
    if (shown.isEmpty())
        return QRectF();
    const double margin = shown.height() * kRealisationMargin;
    return shown.adjusted(0, -margin, 0, margin);
}

void ViewList::showViewListItem(ViewListItem* row)
{
    QVScrollView* scroll = enclosingScrollView();
    if (!row || !scroll || scroll->documentView() != this)
        return;
    const QRectF shown = scroll->documentVisibleRect();
    const QRectF frame = row->frame();
    if (shown.intersects(frame))
        return;
    const double y = frame.top() < shown.top() ? frame.top() : frame.bottom() - shown.height();
    scroll->scrollToPoint(QPointF(shown.left(), std::max(0.0, y)));
    UpdateRealisation();
}

// ---- Realisation ----

void ViewList::UpdateRealisedRow(ViewListItem* row)
{
    Realise(row, RealisationRect());
}

void ViewList::Realise(ViewListItem* row, const std::optional<QRectF>& area)
{
    const bool want = IsShownRow(row) || (IsPrivateRow(row) && !row->isRowHidden());
    const bool realise = want && (!area || area->intersects(row->frame()));
    if (realise == row->mRealised && realise == !row->isHidden() && realise == !row->placementDeferred())
        return;
    if (realise)
    {
        row->mRealised = true;
        row->ensureContent();
        row->setPlacementDeferred(false);
        row->setVisible(true);
    }
    else
    {
        row->mRealised = false;
        row->setVisible(false);
        row->setPlacementDeferred(true);
    }
}

void ViewList::UpdateRealisation()
{
    // An unanimated relayout realises once, after its batch, whatever the batch moved.
    if (mRealisationHeld)
        return;
    const std::optional<QRectF> area = RealisationRect();
    for (ViewListItem* row : mRows)
        Realise(row, area);
}

QVView* ViewList::hitTest(const QPointF& point)
{
    const bool wasHitTesting = std::exchange(mHitTesting, true);
    const bool wasShown = std::exchange(mHitTestingShown, !isHiddenOrHasHiddenAncestor());
    QVView* hit = QVView::hitTest(point);
    mHitTesting = wasHitTesting;
    mHitTestingShown = wasShown;
    return hit;
}

void ViewList::resizeSubviewsWithOldSize(const QSizeF& oldSize)
{
    // Every row keeps its distance from the list's top and follows only the list's width (the
    // mask the list gives it), so a change of height alone moves nothing when the list holds
    // only rows, and visiting thousands of rows to find that out is most of a relayout's cost.
    if (bounds().width() == oldSize.width())
    {
        size_t rowChildren = mRows.size();
        for (const ViewListItem* row : {mDragDestinationView.data(), mEmptyViewListDragTargetView.data()})
            if (row && row->parent() == this && PositionOf(row) == 0)
                ++rowChildren;
        if (size_t(children().size()) == rowChildren)
            return;
    }
    QVView::resizeSubviewsWithOldSize(oldSize);
}

void ViewList::moveEvent(QMoveEvent* event)
{
    QVView::moveEvent(event);
    UpdateRealisation();
}

void ViewList::resizeEvent(QResizeEvent* event)
{
    QVView::resizeEvent(event);
    UpdateRealisation();
}

void ViewList::showEvent(QShowEvent* event)
{
    QVView::showEvent(event);
    UpdateRealisation();
}

void ViewList::changeEvent(QEvent* event)
{
    QVView::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
    {
        // A scroll view's shown part is a plain widget, not a view: its width is the list's.
        if (QWidget* parent = parentWidget(); parent && !superview())
            parent->installEventFilter(this);
        if (const auto delegate = mDelegate.lock())
            delegate->viewListDidMoveToSuperview(this);
    }
}

bool ViewList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && mForceFullWidth && watched == parentWidget() &&
        frame().width() != parentWidget()->width())
        setFrame(frame());
    return QVView::eventFilter(watched, event);
}

// ---- Queries for owners ----

QList<ViewListItem*> ViewList::viewsForContextualMenuClickOnView(ViewListItem* row) const
{
    QVAssertText(row, "viewsForContextualMenuClickOnView: no row");
    if (!row)
        return {};
    if (row->selected() && mSelectedViews.contains(row))
        return selectedViews();
    return {row};
}

ViewListControllers ViewList::controllersForContextualMenuClickOnView(ViewListItem* row) const
{
    return qvr::qvr_arrayByMapingViewsToControllers(viewsForContextualMenuClickOnView(row));
}

ViewListItem* ViewList::selectViewForDeletingViews(const QList<ViewListItem*>& rows) const
{
    ViewListItem* last = lastView(rows);
    if (!last || PositionOf(last) == 0)
        return nullptr;
    return viewAfterView(last, false);
}

std::shared_ptr<ViewListItemProtocol>
ViewList::selectControllerForDeletingControllers(const ViewListControllers& controllers) const
{
    ViewListItem* row = selectViewForDeletingViews(qvr::qvr_arrayByMapingControllersToViews(controllers));
    return row ? row->controller() : nullptr;
}

// ---- Responder ----

bool ViewList::becomeFirstResponder()
{
    setNeedWindowDidChangeKeyNotifications(true);
    mViewIsFirstResponder = true;
    SendDidChangeFirstResponder();
    if (mSelectedViews.isEmpty())
        if (ViewListItem* first = viewAtIndex(0, false))
            setSingleSelectedView(first);
    return true;
}

bool ViewList::resignFirstResponder()
{
    setNeedWindowDidChangeKeyNotifications(false);
    mViewIsFirstResponder = false;
    SendDidChangeFirstResponder();
    return true;
}

void ViewList::setNeedWindowDidChangeKeyNotifications(bool need)
{
    if (QVWindow* window = qvWindow())
    {
        disconnect(window, &QVWindow::didBecomeKey, this, nullptr);
        disconnect(window, &QVWindow::didResignKey, this, nullptr);
        if (need)
        {
            connect(window, &QVWindow::didBecomeKey, this, [this] { SendWindowDidChangeKey(); });
            connect(window, &QVWindow::didResignKey, this, [this] { SendWindowDidChangeKey(); });
        }
    }
}

// ---- Keyboard ----

bool ViewList::canTypeAhead() const
{
    const auto delegate = mDelegate.lock();
    const std::optional<bool> answer =
        delegate ? delegate->viewListCanTypeSelect(const_cast<ViewList*>(this)) : std::nullopt;
    return answer.value_or(true);
}

void ViewList::keyDown(const QVKeyEvent& event)
{
    const auto delegate = mDelegate.lock();
    if (delegate && delegate->viewListDidKeyDown(this, event).value_or(false))
        return;
    if (ViewListItem* single = singleSelectedView())
        if (const auto controller = single->controller())
            if (controller->viewListItemDidKeyDown(event).value_or(false))
                return;

    const char16_t character = qvr::qvr_characterIgnoringModifiers(event);
    const uint64_t flags = event.modifierFlags();
    const bool arrow = character == kUpArrow || character == kDownArrow || character == kLeftArrow ||
                       character == kRightArrow;
    const bool up = character == kUpArrow || character == kLeftArrow;
    const bool alot = flags & (kCocoaCommand | kCocoaOption);
    const bool control = flags & kCocoaControl;
    const bool shift = flags & kCocoaShift;

    bool used = false;
    bool tryTypeAhead = false;
    if (arrow && !control)
    {
        used = moveSelectionUp(up, alot, shift);
    }
    else if (arrow)
    {
        if (!shift && canCutSelection())
            used = moveSelectionContentsUp(up, alot);
        else
            tryTypeAhead = true;
    }
    else if (character == kBackspace || character == kDelete || character == kForwardDelete)
    {
        if (canDeleteSelection())
        {
            const bool needsCommand =
                delegate && delegate->viewListDeleteKeyRequiresCommandKey(this).value_or(false);
            if (!needsCommand || (flags & kCocoaCommand))
            {
                delete_(nullptr);
                used = true;
            }
        }
        else
        {
            tryTypeAhead = true;
        }
    }
    else if (character == kHome)
    {
        qvr::qvr_scrollToTop(this);
        UpdateRealisation();
        used = true;
    }
    else if (character == kEnd)
    {
        qvr::qvr_scrollToBottom(this);
        UpdateRealisation();
        used = true;
    }
    else
    {
        tryTypeAhead = true;
    }

    if (tryTypeAhead && canTypeAhead() && !mTypeAhead.checkClearModifiers(flags) &&
        mTypeAhead.addCharacterIgnoringModifiers(character))
    {
        const QList<ViewListItem*> shown = visibleSubviews();
        const auto index = mTypeAhead.bestMatchIndex(size_t(shown.size()), [&](size_t i)
                                                     { return shown[qsizetype(i)]->typeAheadString(); });
        if (index)
        {
            setSingleSelectedView(shown[qsizetype(*index)]);
            used = true;
        }
    }
    if (used)
        return;
    if (delegate && delegate->viewListDidIgnoredKeyDown(this, event).value_or(false))
        return;
    QVView::keyDown(event);
}

void ViewList::SelectSingleAndAnchor(ViewListItem* row)
{
    setSingleSelectedView(row);
}

bool ViewList::moveSelectionUp(bool up, bool alot, bool extending)
{
    ViewListItem* first = viewAtIndex(0, false);
    ViewListItem* last = lastViewAllowingHidden(false);
    if (!first)
    {
        mSelectionAncor = nullptr;
        return false;
    }
    validateSelectionAncor();
    if (!mAllowMultipleSelections)
        extending = false;
    ViewListItem* anchor = mSelectionAncor;
    const auto step = [&](ViewListItem* row, bool upwards)
    { return upwards ? viewBeforeView(row, false) : viewAfterView(row, false); };

    if (!extending && !alot)
    {
        ViewListItem* target = nullptr;
        if (mSelectedViews.isEmpty() || !anchor)
            target = up ? last : first;
        else
        {
            ViewListItem* row = anchor;
            while (row && row->selected())
                row = step(row, up);
            target = row ? row : (up ? first : last);
        }
        SelectSingleAndAnchor(target);
    }
    else if (!extending)
    {
        SelectSingleAndAnchor(up ? first : last);
    }
    else if (!alot)
    {
        if (mSelectedViews.isEmpty() || !anchor)
        {
            SelectSingleAndAnchor(up ? last : first);
        }
        else
        {
            // The side of the anchor the selection reaches to shrinks first; otherwise it grows.
            ViewListItem* behind = step(anchor, !up);
            if (behind && behind->selected())
            {
                ViewListItem* far = behind;
                while (ViewListItem* next = step(far, !up))
                {
                    if (!next->selected())
                        break;
                    far = next;
                }
                removeSelectedView(far);
            }
            else
            {
                ViewListItem* row = anchor;
                while (row && row->selected())
                    row = step(row, up);
                if (row)
                    addSelectedView(row);
            }
        }
    }
    else
    {
        if (mSelectedViews.isEmpty() || !anchor)
        {
            mSelectionAncor = up ? last : first;
            setSelectedViews(visibleSubviews());
        }
        else
        {
            QList<ViewListItem*> rows = selectedViews();
            bool added = false;
            for (ViewListItem* row = anchor; row; row = step(row, up))
                if (!row->selected())
                {
                    rows.append(row);
                    added = true;
                }
            if (added)
                setSelectedViews(rows);
        }
    }
    return true;
}

bool ViewList::moveSelectionContentsUp(bool up, bool alot)
{
    const auto delegate = mDelegate.lock();
    if (!delegate || !delegate->respondsToViewListMoveSelection())
        return false;
    ViewListItem* first = viewAtIndex(0, false);
    ViewListItem* last = lastViewAllowingHidden(false);
    if (!first)
    {
        mSelectionAncor = nullptr;
        return false;
    }
    if (mSelectedViews.isEmpty())
        return false;
    if (up)
    {
        if (!alot)
        {
            ViewListItem* firstSelected = firstSelectedView();
            if (ViewListItem* above = viewBeforeView(firstSelected, false))
            {
                delegate->viewListMoveSelection(this, above);
                return true;
            }
        }
        else if (!first->selected())
        {
            delegate->viewListMoveSelection(this, first);
            return true;
        }
        return false;
    }
    if (!alot)
    {
        if (ViewListItem* below = viewAfterView(lastSelectedView(), false))
        {
            delegate->viewListMoveSelection(this, viewAfterView(below, false));
            return true;
        }
    }
    else if (!last->selected())
    {
        delegate->viewListMoveSelection(this, nullptr);
        return true;
    }
    return false;
}

bool ViewList::moveSelectionUp()
{
    moveSelectionUp(true, false, false);
    return !allSubviews().isEmpty();
}

bool ViewList::moveSelectionDown()
{
    moveSelectionUp(false, false, false);
    return !allSubviews().isEmpty();
}

bool ViewList::moveSelectionTo(size_t position)
{
    if (ViewListItem* row = viewAtIndex(position, false))
        setSingleSelectedView(row);
    return !allSubviews().isEmpty();
}

bool ViewList::moveSelectionToLast()
{
    ViewListItem* last = lastViewAllowingHidden(false);
    if (last)
        setSingleSelectedView(last);
    return last != nullptr;
}

// ---- Edit commands ----

bool ViewList::canDeleteSelection() const
{
    const auto delegate = mDelegate.lock();
    return !mSelectedViews.isEmpty() && delegate && delegate->respondsToViewListDeleteSelection() &&
           delegate->viewListCanDeleteSelection(const_cast<ViewList*>(this)).value_or(false);
}

bool ViewList::canCopySelection() const
{
    const auto delegate = mDelegate.lock();
    return !mSelectedViews.isEmpty() && delegate &&
           delegate->viewListCanCopySelection(const_cast<ViewList*>(this)).value_or(false);
}

bool ViewList::canPasteSelection() const
{
    const auto delegate = mDelegate.lock();
    return delegate && delegate->respondsToViewListPasteSelection() &&
           delegate->viewListCanPasteSelection(const_cast<ViewList*>(this)).value_or(false);
}

bool ViewList::canSelectAll() const
{
    return mSelectedViews.size() < visibleSubviews().size();
}

bool ViewList::canDuplicateSelection() const
{
    const auto delegate = mDelegate.lock();
    return !mSelectedViews.isEmpty() && delegate &&
           delegate->viewListCanDuplicateSelection(const_cast<ViewList*>(this)).value_or(false);
}

void ViewList::delete_(QObject*)
{
    if (canDeleteSelection())
        mDelegate.lock()->viewListDeleteSelection(this);
}

std::optional<Platform::PasteboardContents>
ViewList::controllersAsPasteboardItem(const ViewListControllers& controllers, const QVEvent* event)
{
    const auto delegate = mDelegate.lock();
    if (!delegate)
        return std::nullopt;
    std::optional<Platform::PasteboardContents> item =
        delegate->viewListControllersAsPasteboardItemForEvent(this, controllers, event);
    if (!item)
        item = delegate->viewListControllersAsPasteboardItem(this, controllers);
    if (!item)
        return std::nullopt;
    QVAssertText(delegate->viewListSourceOperationMaskForLocal(this, true).has_value(),
                 "ViewList: the delegate gives pasteboard items but no drag source operations");
    if (item->empty())
        return std::nullopt;
    return item;
}

void ViewList::copy(QObject*)
{
    if (!canCopySelection())
        return;
    const std::optional<Platform::PasteboardContents> item =
        controllersAsPasteboardItem(selectedViewControllers(), nullptr);
    if (!item)
        return;
    if (const QVResult<void> written = Platform::XPasteboard::Current().Write(*item); !written)
        XErrorHandler::PrivateLogMessage(true, QVFormat("ViewList copy failed: %@", written.error()));
}

void ViewList::cut(QObject* sender)
{
    if (!canCutSelection())
        return;
    copy(sender);
    delete_(sender);
}

void ViewList::paste(QObject*)
{
    if (canPasteSelection())
        mDelegate.lock()->viewListPasteSelection(this);
}

void ViewList::selectAll(QObject*)
{
    if (!canSelectAll())
        return;
    QList<ViewListItem*> shown = visibleSubviews();
    QVAssertText(!shown.isEmpty(), "selectAll: the list shows no row");
    if (shown.isEmpty())
        return;
    ViewListItem* last = shown.last();
    if (!last->selected() && mSelectedViews.size() != shown.size() - 1)
        if (const auto controller = last->controller())
            if (controller->viewListItemDoesNotWantSelectAll().value_or(false))
                shown.removeLast();
    setSelectedViews(shown);
}

void ViewList::deselectAll(QObject*)
{
    if (canDeselectAll())
        setSelectedViews({});
}

void ViewList::duplicate(QObject*)
{
    if (canDuplicateSelection())
        mDelegate.lock()->viewListDuplicateSelection(this);
}

bool ViewList::validateMenuItem(QVMenuItem* item)
{
    const QByteArray action = item ? item->action() : QByteArray();
    if (action == "delete:")
        return canDeleteSelection();
    if (action == "cut:")
        return canCutSelection();
    if (action == "copy:")
        return canCopySelection();
    if (action == "paste:")
        return canPasteSelection();
    if (action == "selectAll:")
        return canSelectAll();
    if (action == "deselectAll:")
        return canDeselectAll();
    if (action == "duplicate:")
        return canDuplicateSelection();
    return false;
}

// ---- Drag source ----

namespace
{
// The picture shows this many pictured of rows, the pressed row in slot kPressedSlot.
constexpr int kPictureSlots = 80;
constexpr int kPressedSlot = 40;
constexpr double kPictureOpacity = 0.6;
// Hidden rows sort after every shown row while a drag is over the list.
constexpr int64_t kHiddenDragIndex = 999999;

Qt::DropAction QtActionOf(uint64_t operation)
{
    // Across processes a generic drop travels as a copy (XDND has no generic action).
    if (operation & (kQVDragOperationCopy | kQVDragOperationGeneric))
        return Qt::CopyAction;
    if (operation & kQVDragOperationMove)
        return Qt::MoveAction;
    if (operation & kQVDragOperationLink)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

uint64_t OperationsOf(Qt::DropActions actions)
{
    uint64_t operations = 0;
    if (actions & Qt::CopyAction)
        operations |= kQVDragOperationCopy | kQVDragOperationGeneric;
    if (actions & Qt::MoveAction)
        operations |= kQVDragOperationMove | kQVDragOperationGeneric;
    if (actions & Qt::LinkAction)
        operations |= kQVDragOperationLink;
    return operations;
}
} // namespace

QVDraggingItem ViewList::DraggingItemFor(ViewListItem* pressed, const QList<ViewListItem*>& carried,
                                         Platform::PasteboardContents contents) const
{
    QList<ViewListItem*> rows = carried.contains(pressed) ? carried : QList<ViewListItem*>{pressed};
    std::vector<ViewListItem*> pictured;
    const qsizetype at = rows.indexOf(pressed);
    if (at > kPressedSlot)
        rows.remove(0, at - kPressedSlot);
    else
        pictured.assign(size_t(kPressedSlot - at), nullptr);
    for (ViewListItem* row : std::as_const(rows))
        pictured.push_back(row);
    pictured.resize(kPictureSlots, nullptr);

    double height = 0, heightAbove = 0;
    for (int i = 0; i < kPictureSlots; ++i)
        if (pictured[size_t(i)])
        {
            height += pictured[size_t(i)]->bounds().height();
            if (i < kPressedSlot)
                heightAbove += pictured[size_t(i)]->bounds().height();
        }
    const double width = pressed->bounds().width();
    QImage picture(QSize(int(std::ceil(width)), int(std::ceil(height))), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setOpacity(kPictureOpacity);
        double y = 0;
        for (ViewListItem* row : pictured)
        {
            if (!row)
                continue;
            // Rows out of sight have no shown widget; rendering draws them all the same, once
            // their widget is polished and at their frame's size.
            row->ensurePolished();
            const bool deferred = row->placementDeferred();
            row->setPlacementDeferred(false);
            painter.drawPixmap(QPointF(0, y), row->grab());
            row->setPlacementDeferred(deferred);
            y += row->bounds().height();
        }
    }
    QVDraggingItem item;
    item.contents = std::move(contents);
    item.picture = std::move(picture);
    item.frame = QRectF(0, pressed->frame().y() - heightAbove, width, height);
    return item;
}

bool ViewList::viewListItemMouseDragged(ViewListItem* pressed, const QList<ViewListItem*>& carried,
                                        const QVMouseEvent& mouseDown)
{
    ViewListControllers controllers;
    for (ViewListItem* row : carried)
        if (auto controller = row ? row->controller() : nullptr)
            controllers.push_back(std::move(controller));
    mDragControllers = controllers;
    std::optional<Platform::PasteboardContents> contents =
        controllersAsPasteboardItem(controllers, &mouseDown);
    if (!contents || !pressed)
    {
        mDragControllers.clear();
        return false;
    }
    const QVDraggingItem item = DraggingItemFor(pressed, carried, std::move(*contents));
    mDragInProgress = true;
    const uint64_t operation = QVDragSession::Begin(this, item, mouseDown, sourceOperationMask(true));
    draggingSessionEnded(operation);
    return true;
}

uint64_t ViewList::sourceOperationMask(bool local)
{
    const auto delegate = mDelegate.lock();
    const std::optional<uint64_t> mask =
        delegate ? delegate->viewListSourceOperationMaskForLocal(this, local) : std::nullopt;
    return mask.value_or(kQVDragOperationCopy);
}

bool ViewList::ignoreModifierKeysForDraggingSession()
{
    const auto delegate = mDelegate.lock();
    return delegate ? delegate->viewListIgnoreModifierKeysForDraggingSession(this).value_or(false) : false;
}

void ViewList::draggingSessionEnded(uint64_t operation)
{
    if (const auto delegate = mDelegate.lock())
        delegate->viewListDraggingSessionEndedWithOperation(this, operation);
    mDragControllers.clear();
    mDragInProgress = false;
}

ViewListControllers ViewList::draggedControllers() const
{
    QVAssertText(mDragInProgress, "draggedControllers: no drag out of the list is in progress");
    return mDragControllers;
}

// ---- Drag destination ----

void ViewList::registerForDraggedTypes(const QStringList& types)
{
    mDraggedTypes = types;
    setAcceptDrops(!types.isEmpty());
}

void ViewList::setDestinationIndeciesForDrag()
{
    int64_t k = 0;
    for (ViewListItem* row : allSubviews())
    {
        if (row->isRowHidden())
        {
            row->setDestinationIndex(kHiddenDragIndex);
            row->setDestinationIncludeState(1);
        }
        else
        {
            row->setDestinationIndex(2 * k++ + 1);
            row->setDestinationIncludeState(0);
        }
    }
}

void ViewList::highlightDragDestination(const QVDraggingInfo& info, bool show)
{
    ViewListItem* marker = mDragDestinationView;
    if (marker)
    {
        if (show)
        {
            if (!mHaveSetupForDragDestinationDisplay)
            {
                setDestinationIndeciesForDrag();
                addViewListItem(marker);
                marker->setDestinationIncludeState(0);
                marker->setDestinationIndex(-1);
                mHaveSetupForDragDestinationDisplay = 1;
            }
            if (ViewListItem* under = viewUnderMouse(info.locationInWindow))
            {
                const QPointF point = convertPointFromWindow(info.locationInWindow);
                const bool above = point.y() < under->frame().center().y();
                mCurrentDragIndex2 = under->destinationIndex() + (above ? -1 : 1);
                if (mCurrentDragIndex2 != marker->destinationIndex() || marker->isRowHidden())
                {
                    marker->setDestinationIndex(mCurrentDragIndex2);
                    marker->setDestinationIncludeState(0);
                    swish(false);
                }
            }
        }
        else if (mHaveSetupForDragDestinationDisplay && PositionOf(marker) != 0 && !marker->isRowHidden())
        {
            marker->setDestinationIncludeState(1);
            swish(false);
        }
    }
    else if (show)
    {
        if (!mHaveSetupForDragDestinationDisplay)
        {
            setDestinationIndeciesForDrag();
            mHaveSetupForDragDestinationDisplay = 1;
        }
        ViewListItem* under = viewUnderMouse(info.locationInWindow);
        if (under != mDragDestinationHighlightedView)
        {
            if (mDragDestinationHighlightedView)
                mDragDestinationHighlightedView->setDragHighlight(false);
            mDragDestinationHighlightedView = under;
            if (under)
                under->setDragHighlight(true);
            mCurrentDragIndex2 = under ? under->destinationIndex() - 1 : 0;
        }
    }
    else
    {
        if (mDragDestinationHighlightedView)
            mDragDestinationHighlightedView->setDragHighlight(false);
        mDragDestinationHighlightedView = nullptr;
    }
    if (ViewListItem* placeholder = mEmptyViewListDragTargetView; placeholder && PositionOf(placeholder) != 0)
    {
        QVAssertText(!placeholder->isRowHidden() && visibleSubviews().isEmpty(),
                     "highlightDragDestination: the placeholder is not the only shown row");
        placeholder->setDragHighlight(show);
    }
}

void ViewList::removeDragHilighting()
{
    if (ViewListItem* marker = mDragDestinationView; marker && PositionOf(marker) != 0)
    {
        RowLeaving(marker);
        marker->mViewList = nullptr;
        marker->mRowHidden = true;
        marker->hide();
    }
    if (mDragDestinationHighlightedView)
        mDragDestinationHighlightedView->setDragHighlight(false);
    mDragDestinationHighlightedView = nullptr;
    if (mEmptyViewListDragTargetView)
        mEmptyViewListDragTargetView->setDragHighlight(false);
}

uint64_t ViewList::draggingEntered(const QVDraggingInfo& info)
{
    mHaveSetupForDragDestinationDisplay = 0;
    mCurrentDragIndex2 = 0;
    mCurrentDragOperation = kQVDragOperationNone;
    mDragDestinationHighlightedView = nullptr;
    const auto delegate = mDelegate.lock();
    mCurrentDragOperation = delegate ? delegate->viewListDraggingEntered(this, info).value_or(0) : 0;
    highlightDragDestination(info, mCurrentDragOperation != kQVDragOperationNone);
    return mCurrentDragOperation;
}

uint64_t ViewList::draggingUpdated(const QVDraggingInfo& info)
{
    const auto delegate = mDelegate.lock();
    if (const std::optional<uint64_t> answer =
            delegate ? delegate->viewListDraggingUpdated(this, info) : std::nullopt)
        mCurrentDragOperation = *answer;
    highlightDragDestination(info, mCurrentDragOperation != kQVDragOperationNone);
    return mCurrentDragOperation;
}

void ViewList::draggingExited(const QVDraggingInfo& info)
{
    removeDragHilighting();
    if (const auto delegate = mDelegate.lock())
        delegate->viewListDraggingExited(this, info);
    if (mDragDestinationView)
        swish(false);
}

bool ViewList::performDragOperation(const QVDraggingInfo& info)
{
    removeDragHilighting();
    const auto delegate = mDelegate.lock();
    const bool accepted =
        delegate && delegate->viewListPerformDragOperation(this, info, mCurrentDragIndex2 / 2);
    if (!accepted)
    {
        setDestinationIndeciesForDrag();
        swish(false);
    }
    return accepted;
}

namespace
{
QVDraggingInfo InfoFor(ViewList* list, const QDropEvent& event)
{
    QVDraggingInfo info;
    info.data = event.mimeData();
    info.locationInWindow = list->convertPointToWindow(list->pointFromQt(event.position()));
    info.sourceOperationMask = OperationsOf(event.possibleActions());
    info.source = event.source();
    return info;
}

bool CarriesTypes(const QMimeData* data, const QStringList& types)
{
    if (!data)
        return false;
    for (const QString& type : types)
        if (data->hasFormat(type))
            return true;
    return false;
}

void Answer(QDropEvent* event, uint64_t operation)
{
    const Qt::DropAction action = QtActionOf(operation & OperationsOf(event->possibleActions()));
    if (action == Qt::IgnoreAction)
    {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}
} // namespace

void ViewList::dragEnterEvent(QDragEnterEvent* event)
{
    if (!CarriesTypes(event->mimeData(), mDraggedTypes))
    {
        event->ignore();
        return;
    }
    const uint64_t operation = draggingEntered(InfoFor(this, *event));
    Answer(event, operation);
    // Entered even when refused now: a later move may be accepted.
    event->accept();
    if (operation == kQVDragOperationNone)
        event->setDropAction(Qt::IgnoreAction);
}

void ViewList::dragMoveEvent(QDragMoveEvent* event)
{
    Answer(event, draggingUpdated(InfoFor(this, *event)));
}

void ViewList::dragLeaveEvent(QDragLeaveEvent* event)
{
    QVDraggingInfo info;
    info.locationInWindow = QPointF(-1, -1);
    draggingExited(info);
    event->accept();
}

void ViewList::dropEvent(QDropEvent* event)
{
    const QVDraggingInfo info = InfoFor(this, *event);
    if (performDragOperation(info))
        Answer(event, mCurrentDragOperation);
    else
        event->ignore();
}

// ---- Adding rows and relayout ----

void ViewList::addViewListItem(ViewListItem* row)
{
    if (!row)
        return;
    if (ViewList* old = row->viewList(); old && old != this)
        old->RowLeaving(row);
    row->mViewList = nullptr;
    row->setSelected(false);
    row->mViewList = this;
    if (PositionOf(row) == 0)
    {
        mRows.push_back(row);
        row->mListPosition = mRows.size();
    }
    const bool anyShown = mShownRowCount > 0;
    if (row->parentWidget() != this)
        addSubview(row);
    const auto controller = row->controller();
    QVAssertText(controller, "addViewListItem: row without a controller");
    if (controller)
        mViewListItemControllers.insert(controller);
    row->mRowHidden = true;
    row->hide();
    row->mRealised = false;
    // Placed when realised: until then its frame is data only.
    row->setPlacementDeferred(true);
    const double height = row->frame().height();
    row->setFrame(QRectF(0, 0, bounds().width(), height));
    row->setAutoresizingMask(WidthSizable | MaxYMargin);
    if (QVScrollView* scroll = enclosingScrollView(); scroll && scroll->documentView() == this && height > 0)
        scroll->setLineScroll(anyShown ? std::min(scroll->lineScroll(), height) : height);
}

void ViewList::reserveRows(size_t count)
{
    mRows.reserve(mRows.size() + count);
    mViewListItemControllers.reserve(mViewListItemControllers.size() + count);
}

void ViewList::swish(bool animate, ViewListItem* selectView)
{
    swish(animate, selectView ? std::optional<QList<ViewListItem*>>(QList<ViewListItem*>{selectView})
                              : std::optional<QList<ViewListItem*>>());
}

void ViewList::swish(bool animate, const std::optional<QList<ViewListItem*>>& selectViews)
{
    deferDidSetSelection();
    std::vector<ViewListItem*> order = mRows;
    if (ViewListItem* placeholder = mEmptyViewListDragTargetView)
    {
        QVAssertText(placeholder->controller(), "swish: placeholder row without a controller");
        const bool anyToShow = std::any_of(
            mRows.begin(), mRows.end(),
            [&](ViewListItem* row) { return row != placeholder && row->destinationIncludeState() == 0; });
        if (anyToShow)
        {
            order.erase(std::remove(order.begin(), order.end(), placeholder), order.end());
            if (PositionOf(placeholder) != 0)
            {
                RowLeaving(placeholder);
                placeholder->mViewList = nullptr;
                placeholder->mRowHidden = true;
                // Out of the rows at once, unanimated; the list keeps owning the widget.
                placeholder->hide();
                placeholder->mRealised = false;
            }
        }
        else if (PositionOf(placeholder) != 0)
        {
            QVAssertText(std::find(order.begin(), order.end(), placeholder) != order.end(),
                         "swish: placeholder missing from the new order");
        }
        else
        {
            addViewListItem(placeholder);
            placeholder->setDestinationIncludeState(0);
            placeholder->setDestinationIndex(-1);
            order.push_back(placeholder);
        }
    }
    // Rows being removed first; otherwise by destination index. std::stable_sort keeps ties in
    // their current order, one of the orders the comparison allows. The keys are read once per
    // row: comparing rows themselves would visit each of thousands of rows a dozen times.
    struct Keyed
    {
        bool kept;
        int64_t index;
        ViewListItem* row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(order.size());
    for (ViewListItem* row : order)
    {
        const bool kept = row->destinationIncludeState() != 2;
        keyed.push_back({kept, kept ? row->destinationIndex() : 0, row});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b)
                     { return a.kept != b.kept ? b.kept : a.index < b.index; });
    for (size_t i = 0; i < keyed.size(); ++i)
        order[i] = keyed[i].row;
    mRows = std::move(order);
    RenumberRows();

    // Adding a row adds its controller, so the set is the rows' controllers already unless a row
    // left or changed its controller since the last rebuild. Rows hold their controllers weakly and
    // the set may be their only owner, so the new set is read while the old one keeps them alive.
    if (std::exchange(mControllersStale, false))
    {
        std::unordered_set<std::shared_ptr<ViewListItemProtocol>> controllers;
        controllers.reserve(mRows.size() + 1);
        for (ViewListItem* row : mRows)
            if (const auto controller = row->controller())
                controllers.insert(controller);
        if (mDragDestinationViewController)
            controllers.insert(mDragDestinationViewController);
        mViewListItemControllers.swap(controllers);
    }

    if (selectViews)
    {
        mDontShowSelection = true;
        mDontCheckVisibleSelection = true;
        for (ViewListItem* row : *selectViews)
            if (row && !row->selected() && row->destinationIncludeState() == 0)
                addSelectedView(row);
        mDontShowSelection = false;
        mDontCheckVisibleSelection = false;
    }

    const double width = bounds().width();
    double y = 0;
    uint64_t position = 0;
    RyViewAnimation::Animations batch;
    std::vector<ViewListItem*> fadingIn;
    const std::optional<QRectF> area = RealisationRect();
    const auto inView = [&](const QRectF& frame) { return !area || area->intersects(frame); };
    for (ViewListItem* row : mRows)
    {
        if (row->destinationIncludeState() != 0)
        {
            if (!row->isRowHidden())
            {
                row->mRowHidden = true;
                if (!row->isHidden())
                {
                    RyViewAnimation::Entry entry;
                    entry.target = row;
                    entry.effect = RyViewAnimation::Effect::FadeOut;
                    batch.push_back(entry);
                }
                row->mRealised = false;
            }
            continue;
        }
        row->setViewIndex(++position);
        if (const auto controller = row->controller())
            controller->viewListItemDidSetViewIndex(position);
        const QRectF target(0, y, width, row->frame().height());
        if (row->isRowHidden())
        {
            row->setFrame(target);
            row->mRowHidden = false;
            if (inView(target))
            {
                row->setPlacementDeferred(false);
                // Qt visits every sibling stacked above a widget it shows or paints; on top, a
                // row fading in has only the other shown rows above it, not thousands of hidden
                // ones. (Rows do not overlap, so their stacking order shows nowhere.)
                row->raise();
                // Realised here, so the realisation pass after the batch passes it over: its
                // content must come now, before its picture is taken for the fade.
                row->ensureContent();
                RyViewAnimation::Entry entry;
                entry.target = row;
                entry.effect = RyViewAnimation::Effect::FadeIn;
                batch.push_back(entry);
                row->mRealised = true;
            }
        }
        else if (row->frame() != target)
        {
            if (!row->isHidden() || inView(target))
                RyViewAnimation::addAnimationsForSlidingFrameTo(target, row, batch);
            else
                row->setFrame(target);
        }
        y = std::trunc(y + row->frame().height());
    }
    mShownRowCount = position;
    if (mEmptyViewListDragTargetView && PositionOf(mEmptyViewListDragTargetView) != 0 &&
        mEmptyViewListDragTargetView->destinationIncludeState() == 0 && mShownRowCount > 0)
        --mShownRowCount;
    const double height = y + double(mExtra) < 2 ? 1 : y + double(mExtra);
    RyViewAnimation::addAnimationsForSlidingToHeight(int(height), this, batch);
    emit relayoutBatch(batch);
    mRealisationHeld = !animate;
    RyViewAnimation::processQVAnimations(batch, animate);
    mRealisationHeld = false;
    cleanupAfterAnimation();
    UpdateRealisation();
    if (selectViews)
        setSelectedViews(*selectViews);
    releaseDeferDidSetSelection();
    if (selectViews && !selectViews->isEmpty())
        showViewListItem(selectViews->last());
    CheckVisibleSelection("Selecting[3] hidden view %@ %@");
}

void ViewList::cleanupAfterAnimation()
{
    std::vector<ViewListItem*> removed;
    for (ViewListItem* row : mRows)
        if (row->destinationIncludeState() == 2)
            removed.push_back(row);
    QList<ViewListItem*> kept;
    bool anyHidden = false;
    for (ViewListItem* row : selectedViews())
    {
        if (row->isRowHidden())
            anyHidden = true;
        else
            kept.append(row);
    }
    if (anyHidden)
        setSelectedViews(kept);
    std::vector<std::shared_ptr<ViewListItemProtocol>> controllers;
    controllers.reserve(removed.size());
    for (ViewListItem* row : removed)
    {
        if (mSelectionAncor == row)
            mSelectionAncor = nullptr;
        // Held across the removal: the list may be the controller's only owner.
        controllers.push_back(row->controller());
        row->mRowHidden = true;
        row->hide();
    }
    try
    {
        ViewListItem::removeFromSuperviews(removed);
    }
    catch (const std::exception& exception)
    {
        QVLog("always", "cleanupAfterAnimation  removeFromSuperview NSException %@",
              QString::fromUtf8(exception.what()));
    }
    catch (...)
    {
        QVLog("always", "cleanupAfterAnimation  removeFromSuperview exception");
    }
    for (const auto& controller : controllers)
    {
        QVAssertText(controller, "cleanupAfterAnimation: row without a controller");
        if (controller)
        {
            mViewListItemControllers.erase(controller);
            controller->viewListItemWillBeRemovedFromViewList();
        }
    }
}

void ViewList::setFrame(const QRectF& frame)
{
    QRectF adjusted = frame;
    if (mForceFullWidth)
        if (const QWidget* parent = parentWidget())
        {
            const QVView* superview = this->superview();
            adjusted.setX(0);
            adjusted.setWidth(superview ? superview->frame().width() : parent->width());
        }
    QVView::setFrame(adjusted);
}
