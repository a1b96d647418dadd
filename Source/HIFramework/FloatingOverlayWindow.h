// A borderless, transparent window over everything else that never takes the keyboard and lets
// every click through to what lies below. It stays a window the window manager manages (not
// override-redirect), so that it stands in the stacking order where a capture can find it.
#pragma once

#include <cstdint>

#include <QWidget>

class FloatingOverlayWindow : public QWidget
{
    Q_OBJECT
public:
    explicit FloatingOverlayWindow(QWidget* parent = nullptr);
    ~FloatingOverlayWindow() override;

    bool canBecomeKeyWindow() const { return false; }
    bool canBecomeMainWindow() const { return false; }

    // The flags every overlay of the engine carries.
    static Qt::WindowFlags OverlayFlags();
    // Gives a top-level widget the overlay's flags and attributes.
    static void MakeOverlay(QWidget* window);

    // Limits the window to what it draws. Without a compositing manager the transparent rest of
    // an overlay would show black over the screen; an empty region keeps one corner pixel, since
    // Qt takes an empty mask for none.
    static void ShowOnly(QWidget* window, const QRegion& region);

protected:
    void showEvent(QShowEvent* event) override;

private:
    uint32_t mShownAs = 0;
};
