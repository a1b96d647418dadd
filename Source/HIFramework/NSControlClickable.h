// A control that sends its action as soon as the mouse goes down, without tracking the click.
#pragma once

#include "HIFramework/QVControl.h"

class NSControlClickable : public QVControl
{
    Q_OBJECT
public:
    explicit NSControlClickable(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    void mouseDown(const QVMouseEvent& event) override;
};
