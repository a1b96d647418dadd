// Stand-in: screen and window information of the system-interfaces subsystem; only what screen
// areas ask, read from the desktop interface (accessibility elements are the desktop's windows).
#pragma once

#include <optional>
#include <vector>

#include <QRectF>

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
        kScreenSecond = -9898,
        kScreenThird = -9897,
        kScreenInternal = -9896,
        kScreenExternal = -9895,
        kScreenFront = -9894,
        kScreenBack = -9893,
        kScreenBack2 = -9892,
        kScreenMouse = -9891,
    };

    // 0 the main screen, 1 to n the screens sorted by position, -n to -1 from the end, or one
    // of the special codes; nullopt when there is no such screen.
    static std::optional<Display> Screen(int64_t indexOrCode);
    static int ScreenCount();
    // The screen's 1-based position in the sorted order (0 when it is gone).
    static int ScreenIndex(const Display& display);
    static QRectF ScreenFrame(const Display& display);
    // In bottom-left coordinates; 1920 by 1080 at the origin when there is no screen.
    static QRectF ZeroScreenFrame();
    static std::vector<Display> AllScreens();

    // The front application, nullopt when there is none.
    static std::optional<Platform::DesktopApplication> FrontApplication();
    // The focused, else the main window of the process.
    static std::optional<Platform::DesktopWindow> FocusedOrMainWindow(qint64 processIdentifier);
    // The process's windows with no subrole or a standard, dialog, system-dialog or sheet
    // subrole, in the application's order; nullopt when the windows cannot be read.
    static std::optional<std::vector<Platform::DesktopWindow>> NewGoodWindowList(qint64 processIdentifier);
    static QRectF WindowFrame(const Platform::DesktopWindow& window) { return window.frame; }
};
