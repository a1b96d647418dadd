// The small views windows place in layouts or make in code: labels keep their look through new
// text, colour fills, clicks passing through, Tab moving a list's selection, and the focus-ring
// container, each through the real widgets.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>

#include "HIFramework/BasicColorView.h"
#include "HIFramework/FlippedView.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RenameContainerFocusRing.h"
#include "HIFramework/ScrollContainerBasicTextView.h"
#include "HIFramework/ScrollContainerWithFocusRing.h"
#include "HIFramework/WindowDragableImageView.h"
#include "HIFramework/XiblessLabelView.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Keyboard/Modifiers.h"

namespace
{
QFont BoldFont()
{
    QFont font(QStringLiteral("DejaVu Sans"), 13);
    font.setBold(true);
    return font;
}

QColor Pixel(QWidget* view, int x, int y)
{
    return view->grab().toImage().pixelColor(x, y);
}

// Counts the clicks that reach it.
class Catcher : public QVView
{
public:
    using QVView::QVView;
    int clicks = 0;
    void mouseDown(const QVMouseEvent&) override { ++clicks; }
};

class SelectionDelegate : public ScrollContainerBasicTextViewProtocol
{
public:
    SelectionDelegate(std::optional<bool> advance, std::optional<bool> retreat)
        : mAdvance(advance), mRetreat(retreat)
    {
    }
    std::optional<bool> AdvanceSelection(ScrollContainerBasicTextView*) override
    {
        ++advanced;
        return mAdvance;
    }
    std::optional<bool> RetreatSelection(ScrollContainerBasicTextView*) override
    {
        ++retreated;
        return mRetreat;
    }
    int advanced = 0;
    int retreated = 0;

private:
    std::optional<bool> mAdvance;
    std::optional<bool> mRetreat;
};
} // namespace

TEST(BasicViews, ALabelKeepsItsFontAndColourThroughNewText)
{
    std::unique_ptr<XiblessLabelView> styled(XiblessLabelView::xiblessLabelViewWithFrame(
        QRectF(0, 0, 200, 20), QStringLiteral("Old"), BoldFont(), QVColor(Qt::red)));
    styled->setStringValue(QStringLiteral("Brand new text"));
    EXPECT_EQ(styled->stringValue(), QStringLiteral("Brand new text"));
    ASSERT_TRUE(styled->attributes());
    EXPECT_EQ(styled->attributes()->font, BoldFont());
    EXPECT_EQ(styled->attributes()->foregroundColor->Resolve(), QColor(Qt::red));
    ASSERT_TRUE(styled->attributes()->paragraphStyle);
    EXPECT_EQ(styled->attributes()->paragraphStyle->lineBreakMode, 4);

    XiblessLabelView plain(QRectF(0, 0, 200, 20));
    EXPECT_FALSE(plain.attributes());
    plain.setStringValue(QStringLiteral("Plain"));
    ASSERT_TRUE(plain.attributes());
    EXPECT_TRUE(plain.attributes()->isEmpty());
    // A font or colour given as none changes nothing.
    plain.setFont(std::nullopt);
    plain.setColor(std::nullopt);
    EXPECT_TRUE(plain.attributes()->isEmpty());
    plain.setColor(QVColor(Qt::blue));
    EXPECT_EQ(plain.attributes()->foregroundColor->Resolve(), QColor(Qt::blue));
    plain.setStringValue(std::nullopt);
    EXPECT_FALSE(plain.stringValue());
    plain.addAttributes(QVLabelTextAttributes{BoldFont(), {}, {}, {}});
    EXPECT_FALSE(plain.attributes());
}

TEST(BasicViews, DesiredSizesRoundUpInSinglePrecision)
{
    struct Case
    {
        QSizeF measured;
        QSizeF desired;
    } cases[] = {
        {{40.2, 14.6}, {41, 15}},
        {{41, 15}, {41, 15}},
        // Below single precision's resolution at 41: already whole.
        {{41.000000001, 15.0000000001}, {41, 15}},
        {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvr::RoundedUpSize(c.measured), c.desired)
            << c.measured.width() << " x " << c.measured.height();
}

TEST(BasicViews, ALabelPositionedFromTheRightStaysAtTheTopRight)
{
    FlippedView superview(QRectF(0, 0, 300, 100));
    auto* label = XiblessLabelView::xiblessLabelViewWithFrame(QRectF(), QStringLiteral("Recording"),
                                                              BoldFont(), QVColor(Qt::black));
    superview.addSubview(label);
    label->positionFromRight(8, 6);
    const QSizeF desired = label->desiredSize();
    ASSERT_GT(desired.width(), 0);
    EXPECT_EQ(label->frame(), QRectF(292 - desired.width(), 6, desired.width(), desired.height()));
    EXPECT_EQ(label->autoresizingMask(), 33u);

    superview.setFrameSize(QSizeF(360, 140));
    EXPECT_EQ(label->frame(), QRectF(352 - desired.width(), 6, desired.width(), desired.height()));
}

TEST(BasicViews, ALongLabelIsCutOffAtTheEndWithAnEllipsis)
{
    const QString text = QStringLiteral("A label much longer than the frame it is drawn in");
    std::unique_ptr<XiblessLabelView> cut(XiblessLabelView::xiblessLabelViewWithFrame(
        QRectF(0, 0, 90, 20), text, QFont(QStringLiteral("DejaVu Sans"), 12), QVColor(Qt::black)));
    const QString elided =
        QFontMetricsF(QFont(QStringLiteral("DejaVu Sans"), 12)).elidedText(text, Qt::ElideRight, 90);
    ASSERT_TRUE(elided.endsWith(QChar(0x2026)));
    // The same text already ending in the ellipsis, drawn without any cutting.
    QVLabelTextAttributes attributes;
    attributes.font = QFont(QStringLiteral("DejaVu Sans"), 12);
    attributes.foregroundColor = QVColor(Qt::black);
    std::unique_ptr<XiblessLabelView> reference(
        XiblessLabelView::xiblessLabelViewWithFrame(QRectF(0, 0, 90, 20), elided, attributes));
    EXPECT_EQ(cut->grab().toImage(), reference->grab().toImage());
}

TEST(BasicViews, FillsFollowNamedColoursAndStopShortOfTheRightInset)
{
    const QString name = QStringLiteral("Clickable Pressed Blue");
    const QColor named = NamedColors::clickablePressedBlue().Resolve();
    FlippedView view(QRectF(0, 0, 100, 40));
    view.setNamedColor(name);
    view.setFillInsetRight(10);
    EXPECT_EQ(Pixel(&view, 85, 20).rgb(), named.rgb());
    const QColor unfilled = Pixel(&view, 95, 20);
    EXPECT_NE(unfilled.rgb(), named.rgb());

    view.setNamedColor(QString());
    EXPECT_FALSE(view.color());
    EXPECT_EQ(Pixel(&view, 50, 20), unfilled);

    view.setNamedColor(name);
    view.setColor(QVColor(Qt::green));
    EXPECT_FALSE(view.namedColor());
    EXPECT_EQ(Pixel(&view, 50, 20).rgb(), QColor(Qt::green).rgb());

    BasicColorView swatch(QRectF(0, 0, 20, 20));
    EXPECT_EQ(Pixel(&swatch, 10, 10).rgb(), QColor(Qt::black).rgb());
    swatch.setNamedColor(name);
    EXPECT_EQ(Pixel(&swatch, 10, 10).rgb(), named.rgb());
    swatch.setNamedColor(QString());
    EXPECT_EQ(Pixel(&swatch, 10, 10).rgb(), QColor(Qt::black).rgb());
}

TEST(BasicViews, ClicksPassThroughAViewThatDisablesHitTesting)
{
    for (const bool disable : {false, true})
    {
        SCOPED_TRACE(disable ? "disabled" : "enabled");
        QVWindow window(QRectF(100, 100, 200, 100));
        auto* behind = new Catcher(QRectF(0, 0, 200, 100));
        window.contentView()->addSubview(behind);
        auto* overlay = new FlippedView(QRectF(20, 20, 120, 60));
        window.contentView()->addSubview(overlay);
        auto* inside = new Catcher(QRectF(10, 10, 60, 30));
        overlay->addSubview(inside);
        overlay->setDisableHitTesting(disable);
        ASSERT_TRUE(TestSupport::ActivateForTest(&window));

        const QPoint point = inside->mapTo(&window, QPoint(5, 5));
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, point);
        EXPECT_EQ(inside->clicks, disable ? 0 : 1);
        EXPECT_EQ(behind->clicks, disable ? 1 : 0);
    }
}

TEST(BasicViews, TabKeysMoveTheSelectionOnlyWhenTheDelegateTakesThem)
{
    struct Case
    {
        const char* name;
        QString characters;
        uint64_t flags;
        std::optional<bool> advance, retreat;
        bool consumed;
        int advanced, retreated;
    } cases[] = {
        {"tab advances", QStringLiteral("\t"), 0, true, true, true, 1, 0},
        {"shift-tab retreats", QStringLiteral("\t"), kCocoaShift, true, true, true, 0, 1},
        {"back tab retreats", QString(QChar(25)), kCocoaShift, true, true, true, 0, 1},
        {"shift-tab without retreat", QStringLiteral("\t"), kCocoaShift, true, std::nullopt, false, 0, 1},
        {"back tab without retreat", QString(QChar(25)), 0, true, std::nullopt, false, 0, 1},
        {"tab not handled", QStringLiteral("\t"), 0, false, true, false, 1, 0},
        {"control-tab", QStringLiteral("\t"), kCocoaControl, true, true, false, 0, 0},
        {"option-tab", QStringLiteral("\t"), kCocoaOption, true, true, false, 0, 0},
        {"command-tab", QStringLiteral("\t"), kCocoaCommand, true, true, false, 0, 0},
        {"a letter", QStringLiteral("a"), 0, true, true, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScrollContainerBasicTextView view(QRectF(0, 0, 200, 80));
        SelectionDelegate delegate(c.advance, c.retreat);
        view.setDelegate(&delegate);
        const QVKeyEvent event(QVEventType::KeyDown, c.characters, c.characters, 48, c.flags, false);
        EXPECT_EQ(view.HandleKeyDown(event), c.consumed);
        EXPECT_EQ(delegate.advanced, c.advanced);
        EXPECT_EQ(delegate.retreated, c.retreated);
    }
    ScrollContainerBasicTextView lone(QRectF(0, 0, 200, 80));
    EXPECT_FALSE(lone.HandleKeyDown(QVKeyEvent(QVEventType::KeyDown, "\t", "\t", 48, 0, false)));
}

TEST(BasicViews, TypedTabsReachTheTextOnlyWhenTheDelegateDeclines)
{
    QVWindow window(QRectF(100, 100, 240, 120));
    auto* view = new ScrollContainerBasicTextView(QRectF(10, 10, 200, 80));
    window.contentView()->addSubview(view);
    SelectionDelegate delegate(true, std::nullopt);
    view->setDelegate(&delegate);
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    ASSERT_TRUE(window.makeFirstResponder(view->textEdit()));

    QTest::keyClick(view->textEdit(), Qt::Key_Tab);
    EXPECT_EQ(delegate.advanced, 1);
    EXPECT_EQ(view->string(), QString());
    // Control is Meta here: the text view gets the key, the delegate is not asked.
    QTest::keyClick(view->textEdit(), Qt::Key_Tab, Qt::MetaModifier);
    EXPECT_EQ(delegate.advanced, 1);

    SelectionDelegate declining(false, false);
    view->setDelegate(&declining);
    QTest::keyClick(view->textEdit(), Qt::Key_Tab);
    EXPECT_EQ(declining.advanced, 1);
    EXPECT_TRUE(view->string().contains(QLatin1Char('\t')));
}

TEST(BasicViews, TheFocusRingContainerShowsAndHidesItsScrollViewInOrder)
{
    ScrollContainerWithFocusRing container(QRectF(0, 0, 200, 100));
    auto* scroll = new QVScrollView(QRectF(4, 4, 192, 92));
    container.addSubview(scroll);
    auto* document = new QVView(QRectF(0, 0, 192, 400));
    scroll->setDocumentView(document);
    EXPECT_EQ(container.scrollView(), scroll);
    EXPECT_EQ(container.documentView(), document);

    container.setHidden(true);
    EXPECT_TRUE(container.isHidden());
    EXPECT_TRUE(scroll->isHidden());
    container.setHidden(false);
    EXPECT_FALSE(container.isHidden());
    EXPECT_FALSE(scroll->isHidden());

    container.addSubview(new QVView(QRectF(0, 0, 5, 5)));
    EXPECT_EQ(container.scrollView(), nullptr);
    ScrollContainerWithFocusRing empty(QRectF(0, 0, 10, 10));
    empty.setHidden(true);
    EXPECT_EQ(empty.scrollView(), nullptr);
}

TEST(BasicViews, LayoutsBuildEveryBasicViewButTheLabel)
{
    const char* json = R"({
      "owner": "QVWindowController",
      "objects": [ { "class": "QVWindow", "id": "window", "frame": [100, 100, 400, 300], "subviews": [
        { "class": "FlippedView", "id": "flipped", "frame": [0, 100, 200, 100], "namedColor": "Clickable Pressed Blue",
          "fillInsetRight": 12, "subviews": [ { "class": "QVView", "id": "inner", "frame": [0, 0, 50, 20] } ] },
        { "class": "BasicColorView", "id": "swatch", "frame": [210, 10, 20, 20] },
        { "class": "WindowDragableImageView", "id": "image", "frame": [240, 10, 32, 32] },
        { "class": "ScrollContainerWithFocusRing", "id": "container", "frame": [10, 210, 180, 80], "subviews": [
          { "class": "QVScrollView", "id": "scroll", "frame": [3, 3, 174, 74] } ] },
        { "class": "RenameContainerFocusRing", "id": "rename", "frame": [210, 250, 100, 24] },
        { "class": "ScrollContainerBasicTextView", "id": "text", "frame": [210, 100, 150, 80] }
      ] } ] })";
    const auto layout = QVLayoutLoader::Parse(json, QStringLiteral("BasicViews"));
    ASSERT_TRUE(layout) << layout.error().toStdString();
    QObject owner;
    const auto built = QVLayoutLoader::Instantiate(**layout, &owner);
    ASSERT_TRUE(built) << built.error().toStdString();
    std::unique_ptr<QObject> window(built->objectsById.value("window"));

    auto* flipped = qobject_cast<FlippedView*>(built->objectsById.value("flipped"));
    ASSERT_TRUE(flipped);
    EXPECT_EQ(flipped->namedColor(), QStringLiteral("Clickable Pressed Blue"));
    EXPECT_EQ(flipped->fillInsetRight(), 12);
    // Laid out bottom-up in the file, turned top-down once as it woke.
    EXPECT_EQ(qobject_cast<QVView*>(built->objectsById.value("inner"))->frame(), QRectF(0, 80, 50, 20));
    EXPECT_EQ(built->objectsById.value("scroll")->property("focusRingType"), QStringLiteral("exterior"));
    EXPECT_TRUE(
        qobject_cast<WindowDragableImageView*>(built->objectsById.value("image"))->mouseDownCanMoveWindow());
    EXPECT_TRUE(qobject_cast<BasicColorView*>(built->objectsById.value("swatch")));
    EXPECT_TRUE(qobject_cast<RenameContainerFocusRing*>(built->objectsById.value("rename")));
    EXPECT_TRUE(qobject_cast<ScrollContainerBasicTextView*>(built->objectsById.value("text")));

    EXPECT_FALSE(QVLayoutLoader::MetaObjectForClass(QStringLiteral("XiblessLabelView")));
}

TEST(BasicViews, DraggingTheImageMovesItsBorderlessWindow)
{
    QVWindow window(QRectF(100, 100, 120, 80));
    window.setWindowFlag(Qt::FramelessWindowHint);
    auto* image = new WindowDragableImageView(QRectF(10, 10, 48, 48));
    window.contentView()->addSubview(image);
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    const QPoint before = window.pos();

    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(image, QPoint(40, 30));
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(40, 30));
    // Offscreen there is no window manager to hand the move to: the window follows the pointer.
    EXPECT_EQ(window.pos(), before + QPoint(30, 20));
}
