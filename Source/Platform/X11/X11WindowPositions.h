// Where our top-level windows stand while a reparenting window manager takes them in. X reports
// a window's move or resize (ConfigureNotify) relative to its parent; Qt, not trusting that for a
// top-level, asks the server where the window is when it handles the event. While the window is
// still a child of the root the event already holds its place on the screen; by the time Qt asks,
// the window manager may have put it inside a frame of its own that it has not placed yet (at the
// screen's top-left corner), and Qt reports that spot as the window's place until the window
// manager's own report of the placed frame comes in. Anything that reads the window's frame
// meanwhile (a palette placing itself, saving its place, starting an animation) takes the corner.
// So an event made while the window was a child of the root, known from the reparent events that
// come in order with it, has its place taken as it stands.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

namespace Platform
{
// Main thread; the first call installs the watch on the application's X events, which come on
// `connection` (Qt's own).
void KeepPositionsReportedBeforeReparenting(xcb_connection_t* connection);

// The rule itself, over the events of one connection in the order they come: each `event` is an
// xcb event; the roots are the screens' root windows. A ConfigureNotify of a window about itself,
// made while the window's parent was a root and the window has no border, is marked as sent (as
// the window manager's own reports are), so that Qt takes its place as it stands. Returns
// whether it marked the event.
class ReportedWindowPositions
{
public:
    explicit ReportedWindowPositions(std::vector<uint32_t> roots) : mRoots(std::move(roots)) {}
    bool Note(void* event);

private:
    bool IsRoot(uint32_t window) const;

    std::vector<uint32_t> mRoots;
    // Windows reparented since they were made, with their parent now; the others are the
    // root's children they were made as.
    std::unordered_map<uint32_t, uint32_t> mParents;
};
} // namespace Platform
