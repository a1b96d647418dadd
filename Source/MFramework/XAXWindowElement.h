// A window of another application. Where the accessibility layer has no window operations
// (AT-SPI has none), closing, zooming, the main, minimised and full-screen states, position
// and size act on the desktop's window of the same process, title and frame; that needs the
// desktop, so it works on the main thread only.
#pragma once

#include "MFramework/XIcon.h"
#include "MFramework/XAXUIElement.h"

class XAXWindowElement : public XAXUIElement
{
public:
    XAXWindowElement() = default;
    XAXWindowElement(const Platform::AccessibleElement& element) : XAXUIElement(element) {}
    XAXWindowElement(const XAXWindowElement&) = default;
    XAXWindowElement& operator=(const XAXWindowElement&) = default;
    // Moves the element (the source becomes empty) and assigns the cached icon.
    XAXWindowElement(XAXWindowElement&& other) noexcept;
    XAXWindowElement& operator=(XAXWindowElement&& other) noexcept;
    XAXWindowElement& operator=(const Platform::AccessibleElement& element);

    // Presses the close (zoom) button; without one, asks the desktop's window. Failures are
    // logged, not returned.
    void CloseWindow();
    void ZoomWindow();
    int SetMainWindow();
    // AXMain, else AXFocused, else false.
    bool IsMainWindow() const;
    void SetMinimized(bool minimized);
    bool IsMinimized() const;
    bool IsFullScreen() const;
    // Filled once: windows here name no file, so this is the built-in "Window" icon.
    XIcon GetWindowIcon();

    // The desktop's number of this window (same process, title and nearest frame); nullopt
    // when none matches or off the main thread.
    std::optional<qint64> DesktopWindowNumber() const;

protected:
    int WriteAttribute(const QString& attribute, const QVariant& value) override;

private:
    XIcon mWindowIcon;
};
