// One row of a ViewList: a view drawn by its subclass, backed by a row controller that the list
// keeps alive while the row is in it. The row points back to its list and controller weakly.
//
// "Hidden" is the row's own state in its list (isRowHidden), apart from Qt's visibility: the list
// shows the widgets of only the shown rows in or near the visible part of its scroll view, so a
// long list costs what the screen shows (showing thousands of sibling widgets is slow in Qt).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QPointer>

#include "HIFramework/QVEvent.h"
#include "HIFramework/QVView.h"

class ViewList;
class ViewListItemProtocol;

class ViewListItem : public QVView
{
    Q_OBJECT
public:
    explicit ViewListItem(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ViewListItem(const QRectF& frame, const std::shared_ptr<ViewListItemProtocol>& controller);
    ~ViewListItem() override;

    int64_t tag() const { return mTag; }
    void setTag(int64_t tag) { mTag = tag; }
    uint64_t viewIndex() const { return mViewIndex; }
    void setViewIndex(uint64_t index) { mViewIndex = index; }
    ViewList* viewList() const;
    void setViewList(ViewList* list);
    std::shared_ptr<ViewListItemProtocol> controller() const { return mController.lock(); }
    void setController(const std::shared_ptr<ViewListItemProtocol>& controller);
    int32_t includeState() const { return mIncludeState; }
    void setIncludeState(int32_t state) { mIncludeState = state; }
    int64_t destinationIndex() const { return mDestinationIndex; }
    void setDestinationIndex(int64_t index) { mDestinationIndex = index; }
    // What the next relayout does with the row: 0 show, 1 keep hidden, 2 remove.
    int32_t destinationIncludeState() const { return mDestinationIncludeState; }
    void setDestinationIncludeState(int32_t state) { mDestinationIncludeState = state; }
    bool selected() const { return mSelected; }
    void setSelected(bool selected);
    bool dragHighlight() const { return mDragHighlight; }
    void setDragHighlight(bool highlight);

    // The row's hidden state in its list; rows start hidden until a relayout shows them.
    bool isRowHidden() const { return mRowHidden; }
    void setRowHidden(bool hidden);

    // Hooks for subclasses that draw the selection differently for the active state.
    virtual void viewListDidChangeFirstResponder() {}
    virtual void viewListWindowDidChangeKey() {}
    // A row that fills in its content on demand does so before its widget is first shown.
    virtual void ensureContent() const {}

    // Leaves the list's selection (its owner hears of it) and then the view hierarchy.
    void removeFromSuperview();
    // The same for many rows at once, in a fraction of the time.
    static void removeFromSuperviews(const std::vector<ViewListItem*>& rows);

    // A row in a list is hidden by its own state, whether or not its widget is realised.
    bool isViewHidden() const override;
    // The row's own answer, which the controller may replace while the row and its ancestors
    // show.
    QVView* hitTest(const QPointF& point) override;
    // The row's own rectangles, then the controller's.
    void resetCursorRects() override;

    // The type-ahead text of the row's controller, if it has one.
    std::optional<QString> typeAheadString() const;

    // ---- Mouse gestures: selecting, toggling, ranges, dragging out, clicks ----
    void mouseDown(const QVMouseEvent& event) override;
    // Opens the controller's contextual menu under the pointer, when it has one.
    void rightMouseDown(const QVMouseEvent& event) override;
    void mouseDragged(const QVMouseEvent& event) override;
    void mouseUp(const QVMouseEvent& event) override;
    // The delayed end of a click: the owner hears of the selection before the controller acts.
    void mouseUpFinish(const QVMouseEvent& event);
    void toggleSelected();
    void startShiftSelection();
    // State of the gesture in progress (0 none … 7), for the row's own drawing.
    int32_t mouseActionState() const { return mMouseActionState; }

    // ---- Accessibility: what the row's QAccessibleInterface answers ----
    // Lists and rows are read as a list and its items from then on.
    static void InstallAccessibility();
    bool accessibilityPerformPress();
    bool isAccessibilitySelected() const;
    std::optional<QString> accessibilityLabel() const;
    std::optional<QString> accessibilityTitle() const { return accessibilityLabel(); }
    std::optional<QString> accessibilityRoleDescription() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class ViewList;
    QPointer<ViewList> mViewList;
    std::weak_ptr<ViewListItemProtocol> mController;
    int32_t mIncludeState = 0;
    int64_t mDestinationIndex = 0;
    int32_t mDestinationIncludeState = 0;
    bool mSelected = false;
    bool mDragHighlight = false;
    bool mRowHidden = true;
    int64_t mTag = 0;
    uint64_t mViewIndex = 0;
    // 1-based place in the list's order, kept by the list (0: not in a list).
    size_t mListPosition = 0;
    // The list shows the row's widget now (it is in or near the visible part).
    bool mRealised = false;
    int32_t mMouseActionState = 0;
    std::optional<QVMouseEvent> mMouseDownEvent;
    QList<ViewListItem*> mDraggedViews;
    QPointer<ViewListItem> mSelectionLast;
    QPointer<ViewListItem> mSelectionCameFrom;
};
