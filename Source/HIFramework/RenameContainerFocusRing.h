// Draws nothing but a focus ring around its bounds: it surrounds a field renaming in place.
#pragma once

#include "HIFramework/QVView.h"

class RenameContainerFocusRing : public QVView
{
    Q_OBJECT
public:
    explicit RenameContainerFocusRing(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
