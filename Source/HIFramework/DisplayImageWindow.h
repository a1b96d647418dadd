// The Display Image window: a floating panel that closes itself on Escape, space or full stop
// (whatever the modifiers) and on Command-W, before the key reaches any view inside it.
#pragma once

#include "HIFramework/QVWindow.h"

class QKeyEvent;

class DisplayImageWindow : public QVWindow
{
    Q_OBJECT
public:
    explicit DisplayImageWindow(const QRectF& frame = QRectF(100, 100, 400, 300), QWidget* parent = nullptr);

    // Whether a key press is one of the window's closing keys.
    static bool IsClosingKey(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
