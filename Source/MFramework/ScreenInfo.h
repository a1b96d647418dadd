// The engine's one source of screen geometry, read from the desktop interface.
//
// Coordinates are "sane": points whose origin is the top-left corner of the zero screen (the
// desktop's first screen), y growing downwards — the desktop's own convention. "Cocoa"
// coordinates (origin bottom-left of the zero screen, y upwards) appear only in stored frames
// and are converted with the two functions below. Every frame returned is rounded component by
// component, halves away from zero.
#pragma once

#include <optional>
#include <vector>

#include <QPoint>
#include <QRectF>
#include <QStringList>

#include "MFramework/ScreenResolutionData.h"
#include "Platform/Desktop.h"

class ScreenInfo
{
public:
    struct Display
    {
        int platformIndex = 0; // position in the desktop's list; 0 is the zero screen
        Platform::DesktopScreen screen;
    };

    enum SpecialScreen : int64_t
    {
        kScreenMain = -9899,
        kScreenSecond = -9898,
        kScreenThird = -9897,
        kScreenInternal = -9896,
        kScreenExternal = -9895,
        kScreenFront = -9894,
        kScreenBack = -9893,
        kScreenBack2 = -9892,
        kScreenMouse = -9891,
        kScreenNotFound = -9988,
    };

    // Screens.
    static int ScreenCount();
    // In the desktop's order (the zero screen first).
    static std::vector<Display> AllScreens();

    // While one lives, on the main thread, the screens are read from the desktop once and that
    // reading answers every question about them: for work that asks many times in one go, as
    // building and placing a window does, where each reading is a round trip to the display
    // server. Nested ones share the outermost one's reading; other threads read afresh.
    class ScopedScreenSnapshot
    {
    public:
        ScopedScreenSnapshot();
        ~ScopedScreenSnapshot();
        ScopedScreenSnapshot(const ScopedScreenSnapshot&) = delete;
        ScopedScreenSnapshot& operator=(const ScopedScreenSnapshot&) = delete;

    private:
        bool mOnMainThread;
    };
    // Ascending by left edge; equal left edges with the higher one first. Stable.
    static std::vector<Display> SortedScreens();
    // 0 or kScreenMain the zero screen, 1 to n the sorted screens, -n to -1 from the end, or
    // one of the special codes; nullopt for anything else or when there are no screens.
    static std::optional<Display> Screen(int64_t indexOrCode);
    // The 1-based position in sorted order; kScreenNotFound for none or a screen that is gone.
    static int64_t ScreenIndex(const std::optional<Display>& display);
    // The display identifier (never 0) and whether it is the main screen's (the zero screen's:
    // the engine has no key window).
    static uint32_t ScreenToCGDirectDisplayID(const Display& display);
    static bool DirectDisplayIDIsMainScreen(uint32_t displayID);
    // The zero screen; `fallback` when there are no screens.
    static std::optional<Display> ZeroScreen(const std::optional<Display>& fallback);
    // The zero screen's Cocoa frame; 1920 by 1080 at the origin when there is no screen.
    static QRectF ZeroScreenFrame();
    // Frames in sane coordinates; the zero rectangle when no screen is selected.
    static QRectF ScreenFrame(const Display& display);
    static QRectF ScreenFrame(int64_t indexOrCode);
    // Without the panels and docks of the desktop.
    static QRectF ScreenFrameVisible(const Display& display);
    static QRectF ScreenFrameVisible(int64_t indexOrCode);
    // This desktop has no global menu bar: 0.
    static int MenuBarHeight();
    // Rounded down to whole points; nullopt when the desktop cannot tell.
    static std::optional<QPoint> MousePosition();
    // The same formula serves both directions.
    static QRectF CocoaWindowFrameToSaneWindowFrame(const QRectF& rect);
    static QRectF SaneWindowFrameToCocoaWindowFrame(const QRectF& rect);

    // Windows of the front application.
    static std::optional<Platform::DesktopApplication> FrontApplication();
    // The focused, else the main window of the process.
    static std::optional<Platform::DesktopWindow> FocusedOrMainWindow(qint64 processIdentifier);
    // The process's windows with no subrole or a standard, dialog, system-dialog or sheet
    // subrole, in the application's order; nullopt when the windows cannot be read.
    static std::optional<std::vector<Platform::DesktopWindow>> NewGoodWindowList(qint64 processIdentifier);
    // Those of them whose title `titleMatches` accepts, reading nothing more of the others; their
    // focused and main flags are false.
    static std::optional<std::vector<Platform::DesktopWindow>>
    NewGoodWindowList(qint64 processIdentifier, const std::function<bool(const std::optional<QString>&)>& titleMatches);
    static int WindowCount();
    // 0 the focused or main window, 1 to n the good windows, -n to -1 from the end; nullopt
    // (logged) when there is no such window.
    static std::optional<Platform::DesktopWindow> Window(int64_t index);
    static QRectF WindowFrame(const Platform::DesktopWindow& window);
    static QRectF WindowFrame(int64_t index);
    static std::optional<QString> WindowTitle(const std::optional<Platform::DesktopWindow>& window);
    static std::optional<QString> WindowTitle(int64_t index);

    // Display modes.
    // The text form of the screen's current mode; "" without a screen or a readable mode.
    static QString ScreenResolution(const std::optional<Display>& display);
    static QString ScreenResolution(int64_t indexOrCode);
    // The text forms of the screen's modes, largest first, each once, joined with ", ".
    static QString ScreenResolutions(const std::optional<Display>& display);
    static QString ScreenResolutions(int64_t indexOrCode);
    // nullopt on success, else "screen was not found", "screen modes could not be read",
    // "matching display mode not found" or "setting display mode failed with error %d". A
    // requested value of 0 (rate "0") matches any mode.
    static std::optional<QString> SetScreenResolution(const std::optional<Display>& display, int64_t width,
                                                      int64_t height, int64_t pixelWidth, int64_t pixelHeight,
                                                      double refresh);
    // The usable modes of the screen, filtered and largest first; nullopt when they cannot be
    // read.
    static std::optional<std::vector<ScreenResolutionData>> ScreenModes(const Display& display);
    // The usable modes of the screen with that index as descriptions only (no desktop mode
    // behind them), for a menu; nullopt when there is no such screen or its modes cannot be read.
    static std::optional<std::vector<ScreenResolutionData>> GetScreenResolutionsForDisplay(int64_t index);
    // The filtering of ScreenModes on a list sorted with compare(): bogus and suspect modes.
    static void ExcludeBogusModes(std::vector<ScreenResolutionData>& modes);
};
