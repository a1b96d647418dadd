// Drops onto a list, driven by Qt's drag events: the drop index among shown rows from the halves
// of rows, the marker row's gap, the highlight without a marker, refusals and rejected drops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>

#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "ViewListTestSupport.h"
#include "Views/DragDestinationViewListItem.h"

using ViewListTest::ListWindow;

namespace
{
const QStringList kFive = {u"Alpha"_qs, u"Bravo"_qs, u"Charlie"_qs, u"Delta"_qs, u"Echo"_qs};
const QString kType = u"application/x-quavrel-test-row"_qs;

// A drag of one MIME type over a list, as Qt delivers it.
class Drag
{
public:
    explicit Drag(ViewList* list) : mList(list) { mData.setData(kType, "row"); }
    // Points in the list's own (flipped) coordinates, which are Qt's.
    bool Enter(QPointF point)
    {
        QDragEnterEvent event(point.toPoint(), Qt::CopyAction | Qt::MoveAction, &mData, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(mList, &event);
        return event.isAccepted() && event.dropAction() != Qt::IgnoreAction;
    }
    bool Move(QPointF point)
    {
        QDragMoveEvent event(point.toPoint(), Qt::CopyAction | Qt::MoveAction, &mData, Qt::LeftButton,
                             Qt::NoModifier);
        QApplication::sendEvent(mList, &event);
        return event.isAccepted();
    }
    void Leave()
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(mList, &event);
    }
    bool Drop(QPointF point)
    {
        QDropEvent event(point, Qt::CopyAction | Qt::MoveAction, &mData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(mList, &event);
        return event.isAccepted();
    }

private:
    ViewList* mList;
    QMimeData mData;
};

QPointF Upper(ViewListItem* row)
{
    return QPointF(50, row->frame().top() + 3);
}
QPointF Lower(ViewListItem* row)
{
    return QPointF(50, row->frame().bottom() - 3);
}

struct Marked
{
    explicit Marked(const QStringList& titles = kFive) : w(titles)
    {
        marker = std::make_shared<ViewListTest::RowController>(u"Marker"_qs, &w.log, 6);
        marker->MakeRow(marker);
        w.list->setDragDestinationView(marker->view());
        w.list->registerForDraggedTypes({kType});
    }
    ListWindow w;
    std::shared_ptr<ViewListTest::RowController> marker;
};

TEST(ListDrop, TheMarkerGapGivesInsertionIndexesAmongShownRows)
{
    struct Case
    {
        const char* name;
        int row;
        bool upper;
        int64_t index;
        std::vector<int> hidden;
    };
    const Case cases[] = {
        {"upper half of the first", 1, true, 0, {}},   {"lower half of the first", 1, false, 1, {}},
        {"lower half of the last", 5, false, 5, {}},   {"upper half of the third", 3, true, 2, {}},
        {"hidden rows do not count", 3, true, 1, {2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Marked m;
        std::vector<int> states(5, 0);
        for (int hidden : c.hidden)
            states[size_t(hidden - 1)] = 1;
        m.w.Relayout(states);
        m.w.log.clear();
        Drag drag(m.w.list);
        const QPointF point = c.upper ? Upper(m.w.Row(c.row)) : Lower(m.w.Row(c.row));
        ASSERT_TRUE(drag.Enter(point));
        EXPECT_EQ(m.w.list->currentDropIndex(), c.index);
        // The gap opens where the marker goes.
        EXPECT_EQ(m.marker->view()->viewList(), m.w.list);
        EXPECT_FALSE(m.marker->view()->isRowHidden());
        EXPECT_EQ(m.w.list->allSubviews().size(), 5);
        EXPECT_TRUE(drag.Drop(point));
        EXPECT_EQ(m.w.log, QStringList{u"drop at "_qs + QString::number(c.index)});
        EXPECT_EQ(m.marker->view()->viewList(), nullptr);
    }
}

TEST(ListDrop, MovingWithinOneGapDoesNotRelayout)
{
    Marked m;
    int relayouts = 0;
    QObject::connect(m.w.list, &ViewList::relayoutBatch, m.w.list, [&] { ++relayouts; });
    Drag drag(m.w.list);
    ASSERT_TRUE(drag.Enter(Lower(m.w.Row(2))));
    EXPECT_EQ(relayouts, 1);
    EXPECT_EQ(m.marker->view()->frame().top(), 40);
    EXPECT_EQ(m.w.Row(3)->frame().top(), 46);
    ASSERT_TRUE(drag.Move(Upper(m.w.Row(3))));
    EXPECT_EQ(relayouts, 1);
    EXPECT_EQ(m.w.list->currentDropIndex(), 2);
    ASSERT_TRUE(drag.Move(Lower(m.w.Row(4))));
    EXPECT_EQ(relayouts, 2);
    EXPECT_EQ(m.w.list->currentDropIndex(), 4);
    // Leaving closes the gap.
    drag.Leave();
    EXPECT_EQ(m.marker->view()->viewList(), nullptr);
    EXPECT_EQ(m.w.Row(3)->frame().top(), 40);
    EXPECT_TRUE(m.w.log.contains(u"exited"_qs));
}

TEST(ListDrop, ARefusalShowsNothingUntilAnUpdateAccepts)
{
    Marked m;
    m.w.owner->entered = 0;
    Drag drag(m.w.list);
    EXPECT_FALSE(drag.Enter(Lower(m.w.Row(1))));
    EXPECT_EQ(m.marker->view()->viewList(), nullptr);
    EXPECT_EQ(m.w.Row(2)->frame().top(), 20);
    EXPECT_FALSE(drag.Move(Lower(m.w.Row(1))));
    m.w.owner->updated = 1;
    EXPECT_TRUE(drag.Move(Lower(m.w.Row(1))));
    EXPECT_EQ(m.marker->view()->viewList(), m.w.list);
    EXPECT_EQ(m.w.Row(2)->frame().top(), 26);
}

TEST(ListDrop, ARejectedDropPutsEveryRowBack)
{
    Marked m;
    m.w.owner->acceptsDrop = false;
    std::vector<QRectF> before;
    for (int i = 1; i <= 5; ++i)
        before.push_back(m.w.Row(i)->frame());
    Drag drag(m.w.list);
    ASSERT_TRUE(drag.Enter(Upper(m.w.Row(2))));
    EXPECT_NE(m.w.Row(2)->frame(), before[1]);
    EXPECT_FALSE(drag.Drop(Upper(m.w.Row(2))));
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(m.w.Row(i)->frame(), before[size_t(i - 1)]) << i;
    EXPECT_EQ(m.w.log, QStringList{u"drop at 1"_qs});
}

TEST(ListDrop, WithoutAMarkerTheRowUnderThePointerIsHighlighted)
{
    ListWindow w(kFive);
    w.list->registerForDraggedTypes({kType});
    Drag drag(w.list);
    ASSERT_TRUE(drag.Enter(Upper(w.Row(3))));
    EXPECT_TRUE(w.Row(3)->dragHighlight());
    EXPECT_EQ(w.list->currentDropIndex(), 2);
    ASSERT_TRUE(drag.Move(QPointF(50, 150))); // below the rows
    EXPECT_FALSE(w.Row(3)->dragHighlight());
    EXPECT_EQ(w.list->currentDropIndex(), 0);
    ASSERT_TRUE(drag.Move(Lower(w.Row(2))));
    EXPECT_TRUE(drag.Drop(Lower(w.Row(2))));
    EXPECT_FALSE(w.Row(2)->dragHighlight());
    EXPECT_EQ(w.log, QStringList{u"drop at 1"_qs});
}

TEST(ListDrop, OtherTypesAreNotEntered)
{
    ListWindow w(kFive);
    w.list->registerForDraggedTypes({u"text/x-other"_qs});
    Drag drag(w.list);
    EXPECT_FALSE(drag.Enter(Upper(w.Row(1))));
    EXPECT_EQ(w.log, QStringList());
}
} // namespace

namespace
{
TEST(ListDropMarker, LoadsFromItsLayoutAndDrawsTheMarkOnlyForStylesZeroAndOne)
{
    for (int style : {0, 1, 2})
    {
        SCOPED_TRACE(style);
        const auto controller = DragDestinationViewListItemController::Create(style);
        ASSERT_NE(controller, nullptr);
        DragDestinationViewListItem* marker = controller->row();
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->controller(), controller);
        EXPECT_EQ(marker->dragDestinationStyle(), style);
        marker->setFrameSize(QSizeF(200, 12));
        const QImage picture = marker->grab().toImage();
        const QColor background = picture.pixelColor(100, 1);
        // Inset 2: the line runs at the rounded middle, y 6, from x 7 to 193.
        const QColor line = picture.pixelColor(100, 6);
        // A curl at the left end reaches up and out from (7, 6) towards (2, 1).
        const QColor curl = picture.pixelColor(3, 4);
        if (style == 2)
        {
            EXPECT_EQ(line, background);
            EXPECT_EQ(curl, background);
        }
        else
        {
            EXPECT_NE(line, background);
            EXPECT_NE(curl, background);
            EXPECT_EQ(picture.pixelColor(100, 9), background);
        }
        if (style == 1)
        {
            EXPECT_EQ(line.rgb(), NamedColors::csDrag().Resolve().rgb());
        }
    }
}

TEST(ListDropMarker, StyleTwoStillOpensTheGap)
{
    ListWindow w(kFive);
    const auto controller = DragDestinationViewListItemController::Create(2);
    ASSERT_NE(controller, nullptr);
    w.list->setDragDestinationView(controller->row());
    w.list->registerForDraggedTypes({kType});
    Drag drag(w.list);
    ASSERT_TRUE(drag.Enter(Lower(w.Row(1))));
    EXPECT_EQ(controller->row()->frame(), QRectF(0, 20, 200, 12));
    EXPECT_EQ(w.Row(2)->frame().top(), 32);
}
} // namespace
