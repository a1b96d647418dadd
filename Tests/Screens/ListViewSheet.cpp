// Lists as they look: a single selection, a range selection, the drop marker in both styles
// opening a gap, and a row highlighted as the drop target. The probes check the selection
// colour, the marker's line and the highlight.
#include <gtest/gtest.h>

#include <QPainter>

#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "ScreenRegistry.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "Views/DragDestinationViewListItem.h"
#include "Views/ViewList.h"
#include "Views/ViewListItem.h"
#include "Views/ViewListProtocol.h"

namespace
{
constexpr double kListWidth = 150;
constexpr double kHeight = 130;
const QStringList kTitles = {u"Activate Application"_qs, u"Insert Text"_qs, u"Pause"_qs,
                             u"Type a Keystroke"_qs, u"Display Text"_qs};

class TitledRow : public ViewListItem
{
public:
    using ViewListItem::ViewListItem;
    QString title;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ViewListItem::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(selected() ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
    }
};

class RowController : public ViewListItemProtocol
{
public:
    ViewListItem* view() const override { return row; }
    std::optional<QString> viewListItemTypeAheadString() override { return row->title; }
    TitledRow* row = nullptr;
};

class AcceptingOwner : public ViewListProtocol
{
public:
    std::optional<uint64_t> viewListDraggingEntered(ViewList*, const QVDraggingInfo&) override { return 1; }
};

class ListSheet : public QVWindow
{
public:
    ListSheet() : QVWindow(QRectF(100, 100, 5 * (kListWidth + 10) + 10, kHeight + 20))
    {
        setObjectName(u"ListSheet"_qs);
        owner = std::make_shared<AcceptingOwner>();
        for (int i = 0; i < 5; ++i)
            lists.push_back(AddList(i));
        lists[0]->setSingleSelectedView(lists[0]->viewAtIndex(1, false));
        lists[1]->setSelectedViewsBetweenView(lists[1]->viewAtIndex(1, false),
                                              lists[1]->viewAtIndex(3, false));
        for (int style : {0, 1})
        {
            ViewList* list = lists[size_t(2 + style)];
            auto marker = DragDestinationViewListItemController::Create(style);
            markers.push_back(marker);
            list->setDragDestinationView(marker->row());
            DragOver(list, list->viewAtIndex(1, false));
        }
        DragOver(lists[4], lists[4]->viewAtIndex(2, false));
    }

    ViewList* AddList(int index)
    {
        auto* scroll = new QVScrollView(QRectF(10 + index * (kListWidth + 10), 10, kListWidth, kHeight));
        contentView()->addSubview(scroll);
        auto* list = new ViewList(QRectF(0, 0, kListWidth, kHeight));
        list->setObjectName(QStringLiteral("list%1").arg(index));
        list->setAllowMultipleSelections(true);
        list->setDelegate(owner);
        scroll->setDocumentView(list);
        for (const QString& title : kTitles)
        {
            auto controller = std::make_shared<RowController>();
            controller->row = new TitledRow(QRectF(0, 0, kListWidth, 22), controller);
            controller->row->title = title;
            list->addViewListItem(controller->row);
            controller->row->setDestinationIndex(int64_t(controllers.size()));
            controllers.push_back(controller);
        }
        list->swish(false);
        return list;
    }

    static void DragOver(ViewList* list, ViewListItem* row)
    {
        QVDraggingInfo info;
        info.locationInWindow = list->convertPointToWindow(QPointF(20, row->frame().bottom() - 4));
        list->draggingEntered(info);
    }

    std::shared_ptr<AcceptingOwner> owner;
    std::vector<ViewList*> lists;
    std::vector<std::shared_ptr<RowController>> controllers;
    std::vector<std::shared_ptr<DragDestinationViewListItemController>> markers;
};

TEST(ListViewSheet, SelectionMarkerAndHighlightAreDrawnWhereTheRowsAre)
{
    ListSheet sheet;
    sheet.show();
    const QImage image = sheet.grab().toImage();
    const QColor highlight = sheet.palette().color(QPalette::Inactive, QPalette::Highlight);
    const auto pixel = [&](ViewList* list, ViewListItem* row, QPointF point)
    { return TestSupport::PixelAt(image, &sheet, row, point).rgb(); };
    ViewList* single = sheet.lists[0];
    EXPECT_EQ(pixel(single, single->viewAtIndex(1, false), QPointF(140, 3)), highlight.rgb());
    EXPECT_NE(pixel(single, single->viewAtIndex(2, false), QPointF(140, 3)), highlight.rgb());
    ViewList* range = sheet.lists[1];
    for (size_t i = 1; i <= 3; ++i)
        EXPECT_EQ(pixel(range, range->viewAtIndex(i, false), QPointF(140, 3)), highlight.rgb()) << i;

    // The style-1 marker sits in the gap after row 2: its line at its rounded middle.
    DragDestinationViewListItem* marker = sheet.markers[1]->row();
    ASSERT_EQ(marker->viewList(), sheet.lists[3]);
    EXPECT_EQ(marker->frame().top(), 44);
    EXPECT_EQ(sheet.lists[3]->viewAtIndex(2, false)->frame().top(), 44 + marker->frame().height());
    const double middle = std::round(2 + (marker->frame().height() - 4) / 2);
    EXPECT_EQ(TestSupport::PixelAt(image, &sheet, marker, QPointF(75, middle)).rgb(),
              NamedColors::csDrag().Resolve().rgb());

    ViewList* target = sheet.lists[4];
    EXPECT_TRUE(target->viewAtIndex(2, false)->dragHighlight());
    EXPECT_NE(pixel(target, target->viewAtIndex(2, false), QPointF(140, 3)),
              pixel(target, target->viewAtIndex(1, false), QPointF(140, 3)));
}
} // namespace

QV_REGISTER_SCREEN(ListView, "ListView")
{
    return std::make_unique<ListSheet>();
}
