// An in-memory desktop for tests and demonstrations: applications that launch, quit and come
// to the front. Every change is written to the event log (category "SimulatedDesktop").
#pragma once

#include <map>
#include <mutex>

#include "Platform/Desktop.h"

namespace Platform
{

class SimulatedDesktop final : public XDesktop
{
public:
    QString Name() const override { return QStringLiteral("simulated"); }
    QVResult<std::vector<DesktopApplication>> RunningApplications() override;

    // Activating unhides and brings to the front; hiding the front application brings the next
    // visible one to the front; quitting and terminating (forced or not)
    // end the application at once; launching starts the path in front, named after its file.
    QVResult<void> ActivateApplication(qint64 processIdentifier, bool allWindows) override;
    QVResult<void> SetApplicationHidden(qint64 processIdentifier, bool hidden) override;
    QVResult<void> QuitApplication(qint64 processIdentifier) override;
    QVResult<void> TerminateApplication(qint64 processIdentifier, bool force) override;
    bool IsProcessRunning(qint64 processIdentifier) override;
    QVResult<void> LaunchApplication(const QString& path) override;
    // Logs "open <items> with <file name>", then brings the application forward or launches it.
    QVResult<void> LaunchApplication(const QString& path, const QStringList& items) override;
    // Called after every launch, quit and change of front application.
    void SetApplicationsChangedHandler(std::function<void()> handler) override;
    bool SetDisplayChangedHandler(std::function<void(uint32_t flags)> handler) override;
    bool SetCurrentSpaceChangedHandler(std::function<void()> handler) override;
    // Report a change of the display layout with these flags, or of the current space, to the
    // handler (main thread).
    void ChangeDisplayLayout(uint32_t flags);
    void ChangeCurrentSpace();

    QVResult<std::vector<DesktopScreen>> Screens() override;
    QVResult<std::vector<DesktopDisplayMode>> DisplayModes(int screen) override;
    QVResult<DesktopDisplayMode> CurrentDisplayMode(int screen) override;
    // Also resizes the screen's frame (keeping its corner) and visible frame to the mode.
    QVResult<void> SetDisplayMode(int screen, const DesktopDisplayMode& mode) override;
    QVResult<std::vector<DesktopWindow>> Windows() override;
    // Window control changes the listed windows and logs "move", "resize", "close", "zoom",
    // "full screen", "minimise", "restore" or "select" with the window's number. A closed window
    // leaves the list; zooming fills the visible frame of the zero screen and zooming again puts
    // the frame back; a minimised window is off screen; selecting brings the window to the front.
    QVResult<void> SetWindowOrigin(qint64 windowNumber, const QPointF& origin) override;
    QVResult<void> SetWindowSize(qint64 windowNumber, const QSizeF& size) override;
    QVResult<void> CloseWindow(qint64 windowNumber) override;
    QVResult<void> ZoomWindow(qint64 windowNumber) override;
    QVResult<bool> IsWindowFullScreen(qint64 windowNumber) override;
    QVResult<void> SetWindowFullScreen(qint64 windowNumber, bool fullScreen) override;
    QVResult<bool> IsWindowMinimized(qint64 windowNumber) override;
    QVResult<void> SetWindowMinimized(qint64 windowNumber, bool minimized) override;
    QVResult<void> MakeWindowMain(qint64 windowNumber) override;
    QVResult<DesktopWindow> FrontWindow() override;
    QVResult<QPointF> MouseLocation() override;
    QVResult<uint32_t> PressedMouseButtons() override;
    QVResult<double> IdleTime() override;
    QVResult<uint64_t> ModifierFlags() override;
    QVResult<std::bitset<128>> PressedKeys() override;
    bool HasAccessibilityPermission() override;
    bool HasScreenCapturePermission() override;
    // The screen bitmap: each screen shows a gradient (blue = x mod 256, green = y mod 256,
    // red = 0x40 times the screen's index + 1); each on-screen window is a flat colour made
    // from its number; nothing outside the screens (black, transparent).
    QVResult<DesktopBitmap> Capture(const QRectF& rect, qint64 windowNumber, qint64 belowWindow) override;
    // An application without a menu bar set has an empty one; a window without controls set
    // has none. A process or window that does not exist fails.
    QVResult<std::vector<DesktopMenuItem>> MenuBar(qint64 processIdentifier) override;
    QVResult<std::vector<DesktopControl>> Controls(qint64 windowNumber) override;
    QVResult<bool> IsKeyDown(uint32_t keyCode) override;
    QVResult<void> Bell() override;
    QVResult<void> ForceScreenSaver(bool activate) override;
    // The simulated screens have no DPMS.
    QVResult<bool> ForceDisplayPower(bool on) override;

    // A new desktop has one built-in 1920 by 1080 screen, no windows, the mouse at 0,0 and both
    // permissions granted.
    void SetScreens(std::vector<DesktopScreen> screens);
    // The modes a screen offers, and which of them is current (by index; -1 none). A screen
    // without modes offers none.
    void SetDisplayModes(int screen, std::vector<DesktopDisplayMode> modes, int current);
    // Front to back; a window number of 0 gets the next free one.
    void SetWindows(std::vector<DesktopWindow> windows);
    void SetMouseLocation(QPointF location);
    // No button is held and the idle time is 0 until a test says otherwise.
    void SetPressedMouseButtons(uint32_t mask);
    void SetIdleTime(double seconds);
    // No modifier and no key is held until a test says otherwise. Codes from 128 are ignored.
    void SetModifierFlags(uint64_t cocoaFlags);
    void SetKeyPressed(uint32_t virtualKeyCode, bool pressed);
    void SetPermissions(bool accessibility, bool screenCapture);
    void SetMenuBar(qint64 processIdentifier, std::vector<DesktopMenuItem> menus);
    void SetControls(qint64 windowNumber, std::vector<DesktopControl> controls);
    // Exactly these keys are held.
    void SetKeysDown(std::vector<uint32_t> keyCodes);
    // The colour (0xAARRGGBB) the bitmap gives a point, for tests to compare with.
    static uint32_t BackgroundColour(int screenIndex, int x, int y);
    static uint32_t WindowColour(qint64 windowNumber);

    // Starts `application` in the background (behind the others); a process identifier of 0
    // gets the next free one. Returns the process identifier.
    qint64 Launch(DesktopApplication application);
    // Starts `application` and brings it to the front.
    qint64 LaunchInFront(DesktopApplication application);
    // False when no such process runs.
    bool Quit(qint64 processIdentifier);
    bool BringToFront(qint64 processIdentifier);
    // The application logs quit requests ("ignore quit …") and keeps running; terminating
    // still ends it.
    void SetIgnoresQuitRequests(qint64 processIdentifier);
    // The application logs activation requests ("ignore activate …") and stays where it is.
    void SetIgnoresActivation(qint64 processIdentifier);

    // The lines the desktop logged, oldest first.
    std::vector<QString> EventLog() const;

    // `handler` runs on the calling thread after each change of the windows (SetWindows, and
    // moving, resizing or closing one); a token for removing it.
    int AddWindowsChangedHandler(std::function<void()> handler);
    void RemoveWindowsChangedHandler(int token);

private:
    void Log(const QString& line);
    void Changed();
    void WindowsChanged();
    DesktopApplication* Find(qint64 processIdentifier);
    DesktopWindow* FindWindow(qint64 windowNumber);

    mutable std::mutex mMutex;
    std::vector<DesktopApplication> mApplications; // order of use, front first
    qint64 mNextProcessIdentifier = 1000;
    qint64 mNextWindowNumber = 1;
    std::vector<DesktopScreen> mScreens{DesktopScreen{QRectF(0, 0, 1920, 1080), true}};
    struct ScreenModes
    {
        std::vector<DesktopDisplayMode> modes;
        int current = -1;
    };
    std::map<int, ScreenModes> mModes;
    std::vector<DesktopWindow> mWindows; // front to back
    std::map<qint64, QRectF> mUnzoomedFrames;
    std::map<qint64, bool> mMinimized;
    QPointF mMouse;
    uint32_t mButtons = 0;
    double mIdle = 0;
    uint64_t mModifierFlags = 0;
    std::bitset<128> mPressedKeys;
    bool mAccessibility = true;
    bool mScreenCapture = true;
    std::vector<QString> mEventLog;
    std::function<void()> mChanged;
    std::map<int, std::function<void()>> mWindowsChanged;
    int mNextWindowsChangedToken = 1;
    std::function<void(uint32_t)> mDisplayChanged;
    std::function<void()> mSpaceChanged;
    std::vector<qint64> mIgnoresQuit;
    std::vector<qint64> mIgnoresActivation;
    std::map<qint64, std::vector<DesktopMenuItem>> mMenuBars;
    std::map<qint64, std::vector<DesktopControl>> mControls;
};

} // namespace Platform
