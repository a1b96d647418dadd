// The Macros window's three columns side by side (groups, macros, detail), each with a fixed
// minimum width. Dragging a divider pushes the other one aside instead of squeezing a column
// below its minimum, and the pushed divider comes back while the same drag returns. A double
// click on a divider sizes the column to its left to what its content wants; a resize scales
// both dividers; the two positions are saved and restored as a pair.
//
// Our own view rather than QSplitter: QSplitter squeezes the neighbouring column when a drag
// goes past it, and lays its handles out as widgets of their own. Main thread only.
#pragma once

#include <QPointer>
#include <QVariant>

#include "HIFramework/QVView.h"

class TzSplitView;
class TzSplitViewController;

// What the split view asks of the window it sits in.
class TzSplitViewProtocol
{
public:
    virtual ~TzSplitViewProtocol() = default;
    // The width the content of `column` (0 or 1) wants; 0 when it has nothing to show.
    virtual double tzsplitViewIdealWidthOfSubviewAt(TzSplitView* sender, int column) = 0;
    // The columns were laid out again (a drag, a restore, a resize).
    virtual void splitViewDidResizeSubviews(TzSplitView* sender) { (void)sender; }
};

class TzSplitView : public QVView
{
    Q_OBJECT
public:
    static constexpr double kMinimumSizes[3] = {150, 185, 470};
    // How near (strictly) a press must land to a divider to take it.
    static constexpr double kGrabDistance = 5;

    explicit TzSplitView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~TzSplitView() override;

    // The gap between two columns.
    double dividerThickness() const { return 1; }

    // The right edge of column `divider` (0 or 1).
    double myPositionOfDividerAt(int divider) const;
    double minWidthOfSubviewAt(int column) const;
    double constrainMinCoordinateOfSubviewAt(double proposed, int divider) const;
    double constrainMaxCoordinateOfSubviewAt(double proposed, int divider) const;
    // Brings the two positions within the limits; where both cannot keep their place, `prefer`
    // is the divider that moves.
    void adjustActualSizes(double positions[2], int prefer) const;

    // Places one divider as a drag to it would: the other gives way.
    void setDivider(int divider, double position);
    // Restores both positions when they fit together; otherwise only divider 0 moves, to 150.
    void setDividerPositions0(double position0, double position1);
    // The saved form: the two positions as an array of two doubles.
    QVariantList dividerPositionsSettings() const;
    // A list of exactly two numbers is restored; anything else is ignored.
    void restoreDividerPositionsFromSettings(const QVariant& settings);
    // The same from the value stored under `key` in the program's own preferences.
    void restoreDividerPositions(const QString& key);

    void handleResizeSubviewsWithOldSize(const QSizeF& oldSize);
    void doubleClickOfDivider(int divider);

    // Moves the right edge of column `divider` to `position`; the next column keeps its right
    // edge. Every placement ends here.
    void setPositionOfDividerAtIndex(double position, int divider);

    TzSplitViewController* splitViewController() const { return mController; }
    void setSplitViewController(TzSplitViewController* controller) { mController = controller; }
    // The window that answers the ideal widths (through the controller); null without one.
    TzSplitViewProtocol* protocolDelegate() const;

    void mouseDown(const QVMouseEvent& event) override;
    void mouseDragged(const QVMouseEvent& event) override;
    void mouseUp(const QVMouseEvent& event) override;
    // Presses near a divider are the split view's even where they land on a column.
    QVView* hitTest(const QPointF& point) override;
    void resizeSubviewsWithOldSize(const QSizeF& oldSize) override;
    void resetCursorRects() override;

    // The drag state, for what watches a drag (and the tests).
    int draggedDivider() const { return int(i_draggedDivider); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Whether the divider gaps are painted over what shows through them: in a window whose
    // background is textured (its "texturedBackground" property, set by its layout).
    virtual bool paintsDividers() const;

private:
    // The divider (0 or 1) strictly nearer than kGrabDistance to `x`, divider 0 first; -1 for none.
    int DividerNear(double x) const;
    void PlaceBoth(const double positions[2]);
    void CheckStructure() const;
    double Width() const { return frame().width(); }

    double i_desired[2] = {0, 0};
    int64_t i_draggedDivider = -1;
    double i_dragOffset = 0;
    bool i_gotMouseDown = false;
    bool i_didDrag = false;
    QPointer<TzSplitViewController> mController;
};

// The split view's delegate: answers its layout questions from the split view itself and passes
// the rest to the window controller.
class TzSplitViewController : public QObject
{
    Q_OBJECT
public:
    // Makes itself the split view's controller; `delegate` is not owned.
    TzSplitViewController(TzSplitView* splitView, TzSplitViewProtocol* delegate);
    ~TzSplitViewController() override;

    double splitViewConstrainMinCoordinate(double proposed, int divider) const;
    double splitViewConstrainMaxCoordinate(double proposed, int divider) const;
    void splitViewResizeSubviewsWithOldSize(const QSizeF& oldSize);
    double tzsplitViewIdealWidthOfSubviewAt(int column);
    void splitViewDidResizeSubviews();

    TzSplitView* splitView() const { return mSplitView; }
    TzSplitViewProtocol* delegate() const { return mDelegate; }
    // The window controller clears it before it goes.
    void setDelegate(TzSplitViewProtocol* delegate) { mDelegate = delegate; }

private:
    QPointer<TzSplitView> mSplitView;
    TzSplitViewProtocol* mDelegate = nullptr;
};
