// The desktop of an X11 session, read through xcb on the main thread.
//
// When the server goes away the loss is logged once and every operation fails as on a system
// without a desktop; nothing retries.
#pragma once

#include "Platform/Desktop.h"
#include "Platform/X11/X11Screens.h"

namespace Platform
{

class XcbConnection;
class X11Windows;
class X11Capture;
class X11LayoutChanges;

class X11Desktop final : public XDesktop
{
public:
    // `displayName` empty: the process's DISPLAY. Main thread, with its event loop.
    static QVResult<std::shared_ptr<X11Desktop>> Open(const QString& displayName);
    ~X11Desktop() override;

    QString Name() const override { return QStringLiteral("x11"); }
    QVResult<std::vector<DesktopApplication>> RunningApplications() override;
    QVResult<void> ActivateApplication(qint64 processIdentifier, bool allWindows) override;
    QVResult<void> SetApplicationHidden(qint64 processIdentifier, bool hidden) override;
    QVResult<void> QuitApplication(qint64 processIdentifier) override;
    // Applications are numbered as X11Windows says: these find the process behind the number,
    // and disconnect the windows' client where there is none on this machine.
    QVResult<void> TerminateApplication(qint64 processIdentifier, bool force) override;
    bool IsProcessRunning(qint64 processIdentifier) override;
    void SetApplicationsChangedHandler(std::function<void()> handler) override;
    bool SetDisplayChangedHandler(std::function<void(uint32_t flags)> handler) override;
    bool SetCurrentSpaceChangedHandler(std::function<void()> handler) override;
    QVResult<std::vector<DesktopScreen>> Screens() override;
    QVResult<std::vector<DesktopDisplayMode>> DisplayModes(int screen) override;
    QVResult<DesktopDisplayMode> CurrentDisplayMode(int screen) override;
    QVResult<void> SetDisplayMode(int screen, const DesktopDisplayMode& mode) override;
    QVResult<std::vector<DesktopWindow>> Windows() override;
    QVResult<std::vector<DesktopWindow>> Windows(const WindowFilter& keep) override;
    // Through the extended window-manager hints; without a window manager windows are
    // configured, mapped and unmapped directly and cannot be zoomed or made full screen.
    QVResult<void> SetWindowOrigin(qint64 windowNumber, const QPointF& origin) override;
    QVResult<void> SetWindowSize(qint64 windowNumber, const QSizeF& size) override;
    QVResult<void> CloseWindow(qint64 windowNumber) override;
    QVResult<void> ZoomWindow(qint64 windowNumber) override;
    QVResult<bool> IsWindowFullScreen(qint64 windowNumber) override;
    QVResult<void> SetWindowFullScreen(qint64 windowNumber, bool fullScreen) override;
    QVResult<bool> IsWindowMinimized(qint64 windowNumber) override;
    QVResult<void> SetWindowMinimized(qint64 windowNumber, bool minimized) override;
    QVResult<void> SetWindowOnAllDesktops(qint64 windowNumber, bool allDesktops) override;
    QVResult<void> MakeWindowMain(qint64 windowNumber) override;
    QVResult<DesktopWindow> FrontWindow() override;
    QVResult<QPointF> MouseLocation() override;
    QVResult<uint32_t> PressedMouseButtons() override;
    // Through the MIT-SCREEN-SAVER extension; not available on a server without it.
    QVResult<double> IdleTime() override;
    QVResult<uint64_t> ModifierFlags() override;
    QVResult<bool> KeyboardGrabbedElsewhere() override;
    // Keys without a virtual key code (the ones a PC keyboard has that others lack) are left out.
    QVResult<std::bitset<128>> PressedKeys() override;
    // X11 lets every client of the display read windows and pixels.
    bool HasAccessibilityPermission() override { return true; }
    bool HasScreenCapturePermission() override { return true; }
    QVResult<DesktopBitmap> Capture(const QRectF& rect, qint64 windowNumber, qint64 belowWindow) override;
    // A window of type _NET_WM_WINDOW_TYPE_DESKTOP among the window manager's clients.
    QVResult<bool> HasDesktopProgram() override;
    // The root window's background pixmap, made on a connection of its own that the server keeps
    // after it closes (so the picture outlives the engine), named in _XROOTPMAP_ID and
    // ESETROOT_PMAP_ID; the client that kept the one named before is killed, which frees it.
    QVResult<void> SetRootPicture(const DesktopBitmap& picture, const QPointF& globalOrigin) override;
    // Other applications' menus and buttons have no protocol of X11's own: they are read through
    // the accessibility layer (a window's controls from the accessibility window of its process
    // with its title).
    QVResult<std::vector<DesktopMenuItem>> MenuBar(qint64 processIdentifier) override;
    QVResult<std::vector<DesktopControl>> Controls(qint64 windowNumber) override;
    // Keys and modifiers come from the server's key map and pointer state (Command is the
    // Control key, Control is Super, Option is Alt).
    QVResult<bool> IsKeyDown(uint32_t keyCode) override;
    QVResult<void> Bell() override;
    QVResult<void> ForceScreenSaver(bool activate) override;
    QVResult<bool> ForceDisplayPower(bool on) override;

    bool HasWindowManager();
    // As given to Open.
    QString DisplayName() const;
    // Between global and root-window coordinates (the global origin is the zero screen's corner).
    X11RootMapping RootMapping();
    X11Capture& Capturer() { return *mCapture; }
    // Null once the server has gone.
    std::shared_ptr<XcbConnection> Connection() const;

private:
    X11Desktop() = default;
    bool Lost();

    std::shared_ptr<XcbConnection> mConnection;
    std::unique_ptr<X11Screens> mScreens;
    std::unique_ptr<X11Windows> mWindows;
    std::unique_ptr<X11Capture> mCapture;
    std::unique_ptr<X11LayoutChanges> mLayoutChanges; // made when first asked for
};

} // namespace Platform
