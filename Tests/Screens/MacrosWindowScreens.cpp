// The Macros window from its layout in each detail kind, and the square toggle at rest, halfway
// and on; the lines between the columns and the bars under them are probed where the dividers
// put them.
#include <gtest/gtest.h>

#include <QPainter>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "MacrosWindow/AnimatingSquareToggleCell.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowHTML.h"
#include "ScreenRegistry.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
enum class MacrosWindowDetail
{
    Page,
    Group,
    SmartGroup,
    Macro,
};

// The window, owning its controller, showing `detail` with the dividers at 220 and 560.
std::unique_ptr<QWidget> BuildMacrosWindow(MacrosWindowDetail detail, MacrosWindowController** outController = nullptr)
{
    QVLayoutLoader::InstallToolkitClasses();
    MacrosWindowController::InstallClasses();
    MacrosWindowController* controller = MacrosWindowController::Create(
        {{QStringLiteral("SplitView"), QVariantList{220.0, 560.0}},
         {QStringLiteral("WindowPositionAndSize"), QStringLiteral("{{100, 100}, {1100, 640}}")}});
    if (!controller)
        return std::make_unique<QWidget>();
    switch (detail)
    {
    case MacrosWindowDetail::Page:
        controller->displayDetailWebContent(MacrosWindowHTML::MultipleSelections());
        break;
    case MacrosWindowDetail::Group:
        controller->showGroupEditDetail();
        break;
    case MacrosWindowDetail::SmartGroup:
        controller->showSmartGroupEditDetail();
        break;
    case MacrosWindowDetail::Macro:
        controller->showMacroEditDetail();
        break;
    }
    QVWindow* window = controller->window();
    // The window goes first and takes its controller with it (a controller would take its
    // window).
    controller->setWindow(nullptr);
    controller->setParent(window);
    if (outController)
        *outController = controller;
    return std::unique_ptr<QWidget>(window);
}

// Three square toggles side by side, at state 0, 0.5 and 1, drawn as a key window draws them.
class SquareToggleSheet : public QWidget
{
public:
    static constexpr int kSide = 40;
    static constexpr int kGap = 10;
    SquareToggleSheet() { resize(3 * kSide + 4 * kGap, kSide + 2 * kGap); }
    static QRectF CellRect(int index) { return QRectF(kGap + index * (kSide + kGap), kGap, kSide, kSide); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        AnimatingSquareToggleCell cell;
        const double states[3] = {0, 0.5, 1};
        for (int i = 0; i < 3; ++i)
            cell.drawAnimatedFrameWithFrame(painter, CellRect(i), true, true, states[i], 0);
    }
};

QColor AccentFill()
{
    return AnimatingSquareToggleCell::ColoursFor(false, true, 1, 0, AnimatingSquareToggleCell::AccentColour()).fill;
}
} // namespace

QV_REGISTER_SCREEN(MacrosWindowPage, "MacrosWindowPage")
{
    return BuildMacrosWindow(MacrosWindowDetail::Page);
}

QV_REGISTER_SCREEN(MacrosWindowGroupEditor, "MacrosWindowGroupEditor")
{
    return BuildMacrosWindow(MacrosWindowDetail::Group);
}

QV_REGISTER_SCREEN(MacrosWindowSmartGroupEditor, "MacrosWindowSmartGroupEditor")
{
    return BuildMacrosWindow(MacrosWindowDetail::SmartGroup);
}

QV_REGISTER_SCREEN(MacrosWindowMacroEditor, "MacrosWindowMacroEditor")
{
    return BuildMacrosWindow(MacrosWindowDetail::Macro);
}

QV_REGISTER_SCREEN(MacrosWindowSquareToggles, "MacrosWindowSquareToggles")
{
    return std::make_unique<SquareToggleSheet>();
}

TEST(MacrosWindowScreens, TheDividerLinesAndTheColumnBarsFollowTheDividers)
{
    MacrosWindowController* controller = nullptr;
    const std::unique_ptr<QWidget> window = BuildMacrosWindow(MacrosWindowDetail::Page, &controller);
    ASSERT_NE(controller, nullptr);
    window->show();
    const QImage image = window->grab().toImage();
    const QColor line = NamedColors::editorBoxFrame().Resolve();
    TzSplitView* split = controller->splitView();
    for (const double divider : {220.0, 560.0})
    {
        // The one-point gap right of each column is the line's.
        EXPECT_EQ(TestSupport::PixelAt(image, window.get(), split, QPointF(divider + 0.5, 300)).rgb(), line.rgb())
            << divider;
        EXPECT_NE(TestSupport::PixelAt(image, window.get(), split, QPointF(divider - 2.5, 300)).rgb(), line.rgb())
            << divider;
    }
    EXPECT_EQ(controller->column1Buttons()->frame().x(), 221);
    EXPECT_EQ(controller->column2Buttons()->frame().x(), 561);
    EXPECT_EQ(controller->addActionsButton()->mapTo(window.get(), QPoint(0, 0)).x(), 561 + 5);
}

TEST(MacrosWindowScreens, TheToggleShowsTheStrikeAtRestAndTheHighlightWhenOn)
{
    SquareToggleSheet sheet;
    sheet.show();
    const QImage image = sheet.grab().toImage();
    const auto at = [&image](int index, double x, double y) {
        const QRectF cell = SquareToggleSheet::CellRect(index);
        return image.pixelColor(int(cell.x() + x), int(cell.y() + y));
    };
    // Off: the strike runs from the top-right corner to the bottom-left one, over a white fill.
    EXPECT_LT(at(0, 20, 20).lightness(), 230);
    EXPECT_EQ(at(0, 10, 10).rgb(), QColor(Qt::white).rgb());
    // On: filled with the highlight, the strike gone.
    EXPECT_EQ(at(2, 20, 20).rgb(), AccentFill().rgb());
    EXPECT_EQ(at(2, 10, 10).rgb(), AccentFill().rgb());
    // Halfway: between the two, the strike half seen.
    EXPECT_NE(at(1, 10, 10).rgb(), QColor(Qt::white).rgb());
    EXPECT_NE(at(1, 10, 10).rgb(), AccentFill().rgb());
}
