// The banner's background: filled with the named colour ylBackground and outlined with ylStroke.
#pragma once

#include "HIFramework/FlippedView.h"

class YellowAlertBackground : public FlippedView
{
    Q_OBJECT
public:
    explicit YellowAlertBackground(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
