// A container of exactly one scroll view that lends it a focus ring: the ring is drawn around
// the scroll view, outside it, while the scroll view or its document has the keys.
#pragma once

#include <QMetaObject>

#include "HIFramework/QVView.h"

class QVScrollView;

class ScrollContainerWithFocusRing : public QVView
{
    Q_OBJECT
public:
    explicit ScrollContainerWithFocusRing(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~ScrollContainerWithFocusRing() override;

    // The only subview, which must be a scroll view; a debug assertion and null otherwise.
    QVScrollView* scrollView() const;
    QVView* documentView() const;

    // Showing shows the scroll view first; hiding hides the container first.
    void setVisible(bool visible) override;

    Q_INVOKABLE void awakeFromNib();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMetaObject::Connection mFocusWatch;
};

namespace qvr
{
// Draws the platform's focus ring around `rect` (Qt coordinates of the painter's device).
void DrawFocusRing(class QPainter& painter, const QRectF& rect, const QWidget* widget);
} // namespace qvr
