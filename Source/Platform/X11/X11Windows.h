// The windows of the X screen and the applications that own them.
//
// With a window manager that follows the extended window-manager hints, the client list in
// stacking order, the active window, the owning process and the frame extents come from its
// root and window properties. Without one, the root's mapped children are the windows and the
// input focus stands in for the active window.
//
// An application is a process's windows of one WM_CLASS, so that two programs one interpreter
// runs are two applications. The process is the window's _NET_WM_PID, else the local client
// the X-Resource extension names; a window of neither (a client of another host) is its own
// application. The first application of a process is numbered by the process identifier; the
// others, and those without a process, by numbers above every process identifier
// (kFirstNonProcessApplication on), which name them to the desktop's operations and never reach
// a process.
//
// The client list, the active window and the windows' owners are kept between calls and read
// again only after the root says they changed, so asking for the front application usually
// costs no round trip; the windows' titles, types, extents and states are kept likewise until
// the window reports a property change. The order of use is built from active-window changes as they arrive.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <QMargins>
#include <QPoint>

#include "Platform/Desktop.h"
#include "Platform/X11/X11Screens.h"
#include "Platform/X11/XcbConnection.h"

namespace Platform
{

inline constexpr qint64 kFirstNonProcessApplication = qint64(1) << 32;

class X11Windows
{
public:
    explicit X11Windows(std::shared_ptr<XcbConnection> connection);
    ~X11Windows();

    // Front to back; frames in global coordinates. With `keep`, only the windows it keeps are
    // read beyond their owner and title, and focused and main are left false.
    std::vector<DesktopWindow> Windows(const X11RootMapping& mapping, const XDesktop::WindowFilter* keep = nullptr);
    // The active window (the one with the input focus without a window manager) as the server
    // has it now; none when no listed window has the keyboard.
    std::optional<DesktopWindow> FrontWindow(const X11RootMapping& mapping);
    // Front application first, then by last activation, then the others front to back; with
    // each one's background and hidden state as its windows show them now.
    std::vector<DesktopApplication> RunningApplications();
    // The top-level windows front to back (the frames under a reparenting window manager),
    // as capture needs them.
    std::vector<xcb_window_t> TopLevelsFrontToBack();
    // The child of the root that holds `window`; none when `window` is gone.
    xcb_window_t TopLevelOf(xcb_window_t window);

    bool HasWindowManager();

    // The operations on an application act on its top-level windows (client windows under a
    // window manager), through the extended hints where a window manager runs.
    QVResult<void> Activate(qint64 processIdentifier, bool allWindows);
    QVResult<void> SetHidden(qint64 processIdentifier, bool hidden);
    // WM_DELETE_WINDOW to each window that takes it.
    QVResult<void> Close(qint64 processIdentifier);
    // Control of one listed window (a client window under a window manager) through the extended
    // hints; without a window manager the window is configured, mapped and unmapped directly.
    // `origin` is the frame's corner on the root, `size` the frame's size.
    QVResult<void> MoveResize(xcb_window_t window, std::optional<QPoint> origin, std::optional<QSize> size);
    // _NET_CLOSE_WINDOW, else WM_DELETE_WINDOW.
    QVResult<void> CloseWindow(xcb_window_t window);
    QVResult<void> Zoom(xcb_window_t window);
    QVResult<bool> IsFullScreen(xcb_window_t window);
    QVResult<void> SetFullScreen(xcb_window_t window, bool fullScreen);
    QVResult<bool> IsMinimized(xcb_window_t window);
    // Any window of this server, ours included, listed or not.
    QVResult<void> SetSticky(xcb_window_t window, bool sticky);
    QVResult<void> SetMinimized(xcb_window_t window, bool minimized);
    QVResult<void> MakeMain(xcb_window_t window);
    // The process of an application; 0 when it has none on this machine (or is not listed).
    qint64 ProcessOf(qint64 application);
    // Whether the application has a window still.
    bool IsListed(qint64 application);
    // Disconnects the client of each window of an application that has no process here.
    QVResult<void> KillClients(qint64 application);
    // Told after active-window changes and windows coming and going.
    void SetChangedHandler(std::function<void()> handler) { mChanged = std::move(handler); }

private:
    // What a window's properties say about it.
    struct Description
    {
        std::optional<QString> title;
        QString subrole;
        QMargins extents; // the window manager's frame around it
        bool hidden = false;
        bool fullScreen = false;
    };

    void Refresh();
    // A round trip, then the events it brought in and a refresh: the lists as the server has
    // them at this moment rather than as the events read so far tell.
    void CatchUp();
    // A listed window as its description and the server's answers about it show it.
    DesktopWindow Listing(xcb_window_t window, const Description& description, const xcb_get_geometry_reply_t& geometry,
                          const xcb_translate_coordinates_reply_t& position,
                          const xcb_get_window_attributes_reply_t& attributes, const X11RootMapping& mapping);
    // Reads the descriptions of `windows` and asks to hear of their property changes.
    void Describe(const std::vector<xcb_window_t>& windows);
    void Activated(xcb_window_t window);
    std::vector<qint64> ProcessesInOrderOfUse();
    // Front to back.
    std::vector<xcb_window_t> WindowsOf(qint64 processIdentifier);
    void SendRootMessage(xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 5> data);
    void SendDeleteWindow(xcb_window_t window);
    // Fails for a window that is not listed.
    QVResult<const Description*> Listed(xcb_window_t window);
    void ChangeState(xcb_window_t window, uint32_t action, const char* first, const char* second);
    void Raise(xcb_window_t window);

    std::shared_ptr<XcbConnection> mConnection;
    int mHandler = 0;
    bool mDirty = true;
    bool mWindowManager = false;
    std::vector<xcb_window_t> mStacking; // back to front
    xcb_window_t mActive = XCB_WINDOW_NONE;
    // Who made a window, read once per window.
    struct Owner
    {
        qint64 process = 0; // 0: not known
        QString instance;   // WM_CLASS
        QString wmClass;
    };
    // Numbers the applications of the listed windows, keeping the numbers of those seen before.
    void AssignApplications();

    std::unordered_map<xcb_window_t, Owner> mOwners;
    std::unordered_map<xcb_window_t, qint64> mApplicationOf; // 0: none
    // A window made main, by application, until the window manager makes it the active window
    // (and so stacks it in front of its application's other windows): activating that
    // application meanwhile must not bring the window that was in front before. Once the window
    // manager has done it, the stacking order tells; a window the user picks later comes first.
    std::unordered_map<qint64, xcb_window_t> mMadeMain;
    // (process, or minus the window without one; WM_CLASS class) → application.
    std::map<std::pair<qint64, QString>, qint64> mApplicationIds;
    std::unordered_map<qint64, Owner> mApplicationOwners;
    qint64 mNextApplication = kFirstNonProcessApplication;
    std::vector<qint64> mUsage;                          // most recently activated first
    std::unordered_map<qint64, DesktopApplication> mApplications;
    // Kept until the window reports a property change or leaves the list.
    std::unordered_map<xcb_window_t, Description> mDescriptions;
    std::function<void()> mChanged;
    // Without a window manager hiding unmaps; these windows still belong to their applications.
    std::unordered_set<xcb_window_t> mHiddenByUs;
};

// The application of a window of `process` (0: none known) whose WM_CLASS is `instance` and
// `wmClass`: named by its desktop entry (DesktopEntries::Find), else its WM_CLASS class, else
// its executable; the entry's ID is its bundle identifier. Without a process its path is the
// entry's program or the WM_CLASS program on the PATH, and without either its bundle identifier
// is the WM_CLASS class.
DesktopApplication DescribeApplication(qint64 application, qint64 process, const QString& instance,
                                       const QString& wmClass);

} // namespace Platform
