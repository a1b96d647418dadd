// A scroll view: a view that shows part of its document view and scrolls it by lines and
// pages. The document view keeps its frame while it scrolls; what shows of it is its
// visibleRect (documentVisibleRect). By default there are no scrollers; with
// autohidesScrollers a scroller shows only while the document is larger than the view.
#pragma once

#include <QPointer>

#include "HIFramework/QVView.h"

class QScrollArea;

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
