// The preview panel's window: it closes itself on the same keys as the image window (Escape,
// space, full stop, Command-W).
#pragma once

#include "HIFramework/DisplayImageWindow.h"

class QuickLookWindow : public DisplayImageWindow
{
    Q_OBJECT
public:
    explicit QuickLookWindow(const QRectF& frame = QRectF(100, 100, 420, 320), QWidget* parent = nullptr)
        : DisplayImageWindow(frame, parent)
    {
    }
};
