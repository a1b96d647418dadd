// A floating pick-by-name style panel that only shows: it never becomes key.
#pragma once

#include "Views/SpotlightLikeWindow.h"

class SpotlightLikeDisplayWindow : public SpotlightLikeWindow
{
    Q_OBJECT
public:
    explicit SpotlightLikeDisplayWindow(const QRectF& frame = QRectF(100, 100, 400, 300),
                                        Qt::WindowFlags requested = Qt::Window, QWidget* parent = nullptr);
    bool canBecomeKeyWindow() const override { return false; }
    Q_INVOKABLE void makeKeyAndOrderFront(QObject* sender);
};
