// How an engine window of ours shows itself to the window manager. Every panel, palette and
// heads-up display goes through here, so that they all float the same way.
//
// A window that never takes the keyboard is a frameless tool window that stays on top and
// refuses focus, shown without activating: Qt's xcb plugin publishes that as the utility type,
// the above state and WM_HINTS input false, and openbox honours all three. The window levels
// the engine's windows ask for (floating 3, utility 19, heads-up 25) all map to "above": X11
// has one such layer. Main thread only.
#pragma once

#include <Qt>

class QWidget;

namespace EngineWindowKind
{
// Sets the flags of top-level `window` and keeps its client area where it was. Qt moves a
// window whose flags change as if by the corner of its frame, which the window manager then
// puts where the client's corner was: the window would show a border and a title bar away
// from where it was placed, and be saved there.
void SetWindowFlagsKeepingPlace(QWidget* window, Qt::WindowFlags flags);

// Floating window levels as the engine's windows name them.
inline constexpr int kFloatingWindowLevel = 3;
inline constexpr int kUtilityWindowLevel = 19;
inline constexpr int kHeadsUpWindowLevel = 25;

// Makes `window` a floating panel at `level`; `takesKeyboard` false keeps the keyboard with
// the program the user is in. Call before the window first shows (Qt hides a shown window
// whose flags change); where the window was placed is kept.
// `framed` keeps the window manager's title bar.
void SetFloatingPanel(QWidget* window, int level, bool takesKeyboard, bool framed = false);
// Asks for the window on every desktop (workspace). The window manager drops the state when
// the window is hidden, so a window asks again each time before it shows.
void SetJoinsAllSpaces(QWidget* window, bool joins);
bool JoinsAllSpaces(const QWidget* window);
// Shows the window as its kind says: without activating it when it does not take the keyboard.
void OrderFront(QWidget* window);
// Whether a compositing manager owns _NET_WM_CM_S<screen> on the X display Qt is connected to,
// so that a translucent window shows what lies under it; false off X11.
bool CompositingManagerRuns();
// Whether a translucent window of ours shows as translucent: off X11 always (Qt draws the alpha
// itself), on X11 only with a compositing manager. Without one the X server shows an ARGB
// window's colours over black and pays for a redirected window on every map, so a window that
// would only look translucent is better drawn opaque over black.
bool TranslucencyShows();
} // namespace EngineWindowKind
