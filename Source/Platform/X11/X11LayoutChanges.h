// Changes of the screens' layout and of the current desktop, as the X server reports them. RandR
// screen, CRTC and output events are answered by reading the whole layout again and comparing it
// with the last one read, so that the flags say what changed whatever order the server sent its
// events in: an output connected or disconnected (added, removed), a CRTC gaining or losing its
// mode (enabled, disabled), two outputs starting or ceasing to show one area (mirrored,
// unmirrored), the root's size (shape), a CRTC's position (moved), the primary output (main) and a
// CRTC's mode (mode). The current desktop is the root's _NET_CURRENT_DESKTOP (EWMH), which the
// window list already asks property events of the root for. X11 has no event for the beginning
// of a reconfiguration. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include <QRect>

#include "Platform/X11/XcbConnection.h"

namespace Platform
{

class X11LayoutChanges final
{
public:
    explicit X11LayoutChanges(std::shared_ptr<XcbConnection> connection);
    ~X11LayoutChanges();
    X11LayoutChanges(const X11LayoutChanges&) = delete;
    X11LayoutChanges& operator=(const X11LayoutChanges&) = delete;

    // Answers false without RandR.
    bool SetDisplayChangedHandler(std::function<void(uint32_t)> handler);
    void SetCurrentSpaceChangedHandler(std::function<void()> handler);

    struct Crtc
    {
        uint32_t mode = 0;
        QRect area;
        bool operator==(const Crtc&) const = default;
    };
    struct Layout
    {
        QSize root;
        uint32_t primary = 0;
        std::set<uint32_t> connected;   // outputs
        std::map<uint32_t, Crtc> crtcs; // CRTC → its mode and area
        std::set<uint32_t> mirroring;   // enabled CRTCs whose area another enabled one shows too
    };
    // The flags of what differs from `before` to `after`.
    static uint32_t Difference(const Layout& before, const Layout& after);

private:
    Layout Read();
    void Event(const xcb_generic_event_t& event);

    std::shared_ptr<XcbConnection> mConnection;
    int mHandler = 0;
    Layout mLayout;
    uint32_t mCurrentDesktop = 0;
    std::function<void(uint32_t)> mDisplayChanged;
    std::function<void()> mSpaceChanged;
};

} // namespace Platform
