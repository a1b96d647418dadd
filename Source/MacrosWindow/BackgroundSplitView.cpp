#include "MacrosWindow/BackgroundSplitView.h"

#include <QPainter>

#include "EditorKit/SplitViewDividers.h"
#include "Utility/Colors/NamedColors.h"

BackgroundSplitView::BackgroundSplitView(const QRectF& frame, QWidget* parent) : QVView(frame, parent) {}

void BackgroundSplitView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), NamedColors::editorBoxBackground().Resolve());
    QVView::paintEvent(event);
    qvr::qvr_drawDividers(this, painter);
}
