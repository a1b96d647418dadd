// The monitors of the X screen as the desktop's screens. RandR 1.5 monitors where the server
// has them, else the whole root window as one screen. Screen 0 is the primary monitor (else the
// one whose corner is at the root's origin), and global coordinates start at its corner, so a
// monitor to its left has negative x.
#pragma once

#include <QPoint>
#include <QRect>

#include "Platform/Desktop.h"
#include "Platform/X11/XcbConnection.h"

namespace Platform
{

// Between global coordinates and the root window's. Every conversion goes through here, so
// screens, windows, the pointer, capture and simulated input agree on one origin.
struct X11RootMapping
{
    QPoint origin; // the global origin on the root window

    QPoint ToRoot(const QPointF& global) const { return global.toPoint() + origin; }
    QRect ToRoot(const QRectF& global) const { return global.toAlignedRect().translated(origin); }
    QPointF FromRoot(const QPoint& root) const { return QPointF(root - origin); }
    QRectF FromRoot(const QRect& root) const { return QRectF(root.translated(-origin)); }
};

class X11Screens
{
public:
    explicit X11Screens(std::shared_ptr<XcbConnection> connection);
    ~X11Screens();

    // Read from the server once, then kept until the server announces a change of the
    // outputs, the monitors, the root's size or the work area.
    const std::vector<DesktopScreen>& Screens();
    // Where global coordinates start on the root window: from the last reading, read again
    // after the server reports a change.
    X11RootMapping Mapping();
    // Forgets the last reading, so the next call asks the server.
    void Invalidate() { mValid = false; }

    // Through RandR: the modes of the first output of monitor `screen`, its current mode, and
    // switching its CRTC to another of them (the root grows when the mode needs it).
    QVResult<std::vector<DesktopDisplayMode>> DisplayModes(int screen);
    QVResult<DesktopDisplayMode> CurrentDisplayMode(int screen);
    QVResult<void> SetDisplayMode(int screen, const DesktopDisplayMode& mode);

private:
    void Read();
    // The window manager's work area (_NET_WORKAREA of the current desktop), in root
    // coordinates; empty when there is none.
    QRect WorkArea();
    struct OutputModes;
    QVResult<OutputModes> ReadOutputModes(int screen);

    std::shared_ptr<XcbConnection> mConnection;
    int mHandler = 0;
    xcb_atom_t mWorkAreaAtom = XCB_ATOM_NONE;
    xcb_atom_t mCurrentDesktopAtom = XCB_ATOM_NONE;
    bool mValid = false;
    std::vector<DesktopScreen> mScreens;
    std::vector<uint32_t> mOutputs; // the first RandR output of each screen; 0 none
    QPoint mOrigin;
};

} // namespace Platform
