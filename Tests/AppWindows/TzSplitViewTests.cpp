// The three-column split view: the limits every placement obeys, a drag that pushes the other
// divider and brings it back, which divider a press takes, the double-click sizing, restoring
// saved positions and scaling on a resize.
#include <gtest/gtest.h>

#include <QTest>

#include "Defines/QVPreferences.h"
#include "Platform/Platform.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "MacrosWindow/TzSplitView.h"
#include "TestSupport.h"
#include "UITestSupport.h"

namespace
{
struct SplitIdealWidths : TzSplitViewProtocol
{
    double widths[2] = {0, 0};
    int resized = 0;
    double tzsplitViewIdealWidthOfSubviewAt(TzSplitView*, int column) override { return widths[column == 0 ? 0 : 1]; }
    void splitViewDidResizeSubviews(TzSplitView*) override { ++resized; }
};

// A window holding a split view `width` wide with its dividers at `p0` and `p1` (as a layout
// file would place them, before any limit).
struct SplitWindow
{
    explicit SplitWindow(double width, double p0 = 200, double p1 = 600)
        : window(QRectF(0, 0, 1600, 400)), split(new TzSplitView(QRectF(0, 0, width, 400)))
    {
        window.contentView()->addSubview(split);
        const double t = 1;
        columns[0] = new QVView(QRectF(0, 0, p0, 400));
        columns[1] = new QVView(QRectF(p0 + t, 0, p1 - p0 - t, 400));
        columns[2] = new QVView(QRectF(p1 + t, 0, width - p1 - t, 400));
        for (QVView* column : columns)
            split->addSubview(column);
        controller = std::make_unique<TzSplitViewController>(split, &ideal);
    }

    std::pair<double, double> Positions() const
    {
        return {split->myPositionOfDividerAt(0), split->myPositionOfDividerAt(1)};
    }
    double ColumnWidth(int column) const { return columns[column]->frame().width(); }

    // Events straight to the split view, where the click count matters.
    QVMouseEvent At(QVEventType type, double x, int clicks)
    {
        const QPointF inWindow = split->convertPointToWindow(QPointF(x, 200));
        return QVMouseEvent(type, inWindow, clicks, 0, 0, &window);
    }
    // A press, drags and release through Qt, as a user's mouse gives them.
    void Drag(double fromX, const std::vector<double>& toX, std::vector<std::pair<double, double>>* seen = nullptr)
    {
        QTest::mousePress(split, Qt::LeftButton, {}, QPoint(int(fromX), 200));
        for (double x : toX)
        {
            QTest::mouseMove(split, QPoint(int(x), 200));
            if (seen)
                seen->push_back(Positions());
        }
        QTest::mouseRelease(split, Qt::LeftButton, {}, QPoint(int(toX.empty() ? fromX : toX.back()), 200));
    }

    QVWindow window;
    TzSplitView* split;
    QVView* columns[3];
    SplitIdealWidths ideal;
    std::unique_ptr<TzSplitViewController> controller;
};

TEST(TzSplitViewLimits, AdjustingKeepsEveryColumnAtItsMinimum)
{
    struct Case
    {
        double width, p0, p1;
        int prefer;
        double expect0, expect1;
    };
    const Case cases[] = {
        {1200, 200, 600, 0, 200, 600},  // inside every limit
        {1200, 100, 300, 0, 150, 336},  // both below their minimums
        {1200, 900, 1000, 0, 543, 729}, // both above their maximums (1200 − 470 − 1 − 185 − 1, 1200 − 471)
        {1200, 400, 500, 1, 400, 586},  // too close, divider 1 gives way
        {1200, 400, 500, 0, 314, 500},  // too close, divider 0 gives way
        {1000, 150, 336, 1, 150, 336},  // exactly the minimums
    };
    for (const Case& c : cases)
    {
        SplitWindow w(c.width);
        double positions[2] = {c.p0, c.p1};
        w.split->adjustActualSizes(positions, c.prefer);
        EXPECT_EQ(positions[0], c.expect0) << c.width << " " << c.p0 << " " << c.p1 << " " << c.prefer;
        EXPECT_EQ(positions[1], c.expect1) << c.width << " " << c.p0 << " " << c.p1 << " " << c.prefer;
    }
    SplitWindow w(1200);
    EXPECT_EQ(w.split->constrainMinCoordinateOfSubviewAt(999, 0), 150);
    EXPECT_EQ(w.split->constrainMinCoordinateOfSubviewAt(0, 1), 336);
    EXPECT_EQ(w.split->constrainMaxCoordinateOfSubviewAt(0, 0), 543);
    EXPECT_EQ(w.split->constrainMaxCoordinateOfSubviewAt(0, 1), 729);
    EXPECT_EQ(w.controller->splitViewConstrainMaxCoordinate(0, 1), 729);
}

TEST(TzSplitViewDrag, DividerZeroPushesDividerOneAndTheDragBringsItBack)
{
    SplitWindow w(1200, 200, 600);
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    std::vector<std::pair<double, double>> seen;
    // Grabbed 2 points right of the divider: the offset is kept through the drag.
    w.Drag(202, {300, 416, 500, 416, 250}, &seen);
    const std::vector<std::pair<double, double>> expected{
        {298, 600}, // moved alone
        {414, 600}, // column 1 is exactly 185
        {498, 684}, // pushes divider 1 along
        {414, 600}, // divider 1 back where it was left
        {248, 600},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(w.ColumnWidth(1), 600 - 248 - 1);
    EXPECT_EQ(w.split->draggedDivider(), -1);
    EXPECT_GT(w.ideal.resized, 0);
}

TEST(TzSplitViewDrag, DividerOnePushesDividerZeroAndStopsAtTheDetailMinimum)
{
    SplitWindow w(1200, 200, 600);
    ASSERT_TRUE(TestSupport::ActivateForTest(&w.window));
    std::vector<std::pair<double, double>> seen;
    w.Drag(600, {300, 1100, 600}, &seen);
    const std::vector<std::pair<double, double>> expected{{150, 336}, {200, 729}, {200, 600}};
    EXPECT_EQ(seen, expected);
}

TEST(TzSplitViewDrag, APressTakesTheDividerStrictlyWithinFivePoints)
{
    struct Case
    {
        double x;
        int divider;
    };
    // Dividers 4 points apart, as only a layout narrower than the limits can place them.
    const Case cases[] = {{197, 0}, {195.5, 0}, {195, -1}, {205, 1}, {202, 0}, {206, 1}, {208.5, 1}, {209, -1}};
    for (const Case& c : cases)
    {
        SplitWindow w(1200, 200, 204);
        w.split->mouseDown(w.At(QVEventType::LeftMouseDown, c.x, 1));
        EXPECT_EQ(w.split->draggedDivider(), c.divider) << c.x;
        w.split->mouseUp(w.At(QVEventType::LeftMouseUp, c.x, 1));
        EXPECT_EQ(w.split->draggedDivider(), -1);
    }
    SplitWindow far(1200, 200, 600);
    ASSERT_TRUE(TestSupport::ActivateForTest(&far.window));
    // A press away from both dividers is the column's, and moves nothing.
    far.Drag(400, {500});
    EXPECT_EQ(far.Positions(), std::make_pair(200.0, 600.0));
}

TEST(TzSplitViewDoubleClick, SizesTheColumnToItsIdealWidth)
{
    struct Case
    {
        int divider;
        double ideal;
        double expect0, expect1;
    };
    const Case cases[] = {
        {0, 260, 260, 660}, // the macros column keeps its 399 points
        {0, 100, 150, 550}, // at least the minimum
        {0, 500, 500, 729}, // the macros column gets what the detail column's minimum leaves
        {1, 300, 200, 501},
        {1, 0, 200, 386},
        {1, 900, 200, 729},
    };
    for (const Case& c : cases)
    {
        SplitWindow w(1200, 200, 600);
        w.ideal.widths[c.divider] = c.ideal;
        const double x = c.divider == 0 ? 200 : 600;
        w.split->mouseDown(w.At(QVEventType::LeftMouseDown, x, 1));
        w.split->mouseUp(w.At(QVEventType::LeftMouseUp, x, 1));
        EXPECT_EQ(w.Positions(), std::make_pair(200.0, 600.0)) << "a single click sizes nothing";
        w.split->mouseDown(w.At(QVEventType::LeftMouseDown, x, 2));
        w.split->mouseUp(w.At(QVEventType::LeftMouseUp, x, 2));
        EXPECT_EQ(w.Positions(), std::make_pair(c.expect0, c.expect1)) << c.divider << " " << c.ideal;
    }
}

TEST(TzSplitViewDoubleClick, ADragBeforeTheSecondClickSizesNothing)
{
    SplitWindow w(1200, 200, 600);
    w.ideal.widths[0] = 260;
    w.split->mouseDown(w.At(QVEventType::LeftMouseDown, 200, 1));
    w.split->mouseDragged(w.At(QVEventType::LeftMouseDragged, 220, 1));
    w.split->mouseUp(w.At(QVEventType::LeftMouseUp, 220, 1));
    w.split->mouseDown(w.At(QVEventType::LeftMouseDown, 220, 2));
    w.split->mouseUp(w.At(QVEventType::LeftMouseUp, 220, 2));
    EXPECT_EQ(w.Positions(), std::make_pair(220.0, 600.0));
}

TEST(TzSplitViewSaved, RestoresOnlyPositionsThatFitTogether)
{
    struct Case
    {
        QVariant saved;
        double expect0, expect1;
    };
    const Case cases[] = {
        {QVariantList{200.0, 600.0}, 200, 600},
        {QVariantList{qint64(250), qint64(700)}, 250, 700},
        {QVariantList{200.0, 800.0}, 150, 500}, // past W − 470: divider 0 still goes to 150
        {QVariantList{140.0, 600.0}, 150, 500},
        {QVariantList{450.0, 600.0}, 150, 500}, // column 1 would be under 185
        {QVariantList{u"200"_qs, 600.0}, 200, 500},
        {QVariantList{true, 600.0}, 200, 500},
        {QVariantList{200.0, 600.0, 700.0}, 200, 500},
        {QVariantMap{{u"0"_qs, 200.0}}, 200, 500},
        {QVariant(), 200, 500},
    };
    for (const Case& c : cases)
    {
        SplitWindow w(1200, 200, 500);
        w.split->restoreDividerPositionsFromSettings(c.saved);
        EXPECT_EQ(w.Positions(), std::make_pair(c.expect0, c.expect1)) << c.saved.toString().toStdString();
    }
    SplitWindow w(1200, 180, 500);
    w.split->setDivider(0, 260);
    EXPECT_EQ(w.split->dividerPositionsSettings(), (QVariantList{260.0, 500.0}));
}

TEST(TzSplitViewSaved, TheOldPreferenceKeyIsReadFromTheProgramsOwnDomain)
{
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    QVPreferences::Set(QVPreferences::PreferenceID{QString::fromLatin1(QVPreferences::kEditorDomain),
                                                   u"Main Window Split View"_qs},
                       QVariant(QVariantList{210.0, 640.0}));
    SplitWindow w(1200, 200, 500);
    w.split->restoreDividerPositions(u"Main Window Split View"_qs);
    EXPECT_EQ(w.Positions(), std::make_pair(210.0, 640.0));
    w.split->restoreDividerPositions(u"Nothing Stored Here"_qs);
    EXPECT_EQ(w.Positions(), std::make_pair(210.0, 640.0));
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
}

TEST(TzSplitViewResize, ScalesBothDividersAndLaysOutTheColumns)
{
    struct Case
    {
        double fromWidth, toWidth, p0, p1;
        double expect0, expect1;
    };
    const Case cases[] = {
        {1000, 1500, 200, 500, 300, 750},  // 200 × 1498/998 = 300.2; 1 + 499 × 1498/998 = 750.0
        {1000, 1500, 151, 337, 227, 505},  // 226.65 → 227; 1 + 336 × 1.501 = 505.3 → 505
        {1500, 1000, 300, 750, 200, 500},
        {1000, 900, 200, 500, 180, 429},   // divider 1 held at 900 − 471, 0 stays clear of it
        {1200, 1000, 400, 720, 333, 529},  // divider 1 held at 1000 − 471
    };
    for (const Case& c : cases)
    {
        SplitWindow w(c.fromWidth, c.p0, c.p1);
        w.split->setFrame(QRectF(0, 0, c.toWidth, 400));
        EXPECT_EQ(w.Positions(), std::make_pair(c.expect0, c.expect1)) << c.fromWidth << "→" << c.toWidth;
        EXPECT_EQ(w.columns[0]->frame().x(), 0);
        EXPECT_EQ(w.columns[2]->frame().x() + w.ColumnWidth(2), c.toWidth);
        EXPECT_EQ(w.columns[2]->frame().x(), c.expect1 + 1);
        EXPECT_EQ(w.columns[1]->frame().height(), 400);
    }
}

TEST(TzSplitViewController, LetsGoOfTheSplitViewWhenItGoes)
{
    SplitWindow w(1200);
    EXPECT_EQ(w.split->splitViewController(), w.controller.get());
    EXPECT_EQ(w.split->protocolDelegate(), &w.ideal);
    w.controller.reset();
    EXPECT_EQ(w.split->splitViewController(), nullptr);
    // Without a controller a resize is the plain autoresizing one, and a double click asks no one.
    w.split->doubleClickOfDivider(0);
    EXPECT_EQ(w.Positions(), std::make_pair(150.0, 550.0));
}
} // namespace
