// The placeholder of an empty action list: plain, in the focused list of the key window, and
// with a drag hovering over it. The probes read the dash period along the top edge and the
// highlight fill.
#include <gtest/gtest.h>

#include <QLabel>

#include "Actions/Framework/HActionList.h"
#include "Descriptions/ActionColor.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "MacrosWindow/ActionList/ActionEmptyViewListDragTargetViewListItemController.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
class EmptyListScreenSource : public ActionViewListSource
{
public:
    void actionViewListChange(ActionViewListController*, const QString&) override {}
};

enum class EmptyListState
{
    Plain,
    Focused,
    DragHighlighted,
};

struct EmptyListScreen
{
    explicit EmptyListScreen(EmptyListState state)
    {
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        MacrosWindowController::InstallClasses();
        window = std::make_unique<QVWindow>(QRectF(100, 100, 420, 70));
        auto* scroll = new QVScrollView(QRectF(0, 0, 420, 70));
        window->contentView()->addSubview(scroll);
        list = new ViewList(QRectF(0, 0, 420, 60));
        scroll->setDocumentView(list);
        controller = std::make_unique<ActionViewListController>(list, &source);
        controller->setActions(std::make_shared<HActionList>());
        window->show();
        if (state == EmptyListState::Focused)
        {
            window->makeKeyWindow();
            window->makeFirstResponder(list);
        }
        if (state == EmptyListState::DragHighlighted)
            Placeholder()->setDragHighlight(true);
        TestSupport::RunMainLoopUntil([&] { return window->isVisible(); }, 5);
    }
    ActionEmptyViewListDragTargetViewListItem* Placeholder() const
    {
        return qobject_cast<ActionEmptyViewListDragTargetViewListItem*>(controller->emptyDragTarget()->view());
    }
    QImage Shot() const { return window->grab().toImage(); }

    EmptyListScreenSource source;
    std::unique_ptr<QVWindow> window;
    ViewList* list = nullptr;
    std::unique_ptr<ActionViewListController> controller;
};

std::unique_ptr<QWidget> EmptyListPicture(EmptyListState state)
{
    const EmptyListScreen screen(state);
    auto label = std::make_unique<QLabel>();
    label->setPixmap(screen.window->grab());
    label->adjustSize();
    return label;
}

int EmptyListDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}
} // namespace

QV_REGISTER_SCREEN(ActionEmptyList, "ActionEmptyList")
{
    return EmptyListPicture(EmptyListState::Plain);
}

QV_REGISTER_SCREEN(ActionEmptyListFocused, "ActionEmptyListFocused")
{
    return EmptyListPicture(EmptyListState::Focused);
}

QV_REGISTER_SCREEN(ActionEmptyListDragHighlighted, "ActionEmptyListDragHighlighted")
{
    return EmptyListPicture(EmptyListState::DragHighlighted);
}

TEST(ActionEmptyListScreens, TheDashesTheHighlightAndTheThickerOutline)
{
    struct Case
    {
        EmptyListState state;
        bool highlighted;
    };
    for (const Case c : {Case{EmptyListState::Plain, false}, Case{EmptyListState::DragHighlighted, true}})
    {
        SCOPED_TRACE(c.highlighted);
        const EmptyListScreen screen(c.state);
        ActionEmptyViewListDragTargetViewListItem* placeholder = screen.Placeholder();
        ASSERT_NE(placeholder, nullptr);
        ASSERT_FALSE(placeholder->isRowHidden());
        const QImage shot = screen.Shot();
        const QWidget* grabbed = screen.window.get();
        const QRectF box = ActionEmptyViewListDragTargetViewListItem::BoxRect(placeholder->bounds());

        // Inside: the highlight colour only under a drag.
        const QColor inside = TestSupport::PixelAt(shot, grabbed, placeholder, box.center());
        EXPECT_EQ(EmptyListDistance(inside, NamedColors::aevldtBackgroundHighlight().Resolve()) < 12, c.highlighted)
            << inside.name().toStdString();

        // Along the straight top edge (the outline runs half a point outside the box), the dashes
        // start every 10 points: 5 drawn, 5 left out. The scan may begin inside a dash, so the
        // first start it sees is not counted.
        const double y = box.top() - 0.5;
        const QColor outline = placeholder->outlineColor();
        std::vector<double> starts;
        bool wasDash = true;
        for (double x = box.left() + 8; x < box.right() - 8; x += 1)
        {
            const bool dash = EmptyListDistance(TestSupport::PixelAt(shot, grabbed, placeholder, QPointF(x, y)), outline) < 150;
            if (dash && !wasDash)
                starts.push_back(x);
            wasDash = dash;
        }
        ASSERT_GE(starts.size(), 10u);
        for (size_t i = 1; i < starts.size(); ++i)
            EXPECT_NEAR(starts[i] - starts[i - 1], 10.0, 1.0) << i;

        EXPECT_EQ(placeholder->outlineWidth(), c.highlighted ? 1.5 : 1.0);
    }
}
