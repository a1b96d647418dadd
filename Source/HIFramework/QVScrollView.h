// A scroll view: a view that shows part of its document view and scrolls it by lines and
// pages. The document view keeps its frame while it scrolls; what shows of it is its
// visibleRect (documentVisibleRect). By default there are no scrollers; with
// autohidesScrollers a scroller shows only while the document is larger than the view.
#pragma once

#include <functional>

#include <QPointer>

#include "HIFramework/QVView.h"

class QScrollArea;
class QWheelEvent;

class QVScrollView : public QVView
{
    Q_OBJECT
public:
    explicit QVScrollView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~QVScrollView() override;

    QVView* documentView() const { return mDocumentView; }
    void setDocumentView(QVView* view);
    // The shown part of the document, in its coordinates.
    QRectF documentVisibleRect() const;
    // Scrolls so that `point` of the document (its coordinates) is at the top-left corner of the
    // shown part.
    void scrollToPoint(const QPointF& point);
    // Scrolls by one page, as the scrollers' page areas do.
    Q_INVOKABLE void pageUp(QObject* sender);
    Q_INVOKABLE void pageDown(QObject* sender);

    bool hasVerticalScroller() const { return mVertical; }
    void setHasVerticalScroller(bool has);
    bool hasHorizontalScroller() const { return mHorizontal; }
    void setHasHorizontalScroller(bool has);
    bool autohidesScrollers() const { return mAutohides; }
    void setAutohidesScrollers(bool autohides);
    // The vertical scroller is not shown at the moment (off, or hidden while not needed).
    bool verticalScrollerIsHidden() const;
    // Points scrolled by one arrow or wheel step.
    double lineScroll() const { return mLineScroll; }
    void setLineScroll(double points);
    // The wheel over the view: the hook's when one is installed, else Qt's scrolling.
    void scrollWheel(QWheelEvent* event);
    // Replaces the wheel handling of every scroll view; `original` scrolls the view as Qt
    // would. Default: none, every view scrolls as Qt's. The editor installs its own at launch.
    using ScrollWheelHook =
        std::function<void(QVScrollView* view, QWheelEvent* event, const std::function<void()>& original)>;
    static void SetScrollWheelHook(ScrollWheelHook hook);
    // The vertical scroller's position, 0 at the top … 1 at the bottom (0 when nothing scrolls).
    double verticalScrollerValue() const;
    // The height of the part that shows the document.
    double contentViewHeight() const;
    // The width the vertical scroller takes from the part that shows the document, whether or
    // not it shows at the moment; 0 without one.
    double verticalScrollerWidth() const;
    // A point over the shown part of the document is the document's views' to answer.
    QVView* hitTest(const QPointF& point) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateScrollers();

    QScrollArea* mArea;
    QPointer<QVView> mDocumentView;
    bool mVertical = false;
    bool mHorizontal = false;
    bool mAutohides = false;
    double mLineScroll = 10;
};
