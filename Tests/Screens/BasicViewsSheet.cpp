// Every basic view in one window, and the animating cells' looks at states 0, 0.5 and 1, so they
// can be looked at; the probes check the drawing rules the views state.
#include <gtest/gtest.h>

#include <QPainter>

#include "HIFramework/AnimatingDisclosureCell.h"
#include "HIFramework/AnimatingLayoutOrderCell.h"
#include "HIFramework/BasicColorView.h"
#include "HIFramework/FlippedView.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVTextView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RenameContainerFocusRing.h"
#include "HIFramework/ScrollContainerBasicTextView.h"
#include "HIFramework/ScrollContainerWithFocusRing.h"
#include "HIFramework/WindowDragableImageView.h"
#include "HIFramework/XiblessLabelView.h"
#include "ScreenRegistry.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
const QString kFillName = QStringLiteral("Clickable Pressed Blue");

template <typename View> View* Add(QVView* parent, View* view, const char* name)
{
    view->setObjectName(QString::fromLatin1(name));
    parent->addSubview(view);
    return view;
}

std::unique_ptr<QVWindow> BuildBasicViews()
{
    auto window = std::make_unique<QVWindow>(QRectF(100, 100, 420, 260));
    QVView* content = window->contentView();
    QFont bold(QStringLiteral("DejaVu Sans"), 13);
    bold.setBold(true);
    Add(content,
        XiblessLabelView::xiblessLabelViewWithFrame(QRectF(10, 226, 200, 20),
                                                    QStringLiteral("Bold red label"), bold, QVColor(Qt::red)),
        "label");
    Add(content,
        XiblessLabelView::xiblessLabelViewWithFrame(
            QRectF(220, 226, 90, 20), QStringLiteral("A label much longer than its frame"),
            QFont(QStringLiteral("DejaVu Sans"), 12), QVColor(Qt::black)),
        "truncated");

    auto* flipped = Add(content, new FlippedView(QRectF(10, 150, 180, 60)), "flipped");
    flipped->setNamedColor(kFillName);
    flipped->setFillInsetRight(30);
    Add(flipped, new QVView(QRectF(8, 8, 40, 20)), "flippedChild");
    Add(content, new BasicColorView(QRectF(200, 150, 40, 40)), "black");
    Add(content, new BasicColorView(QRectF(250, 150, 40, 40)), "named")->setNamedColor(kFillName);

    auto* image = Add(content, new WindowDragableImageView(QRectF(300, 150, 48, 48)), "image");
    image->setImage(QVImage::Drawn(QSizeF(48, 48), [](QPainter& painter, const QRectF& rect)
                                   { painter.fillRect(rect.adjusted(4, 4, -4, -4), QColor(70, 130, 180)); }));

    auto* text = Add(content, new ScrollContainerBasicTextView(QRectF(10, 60, 180, 80)), "text");
    text->setString(QStringLiteral("Tab moves the selection;\nother keys type."));
    text->awakeFromUnarchiving();

    auto* container = Add(content, new ScrollContainerWithFocusRing(QRectF(200, 60, 150, 80)), "container");
    auto* scroll = Add(container, new QVScrollView(QRectF(4, 4, 142, 72)), "scroll");
    scroll->setHasVerticalScroller(true);
    auto* document = new QVTextView(QRectF(0, 0, 130, 200));
    document->setString(QStringLiteral("The scroll view has the keys: the ring goes round it."));
    scroll->setDocumentView(document);
    container->awakeFromNib();

    auto* rename = Add(content, new RenameContainerFocusRing(QRectF(10, 14, 180, 30)), "rename");
    Add(rename, new QVTextField(QRectF(3, 3, 174, 24)), "renameField")
        ->setStringValue(QStringLiteral("Macro name"));
    // The scroll view has the keys, so its container draws the ring.
    window->makeFirstResponder(document);
    return window;
}

// The cells drawn at states 0, 0.5 and 1, each in a bottom-up and a top-down frame.
class CellSheet : public QWidget
{
public:
    static constexpr int kCell = 32;
    static constexpr int kGap = 8;
    static constexpr double kStates[] = {0, 0.5, 1};

    CellSheet() { setFixedSize(6 * (kCell + kGap) + kGap, 2 * (kCell + kGap) + kGap); }

    // Where the cell of `row` (0 disclosure, 1 layout order) is drawn at state index `column`,
    // flipped or not, in the sheet's pixels.
    static QRect CellRect(int row, int column, bool flipped)
    {
        const int index = column * 2 + (flipped ? 1 : 0);
        return QRect(kGap + index * (kCell + kGap), kGap + row * (kCell + kGap), kCell, kCell);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        AnimatingDisclosureCell disclosure;
        AnimatingLayoutOrderCell layoutOrder;
        AnimatingButtonCell* cells[] = {&disclosure, &layoutOrder};
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                for (const bool flipped : {false, true})
                {
                    const QRect place = CellRect(row, column, flipped);
                    painter.save();
                    // The frame in its view's own coordinates: bottom-up unless flipped.
                    painter.translate(place.topLeft());
                    if (!flipped)
                    {
                        painter.translate(0, kCell);
                        painter.scale(1, -1);
                    }
                    cells[row]->drawAnimatedFrameWithFrame(painter, QRectF(0, 0, kCell, kCell), flipped, true,
                                                           kStates[column], 0);
                    painter.restore();
                }
    }
};

QColor At(const QImage& image, const QRect& cell, double gridX, double gridYFromTop)
{
    return image.pixelColor(cell.x() + int(gridX * cell.width() / 16),
                            cell.y() + int(gridYFromTop * cell.height() / 16));
}
} // namespace

QV_REGISTER_SCREEN(BasicViews, "BasicViews")
{
    return BuildBasicViews();
}

QV_REGISTER_SCREEN(AnimatingCells, "AnimatingCells")
{
    return std::make_unique<CellSheet>();
}

TEST(BasicViewsSheet, FillsStopShortOfTheInsetAndASwatchWithoutColourIsBlack)
{
    const std::unique_ptr<QVWindow> window = BuildBasicViews();
    window->show();
    const QImage image = window->grab().toImage();
    const auto* flipped = window->findChild<FlippedView*>(QStringLiteral("flipped"));
    const QColor fill = NamedColors::clickablePressedBlue().Resolve();
    EXPECT_EQ(TestSupport::PixelAt(image, window.get(), flipped, QPointF(149, 30)).rgb(), fill.rgb());
    EXPECT_NE(TestSupport::PixelAt(image, window.get(), flipped, QPointF(151, 30)).rgb(), fill.rgb());
    EXPECT_NE(TestSupport::PixelAt(image, window.get(), flipped, QPointF(178, 30)).rgb(), fill.rgb());

    const auto* black = window->findChild<BasicColorView*>(QStringLiteral("black"));
    const auto* named = window->findChild<BasicColorView*>(QStringLiteral("named"));
    EXPECT_EQ(TestSupport::PixelAt(image, window.get(), black, QPointF(20, 20)).rgb(),
              QColor(Qt::black).rgb());
    EXPECT_EQ(TestSupport::PixelAt(image, window.get(), named, QPointF(20, 20)).rgb(), fill.rgb());
}

TEST(BasicViewsSheet, TheRingGoesRoundTheScrollViewOnlyWhileItHasTheKeys)
{
    const std::unique_ptr<QVWindow> window = BuildBasicViews();
    window->show();
    const auto* container = window->findChild<ScrollContainerWithFocusRing*>(QStringLiteral("container"));
    // Just outside the scroll view's left edge (it starts 4 points in).
    const QPointF beside(2.5, 40);
    const QColor ring = TestSupport::PixelAt(window->grab().toImage(), window.get(), container, beside);
    ASSERT_TRUE(window->makeFirstResponder(window->findChild<QVTextField*>(QStringLiteral("renameField"))));
    const QColor without = TestSupport::PixelAt(window->grab().toImage(), window.get(), container, beside);
    EXPECT_EQ(without, window->palette().color(QPalette::Window));
    EXPECT_NE(ring, without);
}

TEST(BasicViewsSheet, TheChevronPointsRightAtRestAndDownWhenOnInATopDownView)
{
    CellSheet sheet;
    sheet.show();
    const QImage image = sheet.grab().toImage();
    const auto ink = [](const QColor& color) { return color.lightness() < 200; };
    // Grid y counted from the top of the cell's pixels.
    const QRect off = CellSheet::CellRect(0, 0, true);
    EXPECT_TRUE(ink(At(image, off, 9.8, 8))); // the tip, to the right
    EXPECT_FALSE(ink(At(image, off, 6, 8)));  // open on the left
    const QRect on = CellSheet::CellRect(0, 2, true);
    EXPECT_TRUE(ink(At(image, on, 8, 9.8))); // the tip, below the centre
    EXPECT_FALSE(ink(At(image, on, 8, 6)));  // open above
    const QRect onBottomUp = CellSheet::CellRect(0, 2, false);
    EXPECT_TRUE(ink(At(image, onBottomUp, 8, 16 - 9.8))); // up in a bottom-up view
}

TEST(BasicViewsSheet, TheArrowHeadCollapsesHalfwayThroughTheMorph)
{
    CellSheet sheet;
    sheet.show();
    const QImage image = sheet.grab().toImage();
    const QColor stroke = NamedColors::aloStrokeEnabledBlended(0);
    const QColor background = NamedColors::aloBackgroundEnabledBlended(0);
    // (13.5, 5.5) lies inside the head at state 0; at 0.5 its corners (12, 3) and (15, 6) have
    // met at (12.5, 3.5) and the head encloses nothing.
    const double x = 13.5, yFromTop = 16 - 5.5;
    EXPECT_EQ(At(image, CellSheet::CellRect(1, 0, false), x, yFromTop).rgb(), stroke.rgb());
    EXPECT_EQ(At(image, CellSheet::CellRect(1, 1, false), x, yFromTop).rgb(), background.rgb());
}

TEST(BasicViewsSheet, AButtonPaintsItsChevronThroughItsCellInItsOwnCoordinates)
{
    const auto ink = [](const QColor& color) { return color.lightness() < 200; };
    for (const bool flipped : {false, true})
    {
        SCOPED_TRACE(flipped ? "top-down" : "bottom-up");
        QVView background(QRectF(0, 0, 32, 32));
        background.setAutoFillBackground(true);
        background.setPalette(QPalette(Qt::white));
        auto* button = new QVButton(QRectF(0, 0, 32, 32));
        button->setButtonType(QVButton::PushOnPushOff);
        button->setFlipped(flipped);
        button->setCell(std::make_unique<AnimatingDisclosureCell>());
        button->setState(1);
        background.addSubview(button);
        background.show();
        const QImage image = background.grab().toImage();
        // On: the tip points down in the picture of a top-down button, up in a bottom-up one.
        const QRect cell(0, 0, 32, 32);
        EXPECT_TRUE(ink(At(image, cell, 8, flipped ? 9.8 : 16 - 9.8)));
        EXPECT_FALSE(ink(At(image, cell, 8, flipped ? 6 : 16 - 6)));
    }
}
