// The list of rows of both applications: a flipped view, the document view of a scroll view,
// stacking ViewListItem rows top to bottom. It owns the selection (single or multiple, with an
// anchor for range moves), handles the keyboard as first responder, answers the edit commands and
// tells its owner about changes through its delegate. Rows are placed, shown, hidden, added and
// removed only by a relayout (swish). Main thread only.
//
// The selection rules (the anchor walk of the arrow keys) differ from Qt's item views, so the
// list is built on plain views.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include <QList>
#include <QPointer>
#include <QSet>

#include "HIFramework/QVView.h"
#include "HIFramework/RyViewAnimation.h"
#include "Platform/Pasteboard.h"
#include "Utility/Text/TypeAhead.h"
#include "Views/QVDragSession.h"
// Its inline accessors convert guarded rows to plain pointers, which needs the whole class.
#include "Views/ViewListItem.h"
#include "Views/ViewListProtocol.h"

class QVEvent;
class QVKeyEvent;
class QVMenuItem;
class QVMouseEvent;
class ViewListItem;
class ViewListItemProtocol;
class ViewListProtocol;

using ViewListControllers = std::vector<std::shared_ptr<ViewListItemProtocol>>;

class ViewList : public QVView
{
    Q_OBJECT
public:
    explicit ViewList(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~ViewList() override;

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    bool canBecomeKeyView() const { return true; }
    bool mouseDownCanMoveWindow() const override { return false; }

    bool viewIsFirstResponder() const { return mViewIsFirstResponder; }
    bool allowMultipleSelections() const { return mAllowMultipleSelections; }
    void setAllowMultipleSelections(bool allow) { mAllowMultipleSelections = allow; }
    bool forceFullWidth() const { return mForceFullWidth; }
    void setForceFullWidth(bool force) { mForceFullWidth = force; }
    int64_t extra() const { return mExtra; }
    void setExtra(int64_t extra) { mExtra = extra; }
    std::shared_ptr<ViewListProtocol> delegate() const { return mDelegate.lock(); }
    void setDelegate(const std::shared_ptr<ViewListProtocol>& delegate) { mDelegate = delegate; }
    TypeAhead& typeAhead() { return mTypeAhead; }

    ViewListItem* dragDestinationView() const { return mDragDestinationView; }
    void setDragDestinationView(ViewListItem* row);
    ViewListItem* emptyViewListDragTargetView() const { return mEmptyViewListDragTargetView; }
    void setEmptyViewListDragTargetView(ViewListItem* row);

    // ---- Rows, in list order, the two private rows left out ----
    QList<ViewListItem*> allSubviews() const;
    QList<ViewListItem*> visibleSubviews() const;
    ViewListControllers subviewControllers() const;
    ViewListControllers visibleSubviewControllers() const;
    QList<ViewListItem*> selectedViews() const;
    ViewListControllers selectedViewControllers() const;
    qsizetype countOfSelectedViews() const { return mSelectedViews.size(); }
    ViewListItem* singleSelectedView() const;
    ViewListItem* firstSelectedView() const;
    ViewListItem* lastSelectedView() const;
    ViewListItem* lastView(const QList<ViewListItem*>& rows) const;
    ViewListItem* viewAtIndex(size_t index, bool allowingHidden) const;
    ViewListItem* firstViewAllowingHidden(bool allowingHidden) const
    {
        return viewAtIndex(0, allowingHidden);
    }
    ViewListItem* lastViewAllowingHidden(bool allowingHidden) const;
    ViewListItem* viewAfterView(ViewListItem* row, bool allowingHidden) const;
    ViewListItem* viewBeforeView(ViewListItem* row, bool allowingHidden) const;
    // The first shown row under a point in window coordinates.
    ViewListItem* viewUnderMouse(const QPointF& pointInWindow) const;

    // ---- Selection ----
    void setSelectedViews(const QList<ViewListItem*>& rows);
    void setSingleSelectedView(ViewListItem* row);
    void addSelectedView(ViewListItem* row);
    void removeSelectedView(ViewListItem* row);
    void setSelectedViewsBetweenView(ViewListItem* first, ViewListItem* second);
    void deferDidSetSelection() { mDeferDidSetSelection = true; }
    void releaseDeferDidSetSelection();
    // The anchor, validated first.
    ViewListItem* selectionAncor();
    void setSelectionAncor(ViewListItem* row) { mSelectionAncor = row; }
    void validateSelectionAncor();
    // Scrolls the row into view when no part of it shows.
    void showViewListItem(ViewListItem* row);

    // ---- Queries for owners ----
    QList<ViewListItem*> viewsForContextualMenuClickOnView(ViewListItem* row) const;
    ViewListControllers controllersForContextualMenuClickOnView(ViewListItem* row) const;
    ViewListItem* selectViewForDeletingViews(const QList<ViewListItem*>& rows) const;
    std::shared_ptr<ViewListItemProtocol>
    selectControllerForDeletingControllers(const ViewListControllers& controllers) const;
    ViewListItem* selectViewForDeleteSelection() const { return selectViewForDeletingViews(selectedViews()); }

    // ---- Responder ----
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void setNeedWindowDidChangeKeyNotifications(bool need);

    // ---- Keyboard ----
    void keyDown(const QVKeyEvent& event) override;
    bool canTypeAhead() const;
    bool moveSelectionUp(bool up, bool alot, bool extending);
    bool moveSelectionContentsUp(bool up, bool alot);
    bool moveSelectionUp();
    bool moveSelectionDown();
    bool moveSelectionTo(size_t position);
    bool moveSelectionToFirst() { return moveSelectionTo(0); }
    bool moveSelectionToLast();

    // ---- Edit commands ----
    bool canDeleteSelection() const;
    bool canCopySelection() const;
    bool canCutSelection() const { return canCopySelection() && canDeleteSelection(); }
    bool canPasteSelection() const;
    bool canSelectAll() const;
    bool canDeselectAll() const { return !mSelectedViews.isEmpty(); }
    bool canDuplicateSelection() const;
    // "delete:" (delete is a C++ keyword, so the selector's method carries an underscore).
    Q_INVOKABLE void delete_(QObject* sender);
    Q_INVOKABLE void copy(QObject* sender);
    Q_INVOKABLE void cut(QObject* sender);
    Q_INVOKABLE void paste(QObject* sender);
    Q_INVOKABLE void selectAll(QObject* sender);
    Q_INVOKABLE void deselectAll(QObject* sender);
    Q_INVOKABLE void duplicate(QObject* sender);
    Q_INVOKABLE bool validateMenuItem(QVMenuItem* item);
    // The delegate's pasteboard item for rows; none when it gives none.
    std::optional<Platform::PasteboardContents>
    controllersAsPasteboardItem(const ViewListControllers& controllers, const QVEvent* event);

    // ---- Drag and drop ----
    // Starts a drag of `carried` pressed on `pressed`; false, starting nothing, without an item.
    bool viewListItemMouseDragged(ViewListItem* pressed, const QList<ViewListItem*>& carried,
                                  const QVMouseEvent& mouseDown);
    uint64_t sourceOperationMask(bool local);
    bool ignoreModifierKeysForDraggingSession();
    void draggingSessionEnded(uint64_t operation);
    ViewListControllers draggedControllers() const;
    // A drag out of this list is running (draggedControllers answers).
    bool dragInProgress() const { return mDragInProgress; }
    // The picture of a drag: rows in 80 slots around the pressed row at 60 % opacity, and its
    // frame in list coordinates.
    QVDraggingItem DraggingItemFor(ViewListItem* pressed, const QList<ViewListItem*>& carried,
                                   Platform::PasteboardContents contents) const;

    // Accepts drops of these MIME types.
    void registerForDraggedTypes(const QStringList& types);
    uint64_t draggingEntered(const QVDraggingInfo& info);
    uint64_t draggingUpdated(const QVDraggingInfo& info);
    void draggingExited(const QVDraggingInfo& info);
    bool performDragOperation(const QVDraggingInfo& info);
    void setDestinationIndeciesForDrag();
    void highlightDragDestination(const QVDraggingInfo& info, bool show);
    void removeDragHilighting();
    // The drop index the drag in progress would use.
    int64_t currentDropIndex() const { return mCurrentDragIndex2 / 2; }

    // ---- Adding rows and relayout ----
    void addViewListItem(ViewListItem* row);
    // Room for `count` more rows, for a caller about to add many.
    void reserveRows(size_t count);
    void swish(bool animate, const std::optional<QList<ViewListItem*>>& selectViews);
    void swish(bool animate, ViewListItem* selectView);
    void swish(bool animate) { swish(animate, std::optional<QList<ViewListItem*>>()); }
    void cleanupAfterAnimation();
    void setFrame(const QRectF& frame);
    void resizeSubviewsWithOldSize(const QSizeF& oldSize) override;
    QVView* hitTest(const QPointF& point) override;

signals:
    // For tests and tools: each relayout's batch before it runs.
    void relayoutBatch(const RyViewAnimation::Animations& batch);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // With full width inside a scroll view: the shown part's resizes (a scroller coming or going,
    // the window resized), which the list's width follows.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class ViewListItem;
    // The row's 1-based place in list order (private rows included); 0 when not in this list.
    size_t PositionOf(const ViewListItem* row) const;
    bool IsPrivateRow(const ViewListItem* row) const
    {
        return row && (row == mDragDestinationView || row == mEmptyViewListDragTargetView);
    }
    bool IsShownRow(const ViewListItem* row) const;
    void RenumberRows(size_t from = 0);
    void RowLeaving(ViewListItem* row, bool placeRow = true);
    void RowDestroyed(ViewListItem* row);
    void SendDidSetSelection();
    void SendDidChangeFirstResponder();
    void SendWindowDidChangeKey();
    void CheckVisibleSelection(const char* format);
    void CheckAnchorInvariants();
    bool WindowIsVisible() const;
    void SelectSingleAndAnchor(ViewListItem* row);
    bool SelectAllowed(ViewListItem* row) const;
    // Shows the widgets of shown rows in or near the visible part, hides the others.
    void UpdateRealisation();
    void UpdateRealisedRow(ViewListItem* row);
    void Realise(ViewListItem* row, const std::optional<QRectF>& area);
    // The part of the list whose rows are realised: none outside a scroll view (every row),
    // empty while the scroll view shows nothing.
    std::optional<QRectF> RealisationRect() const;

    bool mAllowMultipleSelections = false;
    bool mViewIsFirstResponder = false;
    std::weak_ptr<ViewListProtocol> mDelegate;
    QSet<ViewListItem*> mSelectedViews;
    QPointer<ViewListItem> mEmptyViewListDragTargetView;
    std::shared_ptr<ViewListItemProtocol> mEmptyViewListDragTargetViewController;
    QPointer<ViewListItem> mDragDestinationView;
    std::shared_ptr<ViewListItemProtocol> mDragDestinationViewController;
    std::unordered_set<std::shared_ptr<ViewListItemProtocol>> mViewListItemControllers;
    // Whether the set may differ from the controllers of the rows (and the marker's).
    bool mControllersStale = false;
    bool mDeferDidSetSelection = false;
    bool mNeedDeferedSetSelection = false;
    bool mNeedDidChangeFirstResponder = false;
    bool mNeedDidChangeKey = false;
    TypeAhead mTypeAhead;
    bool mDontShowSelection = false;
    bool mDontCheckVisibleSelection = false;
    QPointer<ViewListItem> mSelectionAncor;
    int64_t mExtra = 3;
    bool mForceFullWidth = false;
    bool mObservingKey = false;
    // The rows in list order (the subview order), private rows included.
    std::vector<ViewListItem*> mRows;
    // While an unanimated batch runs, its moves and resizes leave realising to the relayout.
    bool mRealisationHeld = false;
    // A list placed straight in a scroll view's document (a macro's actions below its triggers)
    // does not move when the document scrolls: it follows the scroll bar instead.
    QPointer<QWidget> mObservedScrollBar;
    // While the list hit-tests its rows: whether it and its ancestors show, which each row's
    // answer depends on and which is the same for all of them.
    bool mHitTesting = false;
    bool mHitTestingShown = false;
    ViewListControllers mDragControllers;
    bool mDragInProgress = false;
    uint64_t mCurrentDragOperation = 0;
    int64_t mCurrentDragIndex2 = 0;
    int64_t mHaveSetupForDragDestinationDisplay = 0;
    QPointer<ViewListItem> mDragDestinationHighlightedView;
    QStringList mDraggedTypes;
    std::optional<QVDraggingInfo> mLastDraggingInfo;
    // Shown rows other than the private ones, as of the last relayout less rows removed since.
    size_t mShownRowCount = 0;
};

namespace qvr
{
ViewListControllers qvr_arrayByMapingViewsToControllers(const QList<ViewListItem*>& rows);
QList<ViewListItem*> qvr_arrayByMapingControllersToViews(const ViewListControllers& controllers);
} // namespace qvr
