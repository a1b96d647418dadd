// The floating window of the pick-by-name windows: always borderless (whatever window style is
// asked for), above other windows, without a shadow on X11 (there is no compositor to draw one
// for sure), key but never main. Showing it brings the engine forward and joins the engine's
// windows, so that closing it gives the front back. With removeCommandReturnModifier,
// Command-Return (Ctrl+Return by the one modifier mapping) reaches the window as Return.
#pragma once

#include <QObject>

#include "HIFramework/QVWindow.h"

class SpotlightLikeWindow : public QVWindow
{
    Q_OBJECT
    Q_PROPERTY(bool removeCommandReturnModifier READ removeCommandReturnModifier WRITE
                   setRemoveCommandReturnModifier)
public:
    explicit SpotlightLikeWindow(const QRectF& frame = QRectF(100, 100, 400, 300),
                                 Qt::WindowFlags requested = Qt::Window, QWidget* parent = nullptr);
    ~SpotlightLikeWindow() override;

    // The flags a window asked to be `requested` gets: borderless and floating.
    static Qt::WindowFlags WindowFlagsFor(Qt::WindowFlags requested, bool canBecomeKey);

    virtual bool canBecomeKeyWindow() const { return true; }
    bool canBecomeMainWindow() const { return false; }
    bool isMovableByWindowBackground() const { return true; }
    bool removeCommandReturnModifier() const { return mRemoveCommandReturnModifier; }
    void setRemoveCommandReturnModifier(bool remove) { mRemoveCommandReturnModifier = remove; }

    Q_INVOKABLE void makeKeyAndOrderFront(QObject* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Sets the flags; subclasses that never take the keyboard call it again.
    void ApplyStyle(Qt::WindowFlags requested);

private:
    bool mRemoveCommandReturnModifier = false;
};
