// A window that shows nothing and takes the keyboard: it gives the engine a key window of its own
// (so keys reach it) without anything on the screen. Clicks pass through it to whatever is below.
// It lives only while it is key: the first window, ours or another program's, that takes the
// keyboard from it closes it. Main thread only.
#pragma once

#include "HIFramework/QVWindow.h"

class InvisibleKeyWindow : public QVWindow
{
    Q_OBJECT
public:
    // Whatever frame a caller asks for, the window is 100 × 100 points at (100, 100): nothing
    // shows, so nothing depends on where it is.
    explicit InvisibleKeyWindow(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    bool canBecomeKeyWindow() const { return true; }
    bool canBecomeMainWindow() const { return true; }
    // Brings the engine forward and makes the window key.
    Q_INVOKABLE void makeKeyAndOrderFront(QObject* sender);

private:
    void resignKeyWindow();
};
