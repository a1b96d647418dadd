// The desktop the engine automates: running applications (and, as later parts need them,
// windows, menus, screens and input). Chosen once at start by --desktop=x11|none|simulated or
// QUAVREL_DESKTOP; without either, `x11` when a display can be opened, else `none`, which fails
// every call with "<operation> is not available on this system". `simulated` is an in-memory
// desktop that tests drive.
#pragma once

#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "Platform/QVResult.h"

namespace Platform
{

struct DesktopApplication
{
    qint64 processIdentifier = 0;
    QString bundleIdentifier; // may be empty
    QString path;             // the application's file
    QString name;             // display name
    bool background = false;  // a background-only process
    bool hidden = false;      // every window of it minimised

    bool operator==(const DesktopApplication& other) const = default;
};

// Rectangles are global: origin at the top-left corner of screen 0, y downwards, in points
// (scale 1, so points are pixels).
struct DesktopScreen
{
    DesktopScreen() = default;
    DesktopScreen(const QRectF& frame, bool builtIn, const QRectF& visibleFrame = QRectF())
        : frame(frame), builtIn(builtIn), visibleFrame(visibleFrame)
    {
    }

    QRectF frame;
    bool builtIn = false; // the machine's own display, as opposed to an external one
    // The part that windows may use (without panels and docks); empty: the whole frame.
    QRectF visibleFrame;

    bool operator==(const DesktopScreen& other) const = default;
};

struct DesktopWindow
{
    qint64 windowNumber = 0;
    qint64 processIdentifier = 0;
    std::optional<QString> title;   // nullopt: the window has no title
    QString subrole;                // empty: none
    QRectF frame;
    bool focused = false;           // the application's focused window
    bool main = false;              // the application's main window
    bool onScreen = true;
    bool fullScreen = false;        // covers its screen in the desktop's full-screen state

    bool operator==(const DesktopWindow& other) const = default;
};

// One item of an application's menus: a menu title in the menu bar, or an entry of a menu with
// the entries of its submenu.
struct DesktopMenuItem
{
    QString title;
    QString keyEquivalent;          // the shortcut's character; empty: none
    uint32_t keyModifiers = 0x100;  // the shortcut's Carbon modifier mask
    bool enabled = true;
    bool hidden = false;
    QString mark;                   // the mark character (a check mark); empty: unmarked
    std::vector<DesktopMenuItem> items;

    bool operator==(const DesktopMenuItem& other) const = default;
};

// A button-like control of a window (push button, checkbox, radio button, ...).
struct DesktopControl
{
    QString name;
    bool enabled = true;
    bool hidden = false;
    std::optional<double> value;    // nullopt: the control has no numeric value

    bool operator==(const DesktopControl& other) const = default;
};

// One mode a screen can show. Sizes in points and pixels (the same on a desktop without
// scaling); `id` names the mode to the desktop that listed it.
struct DesktopDisplayMode
{
    qint64 width = 0;
    qint64 height = 0;
    qint64 pixelWidth = 0;
    qint64 pixelHeight = 0;
    double refresh = 0;
    bool usable = true; // usable for the desktop
    quint64 id = 0;

    bool operator==(const DesktopDisplayMode& other) const = default;
};

// Captured pixels, 8-bit BGRA rows without padding.
struct DesktopBitmap
{
    int width = 0;
    int height = 0;
    QByteArray bgra;
};

class XDesktop
{
public:
    virtual ~XDesktop() = default;

    virtual QString Name() const = 0;

    // The running applications in order of use, the front application first; a failure when
    // the desktop cannot tell.
    virtual QVResult<std::vector<DesktopApplication>> RunningApplications() = 0;

    // Operations on one running application, named by its process identifier. Each fails
    // clearly where the desktop cannot do it.
    virtual QVResult<void> ActivateApplication(qint64 processIdentifier, bool allWindows);
    virtual QVResult<void> SetApplicationHidden(qint64 processIdentifier, bool hidden);
    // Asks the application to close its windows (and so usually to quit); no answer is awaited.
    virtual QVResult<void> QuitApplication(qint64 processIdentifier);
    // SIGTERM, or SIGKILL when forced.
    virtual QVResult<void> TerminateApplication(qint64 processIdentifier, bool force);
    // Whether the process still runs: it takes our signal 0 and is no zombie (an ended process
    // whose parent has not collected it).
    virtual bool IsProcessRunning(qint64 processIdentifier);
    // Starts the application of a `.desktop` file or a program path with the engine's
    // environment, to outlive the engine (StartApplicationProcess).
    virtual QVResult<void> LaunchApplication(const QString& path);
    // Starts the application with `items` (file paths or URLs) to open, as its desktop entry's
    // Exec line takes them (a program gets them as its arguments); never through a shell.
    virtual QVResult<void> LaunchApplication(const QString& path, const QStringList& items);
    // `handler` runs on the main thread whenever the running applications or the front one
    // may have changed; an empty handler stops the reports. One handler at a time.
    virtual void SetApplicationsChangedHandler(std::function<void()> handler);
    // `handler` runs on the main thread with the display change flags (0x2 moved, 0x4 main, 0x8
    // mode, 0x10 added, 0x20 removed, 0x100 enabled, 0x200 disabled, 0x400 mirrored, 0x800
    // unmirrored, 0x1000 shape) whenever the screens' layout changed; an empty handler stops the
    // reports. Answers false where the desktop cannot report such changes.
    virtual bool SetDisplayChangedHandler(std::function<void(uint32_t flags)> handler);
    // `handler` runs on the main thread whenever another desktop (workspace) becomes the current
    // one; an empty handler stops the reports. Answers false where the desktop cannot tell.
    virtual bool SetCurrentSpaceChangedHandler(std::function<void()> handler);

    // The screens; index 0 is the zero (menu-bar) screen.
    virtual QVResult<std::vector<DesktopScreen>> Screens();
    // The modes of screen `screen` (an index into Screens()), its current mode, and switching
    // it to one of its listed modes.
    virtual QVResult<std::vector<DesktopDisplayMode>> DisplayModes(int screen);
    virtual QVResult<DesktopDisplayMode> CurrentDisplayMode(int screen);
    virtual QVResult<void> SetDisplayMode(int screen, const DesktopDisplayMode& mode);
    // Every window of every application, front to back.
    virtual QVResult<std::vector<DesktopWindow>> Windows();
    // The windows of Windows() for which `keep` holds, in the same order, where `keep` is asked
    // before anything else about a window is read (searching many windows by name reads the
    // frames of the few found only). The focused and main flags are left false.
    using WindowFilter = std::function<bool(qint64 processIdentifier, const std::optional<QString>& title)>;
    virtual QVResult<std::vector<DesktopWindow>> Windows(const WindowFilter& keep);
    // Control of one window, named by its number. Origins and sizes are those of the frame that
    // Windows() reports (decorations included). Closing asks the window's owner; nothing waits
    // for it to agree.
    virtual QVResult<void> SetWindowOrigin(qint64 windowNumber, const QPointF& origin);
    virtual QVResult<void> SetWindowSize(qint64 windowNumber, const QSizeF& size);
    virtual QVResult<void> CloseWindow(qint64 windowNumber);
    // Toggles between the window's own frame and filling its screen.
    virtual QVResult<void> ZoomWindow(qint64 windowNumber);
    virtual QVResult<bool> IsWindowFullScreen(qint64 windowNumber);
    virtual QVResult<void> SetWindowFullScreen(qint64 windowNumber, bool fullScreen);
    virtual QVResult<bool> IsWindowMinimized(qint64 windowNumber);
    // Restoring brings the window forward.
    virtual QVResult<void> SetWindowMinimized(qint64 windowNumber, bool minimized);
    // Shows the window on every desktop (workspace), or on its own one only. A window that is
    // not mapped yet carries the state for the window manager to read when it maps it.
    virtual QVResult<void> SetWindowOnAllDesktops(qint64 windowNumber, bool allDesktops);
    // Makes the window its application's main window and brings it to the front.
    virtual QVResult<void> MakeWindowMain(qint64 windowNumber);
    // The window that has the keyboard now (the window manager's active one) as the desktop has
    // it at the time of asking, with its owner and frame; fails when no window has it or the
    // desktop cannot tell.
    virtual QVResult<DesktopWindow> FrontWindow();
    virtual QVResult<QPointF> MouseLocation();
    // The held mouse buttons: bit n - 1 for button n, button 1 the primary one.
    virtual QVResult<uint32_t> PressedMouseButtons();
    // Seconds since the last input event of any kind.
    virtual QVResult<double> IdleTime();
    // The modifier keys held now, as Cocoa flags (caps lock 0x10000 while it is on, shift
    // 0x20000, control 0x40000, option 0x80000, command 0x100000); the desktop's Control key is
    // Command, Super is Control, Alt is Option.
    virtual QVResult<uint64_t> ModifierFlags();
    // The keys held now, by virtual key code (0 = A, 122 = F1, ...), whoever posted them.
    virtual QVResult<std::bitset<128>> PressedKeys();
    // Whether another client holds the keyboard grabbed, so that no other program sees the keys
    // typed: X11's nearest to a secure-entry mode. Who holds it cannot be told. Main thread.
    virtual QVResult<bool> KeyboardGrabbedElsewhere();
    // Whether the engine may read other applications' windows and capture the screen.
    virtual bool HasAccessibilityPermission() { return false; }
    virtual bool HasScreenCapturePermission() { return false; }
    // The on-screen picture of `rect` (made integral by the caller). With `windowNumber` only
    // that window is drawn; `belowWindow` (0: none) leaves out that window and those above it.
    virtual QVResult<DesktopBitmap> Capture(const QRectF& rect, qint64 windowNumber, qint64 belowWindow);
    // Whether a desktop program draws the desktop (a window of the desktop type is shown).
    virtual QVResult<bool> HasDesktopProgram();
    // Where no desktop program draws one: `picture`, with its corner at `globalOrigin`, becomes the
    // picture behind every window (the rest of the desktop black), published for other programs;
    // the one this published before is freed.
    virtual QVResult<void> SetRootPicture(const DesktopBitmap& picture, const QPointF& globalOrigin);

    // What conditions read of other applications and of the keyboard. A failure means the
    // desktop cannot tell, which callers must keep apart from "nothing there".
    // The menu bar of the process: its menu titles with their menus.
    virtual QVResult<std::vector<DesktopMenuItem>> MenuBar(qint64 processIdentifier);
    // The button-like controls of a window, in the window's order.
    virtual QVResult<std::vector<DesktopControl>> Controls(qint64 windowNumber);
    // Whether the key of a virtual key code is held.
    virtual QVResult<bool> IsKeyDown(uint32_t keyCode);
    // Rings the display's bell (main thread).
    virtual QVResult<void> Bell();
    // The display's screen saver: started at once (true), or stopped and its idle time reset as
    // user activity does (false). Returns once the server has handled it. Main thread.
    virtual QVResult<void> ForceScreenSaver(bool activate);
    // The displays' power through DPMS: off, or on again. False when the server has no DPMS, and
    // then nothing was done. Main thread.
    virtual QVResult<bool> ForceDisplayPower(bool on);

    // The desktop in use; `none` until one is installed.
    static XDesktop& Current();
    static std::shared_ptr<XDesktop> CurrentShared();
    // Installs the desktop's pasteboard too (see XPasteboard::CreateFor).
    static void Install(std::shared_ptr<XDesktop> desktop);
    // "x11", "none" or "simulated"; nullptr for an unknown name. An X11 desktop whose display
    // cannot be opened is logged and gives `none`.
    static std::shared_ptr<XDesktop> Create(const QString& name);
    // The --desktop=NAME argument, else QUAVREL_DESKTOP, else empty (no choice made).
    static QString ChosenName(const QStringList& arguments);
    // The desktop the arguments and environment choose, or without a choice `x11` when the
    // display opens and `none` otherwise; the outcome is logged. Main thread, after the
    // application object exists.
    static std::shared_ptr<XDesktop> Choose(const QStringList& arguments);
};

// The message of a desktop that cannot do `operation`.
QString DesktopNotAvailable(const QString& operation);

} // namespace Platform
