#include "Views/SpotlightLikeDisplayWindow.h"

SpotlightLikeDisplayWindow::SpotlightLikeDisplayWindow(const QRectF& frame, Qt::WindowFlags requested,
                                                       QWidget* parent)
    : SpotlightLikeWindow(frame, requested, parent)
{
    ApplyStyle(requested);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
}

void SpotlightLikeDisplayWindow::makeKeyAndOrderFront(QObject*)
{
    // Shown in front, never with the keyboard.
    show();
    raise();
}
