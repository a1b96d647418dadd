// The panel behind a pick-by-name window's content: its bounds filled with "SL Background" and
// framed with a one-point line of "SL Background Stroke".
#pragma once

#include "HIFramework/QVView.h"

class SpotlightLikeBackgroundView : public QVView
{
    Q_OBJECT
public:
    explicit SpotlightLikeBackgroundView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    bool mouseDownCanMoveWindow() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
