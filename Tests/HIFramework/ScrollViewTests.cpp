// A scroll view shows part of its document, which keeps its frame while it scrolls.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "TestSupport.h"
#include "UITestSupport.h"

namespace
{
class FlippedDocument : public QVView
{
public:
    using QVView::QVView;
    bool isFlipped() const override { return true; }
};

QScrollBar* VisibleVerticalScroller(QVScrollView* view)
{
    for (QScrollBar* bar : view->findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Vertical && bar->isVisible())
            return bar;
    return nullptr;
}
} // namespace

TEST(ScrollView, ShowsTheScrolledPartOfItsDocumentWhichKeepsItsFrame)
{
    QVWindow window(QRectF(100, 100, 200, 150));
    auto* scrollView = new QVScrollView(QRectF(0, 0, 200, 150));
    window.contentView()->addSubview(scrollView);
    auto* document = new FlippedDocument(QRectF(0, 0, 200, 1000));
    auto* row = new QVView(QRectF(0, 500, 200, 20));
    document->addSubview(row);
    scrollView->setDocumentView(document);
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));

    EXPECT_EQ(row->enclosingScrollView(), scrollView);
    EXPECT_EQ(scrollView->documentVisibleRect(), QRectF(0, 0, 200, 150));
    EXPECT_TRUE(row->visibleRect().isEmpty());

    scrollView->scrollToPoint(QPointF(0, 490));
    EXPECT_EQ(scrollView->documentVisibleRect(), QRectF(0, 490, 200, 150));
    EXPECT_EQ(document->frame(), QRectF(0, 0, 200, 1000));
    EXPECT_EQ(row->visibleRect(), QRectF(0, 0, 200, 20));
}

TEST(ScrollView, AnAutohidingScrollerShowsOnlyWhileTheDocumentIsTaller)
{
    QVWindow window(QRectF(100, 100, 200, 150));
    auto* scrollView = new QVScrollView(QRectF(0, 0, 200, 150));
    window.contentView()->addSubview(scrollView);
    scrollView->setHasVerticalScroller(true);
    scrollView->setAutohidesScrollers(true);
    scrollView->setLineScroll(17);
    auto* document = new FlippedDocument(QRectF(0, 0, 180, 100));
    scrollView->setDocumentView(document);
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    EXPECT_EQ(VisibleVerticalScroller(scrollView), nullptr);

    document->setFrameSize(QSizeF(180, 600));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return VisibleVerticalScroller(scrollView) != nullptr; }));
    EXPECT_EQ(VisibleVerticalScroller(scrollView)->singleStep(), 17);
}
