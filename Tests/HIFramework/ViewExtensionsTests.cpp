// Neighbours pushed aside when a control changes width, bottom-up designs flipped once, menu text
// inserted into the field being edited, captures of a view, tree walks and descriptions.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Images/QVImageExtensions.h"

namespace
{
std::string Describe(const QRectF& rect)
{
    return "(" + std::to_string(rect.x()) + ", " + std::to_string(rect.y()) + ", " + std::to_string(rect.width()) +
           ", " + std::to_string(rect.height()) + ")";
}

struct NeighbourCase
{
    const char* name;
    QRectF frame;
    uint32_t mask;
    QRectF expected;
};

// A container with the control and one neighbour; answers the neighbour's frame after the move.
QRectF NeighbourAfter(const QRectF& control, bool fromRight, double add, const NeighbourCase& neighbourCase)
{
    QVView container(QRectF(0, 0, 600, 200));
    auto* grown = new QVView(control);
    container.addSubview(grown);
    auto* neighbour = new QVView(neighbourCase.frame);
    neighbour->setAutoresizingMask(neighbourCase.mask);
    container.addSubview(neighbour);
    if (fromRight)
        qvr::qvr_resizeHorizontallyForFrameFromRight(&container, control, add, grown);
    else
        qvr::qvr_resizeHorizontallyForFrame(&container, control, add, grown);
    EXPECT_EQ(grown->frame(), control) << "the control itself is skipped";
    return neighbour->frame();
}

class TextChangedField : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    int changes = 0;
    Q_INVOKABLE void doTextChangedAction() { ++changes; }
};

class FlippedDocumentInViewExtensions : public QVView
{
public:
    using QVView::QVView;
    bool isFlipped() const override { return true; }
};

class EarlyParent : public QVView
{
    Q_OBJECT
public:
    using QVView::QVView;
    int early = 0;
    Q_INVOKABLE void earlyAwakeFromNib() { ++early; }
};

class CaptureProbe : public QVView
{
public:
    using QVView::QVView;
    bool sawCapture = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        sawCapture = sawCapture || qvr::doingPDFImageWithSubviews();
        QPainter(this).fillRect(rect(), QColor(200, 30, 40));
    }
};
} // namespace

TEST(ViewExtensions, NeighboursOfAControlGrowingToTheRightMoveOrNarrowByTheirMask)
{
    // 100 wide at x = 20, 20 high at y = 10: its middle is (70, 20).
    const QRectF control(20, 10, 100, 20);
    const NeighbourCase cases[] = {
        {"flexible right margin moves", {200, 10, 50, 20}, QVView::MaxXMargin, {230, 10, 50, 20}},
        {"width sizable keeps its right edge", {200, 10, 100, 20}, QVView::WidthSizable, {230, 10, 70, 20}},
        {"flexible left margin stays", {200, 10, 50, 20}, QVView::MinXMargin, {200, 10, 50, 20}},
        {"left of the middle stays", {60, 10, 50, 20}, QVView::MaxXMargin, {60, 10, 50, 20}},
        {"left edge on the middle moves", {70, 0, 50, 20}, QVView::MaxXMargin, {100, 0, 50, 20}},
        {"not spanning the middle stays", {200, 21, 50, 20}, QVView::MaxXMargin, {200, 21, 50, 20}},
        {"no horizontal bit stays", {200, 10, 50, 20}, QVView::MinYMargin, {200, 10, 50, 20}},
    };
    for (const NeighbourCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Describe(NeighbourAfter(control, false, 30, c)), Describe(c.expected));
    }
}

TEST(ViewExtensions, NeighboursOfAControlGrowingToTheLeftNarrowOrMoveLeft)
{
    // 100 wide at x = 300: its middle is at x = 350; neighbours on its left.
    const QRectF control(300, 10, 100, 20);
    const NeighbourCase cases[] = {
        {"width sizable keeps its left edge", {20, 10, 100, 20}, QVView::WidthSizable, {20, 10, 70, 20}},
        {"flexible left margin moves left", {20, 10, 100, 20}, QVView::MinXMargin, {-10, 10, 100, 20}},
        {"flexible right margin stays", {20, 10, 100, 20}, QVView::MaxXMargin, {20, 10, 100, 20}},
        {"right of the middle stays", {340, 10, 40, 20}, QVView::MinXMargin, {340, 10, 40, 20}},
        {"middle outside the control's height stays", {20, 31, 100, 20}, QVView::MinXMargin, {20, 31, 100, 20}},
        {"middle on the control's top edge moves", {20, 20, 100, 20}, QVView::MinXMargin, {-10, 20, 100, 20}},
    };
    for (const NeighbourCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Describe(NeighbourAfter(control, true, 30, c)), Describe(c.expected));
    }
}

TEST(ViewExtensions, FlippingSubviewsHappensOnceAndSwapsTheVerticalMarginBits)
{
    QVView parent(QRectF(0, 0, 200, 100));
    auto* child = new QVView(QRectF(5, 10, 40, 20));
    child->setAutoresizingMask(QVView::MinYMargin | QVView::WidthSizable);
    parent.addSubview(child);

    qvr::flippedAwakeFromNib(&parent);
    EXPECT_EQ(child->frame(), QRectF(5, 70, 40, 20));
    EXPECT_EQ(child->autoresizingMask(), uint32_t(QVView::MaxYMargin | QVView::WidthSizable));
    EXPECT_TRUE(parent.property(qvr::kHaveFlippedAwakeFromNib).toBool());

    qvr::flippedAwakeFromNib(&parent);
    EXPECT_EQ(child->frame(), QRectF(5, 70, 40, 20));
    EXPECT_EQ(child->autoresizingMask(), uint32_t(QVView::MaxYMargin | QVView::WidthSizable));
}

TEST(ViewExtensions, FrameSettersAndMaskHelpersChangeOnlyTheirParts)
{
    QVView parent(QRectF(0, 0, 300, 100));
    auto* view = new QVView(QRectF(1, 2, 30, 20));
    view->setAutoresizingMask(QVView::MinXMargin | QVView::WidthSizable | QVView::MinYMargin);
    parent.addSubview(view);

    qvr::SetFrameFromTopLeftPoint(view, QPointF(5, 10));
    EXPECT_EQ(view->frame(), QRectF(5, 70, 30, 20)); // 100 − 20 − 10
    qvr::qvr_setFrameWidth(view, 44);
    EXPECT_EQ(view->frame(), QRectF(5, 70, 44, 20));
    qvr::qvr_setFrameX(view, 9);
    EXPECT_EQ(view->frame(), QRectF(9, 70, 44, 20));
    qvr::qvr_setFrameX(view, 11, 12);
    EXPECT_EQ(view->frame(), QRectF(11, 70, 12, 20));
    qvr::qvr_adjustFrame(view, [](QRectF* frame) { frame->setHeight(7); });
    EXPECT_EQ(view->frame(), QRectF(11, 70, 12, 7));

    qvr::qvr_setAutoresizeLeft(view);
    EXPECT_EQ(view->autoresizingMask(), uint32_t(QVView::MaxXMargin | QVView::MinYMargin));
    qvr::qvr_setAutoresizeRight(view);
    EXPECT_EQ(view->autoresizingMask(), uint32_t(QVView::MinXMargin | QVView::MinYMargin));

    QVView orphan(QRectF(0, 0, 10, 20));
    qvr::SetFrameFromTopLeftPoint(&orphan, QPointF(3, 4));
    EXPECT_EQ(orphan.frame(), QRectF(3, -24, 10, 20));
}

TEST(ViewExtensions, MenuTextAppendsToAnUnfocusedFieldAndReplacesTheFocusedSelection)
{
    QVWindow window(QRectF(100, 100, 300, 120));
    auto* unfocused = new TextChangedField(QStringLiteral("Hello"), window.contentView());
    unfocused->setGeometry(10, 10, 200, 24);
    auto* focused = new TextChangedField(QStringLiteral("abcdef"), window.contentView());
    focused->setGeometry(10, 50, 200, 24);
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    ASSERT_TRUE(window.makeFirstResponder(focused));
    focused->setSelection(1, 2); // "bc"
    unfocused->setCursorPosition(0);

    qvr::insertTextFromMenu(unfocused, QStringLiteral("XY"), false, true);
    EXPECT_EQ(unfocused->text(), QStringLiteral("HelloXY"));
    EXPECT_EQ(window.firstResponder(), unfocused);
    EXPECT_EQ(unfocused->changes, 1);

    ASSERT_TRUE(window.makeFirstResponder(focused));
    focused->setSelection(1, 2);
    qvr::insertTextFromMenu(focused, QStringLiteral("XY"), false, false);
    EXPECT_EQ(focused->text(), QStringLiteral("aXYdef"));
    EXPECT_EQ(focused->changes, 0);

    qvr::insertTextFromMenu(focused, QStringLiteral("only"), true, true);
    EXPECT_EQ(focused->text(), QStringLiteral("only"));
    EXPECT_EQ(focused->changes, 1);

    // Our own field edits in the line edit inside it.
    auto* ours = new QVTextField(QRectF(10, 90, 200, 24));
    window.contentView()->addSubview(ours);
    ours->setStringValue(QStringLiteral("Dear "));
    ours->lineEdit()->setCursorPosition(0);
    qvr::insertTextFromMenu(ours, QStringLiteral("Sir"), false, true);
    EXPECT_EQ(ours->stringValue(), QStringLiteral("Dear Sir"));
    EXPECT_TRUE(qvr::isOrOwnsFirstResponder(ours));
}

TEST(ViewExtensions, TheVisibleWalkSkipsHiddenChildrenButNotHiddenGrandchildren)
{
    QVView root(QRectF(0, 0, 100, 100));
    auto* hidden = new QVView(QRectF(0, 0, 10, 10));
    hidden->setObjectName(QStringLiteral("hidden"));
    root.addSubview(hidden);
    hidden->hide();
    auto* below = new QVView(QRectF(0, 0, 5, 5));
    below->setObjectName(QStringLiteral("belowHidden"));
    hidden->addSubview(below);
    auto* shown = new QVView(QRectF(20, 0, 10, 10));
    shown->setObjectName(QStringLiteral("shown"));
    root.addSubview(shown);
    auto* hiddenGrandchild = new QVView(QRectF(0, 0, 5, 5));
    hiddenGrandchild->setObjectName(QStringLiteral("hiddenGrandchild"));
    shown->addSubview(hiddenGrandchild);
    hiddenGrandchild->hide();
    auto* deep = new QVView(QRectF(0, 0, 2, 2));
    deep->setObjectName(QStringLiteral("deep"));
    hiddenGrandchild->addSubview(deep);

    QStringList visited;
    qvr::qvr_enumerateEveryVisibleSubview(&root, [&](QVView* view) { visited << view->objectName(); });
    EXPECT_EQ(visited, (QStringList{"shown", "hiddenGrandchild", "deep"}));
    visited.clear();
    qvr::qvr_enumerateEverySubview(&root, [&](QVView* view) { visited << view->objectName(); });
    EXPECT_EQ(visited, (QStringList{"hidden", "belowHidden", "shown", "hiddenGrandchild", "deep"}));
}

TEST(ViewExtensions, LongDescriptionsNameTheClassChainFrameHiddenMarkAndTitle)
{
    QPushButton button(QStringLiteral("Press"));
    button.setGeometry(1, 2, 30, 40);
    button.hide();
    const QString buttonText = qvr::longDescription(&button);
    EXPECT_TRUE(buttonText.startsWith(QStringLiteral("<QPushButton:QAbstractButton:QWidget:QObject: 0x"))) << buttonText.toStdString();
    EXPECT_TRUE(buttonText.endsWith(QStringLiteral("> {{1, 2}, {30, 40}} (HIDDEN) Press"))) << buttonText.toStdString();

    QVView view(QRectF(0.5, 2, 3, 4));
    const QString viewText = qvr::longDescription(&view);
    EXPECT_TRUE(viewText.startsWith(QStringLiteral("<QVView:QWidget:QObject: 0x"))) << viewText.toStdString();
    EXPECT_TRUE(viewText.endsWith(QStringLiteral("> {{0.5, 2}, {3, 4}} ~"))) << viewText.toStdString();

    QLineEdit field(QStringLiteral("typed"));
    EXPECT_TRUE(qvr::longDescription(&field).endsWith(QStringLiteral(" typed")));
}

TEST(ViewExtensions, CapturesCoverTheBoundsWithSubviewsAndMarkTheVectorCapture)
{
    QVView view(QRectF(0, 0, 60, 40));
    auto* probe = new CaptureProbe(QRectF(10, 10, 20, 10));
    view.addSubview(probe);
    view.show();

    const QVImage vector = qvr::pdfImageWithSubviews(&view);
    EXPECT_TRUE(probe->sawCapture);
    EXPECT_FALSE(qvr::doingPDFImageWithSubviews());
    EXPECT_EQ(vector.PointSize(), QSizeF(60, 40));
    const auto drawn = qvr::imageWithPixelSize(vector, QSizeF(120, 80));
    ASSERT_TRUE(drawn);
    // The probe sits 10 up from the bottom of a bottom-up parent: rows 20 to 30 of 40 from the
    // top, at twice the size.
    EXPECT_EQ(QColor::fromRgba(drawn->PixelAt(40, 50)), QColor(200, 30, 40));
    EXPECT_NE(QColor::fromRgba(drawn->PixelAt(40, 30)), QColor(200, 30, 40));
    EXPECT_NE(QColor::fromRgba(drawn->PixelAt(4, 4)), QColor(200, 30, 40));

    probe->sawCapture = false;
    const QVImage bitmap = qvr::bitmapImageWithSubviews(&view);
    EXPECT_FALSE(probe->sawCapture);
    EXPECT_EQ(bitmap.PointSize(), QSizeF(60, 40));
    EXPECT_EQ(QColor::fromRgba(bitmap.PixelAt(20, 25)), QColor(200, 30, 40));
    EXPECT_NE(QColor::fromRgba(bitmap.PixelAt(20, 15)), QColor(200, 30, 40));
}

QVView* Filled(const QRectF& frame, const QColor& colour)
{
    auto* view = new QVView(frame);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, colour);
    view->setPalette(palette);
    view->setAutoFillBackground(true);
    return view;
}

// Content laid out for 200 × 100 (red bottom left, green bottom right, blue along the top) in a
// view whose frame shrank to 100 × 50.
TEST(ViewExtensions, ScaledToSizeTheFullContentIsDrawnShrunkIntoTheFrame)
{
    QVView view(QRectF(0, 0, 200, 100));
    QVView* red = Filled(QRectF(0, 0, 100, 50), QColor(200, 0, 0));
    QVView* green = Filled(QRectF(100, 0, 100, 50), QColor(0, 200, 0));
    QVView* blue = Filled(QRectF(0, 50, 200, 50), QColor(0, 0, 200));
    for (QVView* subview : {red, green, blue})
        subview->setAutoresizingMask(QVView::NotSizable);
    view.addSubview(red);
    view.addSubview(green);
    view.addSubview(blue);
    view.show();
    view.setFrame(QRectF(0, 0, 100, 50));
    const QRectF redBefore = red->frame();

    // Asked twice, the scale is set, not compounded.
    qvr::SetScaleToSize(&view, QSizeF(0.5, 0.5));
    qvr::SetScaleToSize(&view, QSizeF(0.5, 0.5));
    EXPECT_EQ(view.unitSquareScale(), QSizeF(0.5, 0.5));
    EXPECT_EQ(view.bounds(), QRectF(0, 0, 200, 100));
    EXPECT_EQ(red->frame(), redBefore) << "subviews keep their frames in the view's units";
    const QImage shrunk = view.grab().toImage();
    ASSERT_EQ(shrunk.size(), QSize(100, 50));
    EXPECT_EQ(QColor(shrunk.pixel(25, 40)), QColor(200, 0, 0));
    EXPECT_EQ(QColor(shrunk.pixel(75, 40)), QColor(0, 200, 0));
    EXPECT_EQ(QColor(shrunk.pixel(50, 10)), QColor(0, 0, 200));

    // Back to one point per unit: the frame shows the bottom-left quarter of the content again.
    qvr::SetScaleToSize(&view, QSizeF(1, 1));
    EXPECT_EQ(view.bounds(), QRectF(0, 0, 100, 50));
    const QImage plain = view.grab().toImage();
    EXPECT_EQ(QColor(plain.pixel(75, 40)), QColor(200, 0, 0));
    EXPECT_EQ(QColor(plain.pixel(50, 10)), QColor(200, 0, 0));

    // A subview of a scaled view is reset through its superview's scale too; factors that are
    // not positive are refused.
    qvr::SetScaleToSize(&view, QSizeF(0.5, 0.25));
    qvr::SetScaleToSize(blue, QSizeF(1, 1));
    EXPECT_EQ(blue->unitSquareScale(), QSizeF(2, 4));
    EXPECT_EQ(blue->convertSizeFromWindow(QSizeF(1, 1)), QSizeF(1, 1));
    for (const QSizeF& refused : {QSizeF(0, 1), QSizeF(-1, 1), QSizeF(qQNaN(), 1)})
    {
        qvr::SetScaleToSize(&view, refused);
        EXPECT_EQ(view.unitSquareScale(), QSizeF(1, 1)) << refused.width();
    }
}

TEST(ViewExtensions, ResponderAndVisibilityTestsFollowTheTreeAndTheWindow)
{
    QVWindow window(QRectF(100, 100, 300, 200));
    auto* box = new QVView(QRectF(10, 10, 200, 100));
    window.contentView()->addSubview(box);
    auto* field = new QVTextField(QRectF(10, 10, 150, 24));
    box->addSubview(field);
    auto* outside = new QVView(QRectF(220, 10, 50, 50));
    window.contentView()->addSubview(outside);

    EXPECT_TRUE(qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(field)) << "the window is not shown";
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    EXPECT_FALSE(qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(field));
    EXPECT_FALSE(qvr::tzn_visibleRectIsEmpty(field));

    qvr::qvr_makeFirstResponder(field);
    // The field's own line edit has the focus: the field and its container own it.
    EXPECT_TRUE(qvr::isOrOwnsFirstResponder(field));
    EXPECT_TRUE(qvr::isOrOwnsFirstResponder(box));
    EXPECT_FALSE(qvr::isOrOwnsFirstResponder(outside));
    EXPECT_FALSE(qvr::isOrOwnsResponder(box, nullptr));
    EXPECT_FALSE(qvr::isOrOwnsResponder(box, &window));

    box->hide();
    EXPECT_TRUE(qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(field));
    EXPECT_TRUE(qvr::tzn_visibleRectIsEmpty(field));
    QVView loose(QRectF(0, 0, 10, 10));
    EXPECT_TRUE(qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(&loose));
}

TEST(ViewExtensions, AFlippedParentConvertsItsSubviewsBeforeItsChildrenDo)
{
    EarlyParent parent(QRectF(0, 0, 100, 100));
    auto* child = new QVView(QRectF(0, 0, 10, 10));
    parent.addSubview(child);
    qvr::parentEarlyAwakeFromNib(child);
    EXPECT_EQ(parent.early, 1);
    QVView plain(QRectF(0, 0, 100, 100));
    auto* other = new QVView(QRectF(0, 0, 10, 10));
    plain.addSubview(other);
    qvr::parentEarlyAwakeFromNib(other); // a superview without it is left alone
    qvr::parentEarlyAwakeFromNib(&plain);
}

TEST(ViewExtensions, ScrollingReachesTheTopTheBottomAndMovesByPages)
{
    QVWindow window(QRectF(100, 100, 200, 150));
    auto* scrollView = new QVScrollView(QRectF(0, 0, 200, 150));
    window.contentView()->addSubview(scrollView);
    scrollView->setHasVerticalScroller(true);
    auto* document = new FlippedDocumentInViewExtensions(QRectF(0, 0, 180, 1000));
    scrollView->setDocumentView(document);
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    const double visibleHeight = document->visibleRect().height();
    ASSERT_GT(visibleHeight, 0);

    qvr::qvr_scrollToBottom(document);
    EXPECT_EQ(document->visibleRect().y(), 1000 - visibleHeight);
    qvr::qvr_scrollPageUp(document);
    const double afterPageUp = document->visibleRect().y();
    EXPECT_LT(afterPageUp, 1000 - visibleHeight);
    EXPECT_GT(afterPageUp, 1000 - 2 * visibleHeight - 1);
    qvr::qvr_scrollToTop(document);
    EXPECT_EQ(document->visibleRect().y(), 0);
    qvr::qvr_scrollPageDown(document);
    EXPECT_EQ(document->visibleRect().y(), 1000 - afterPageUp - visibleHeight);

    EXPECT_EQ(qvr::immediateEnclosingScrollView(document->parentWidget()), scrollView);
    EXPECT_EQ(qvr::immediateEnclosingScrollView(document), nullptr);
    EXPECT_EQ(qvr::immediateEnclosingScrollView(window.contentView()), nullptr);
}

TEST(ViewExtensions, AppearanceSettersAnswerThePreviousOwnPalette)
{
    QVView view(QRectF(0, 0, 10, 10));
    EXPECT_FALSE(qvr::qvr_safeSetDarkAppearance(&view).has_value());
    const QColor dark = view.palette().color(QPalette::Window);
    const auto previous = qvr::qvr_safeSetLightAppearance(&view);
    ASSERT_TRUE(previous.has_value());
    EXPECT_EQ(previous->color(QPalette::Window), dark);
    EXPECT_NE(view.palette().color(QPalette::Window), dark);
    EXPECT_TRUE(qvr::qvr_safeClearCustomAppearance(&view).has_value());
    EXPECT_FALSE(view.testAttribute(Qt::WA_SetPalette));
    qvr::qvr_safeRestoreAppearance(&view, previous);
    EXPECT_EQ(view.palette().color(QPalette::Window), dark);
}

TEST(ViewExtensions, DumpLogsEverySubviewIndentedAndNumbered)
{
    ScopedLogPreferences logging({});
    QVView root(QRectF(0, 0, 100, 100));
    auto* first = new QVView(QRectF(0, 0, 10, 10));
    root.addSubview(first);
    first->addSubview(new QVView(QRectF(1, 1, 2, 2)));
    root.addSubview(new QVView(QRectF(20, 0, 10, 10)));
    qvr::dump(&root);
    QStringList lines;
    for (const QString& line : TestSupport::LogLines())
        lines << line.left(line.indexOf(QLatin1String("<QVView")) + 7);
    EXPECT_EQ(lines, (QStringList{"<QVView", "  0: <QVView", "    0: <QVView", "  1: <QVView"}));
}

#include "ViewExtensionsTests.moc"
