// Click-through overlays under a reparenting window manager. Qt gives an input-transparent window
// an empty input shape, but the window manager then puts it inside a frame window of its own,
// and that frame takes every click the overlay lets through: a screen-sized overlay would block
// the whole screen. So once an overlay is reparented, its frame gets an empty input shape too.
#pragma once

#include <cstdint>
#include <functional>

namespace Platform
{
// Main thread; the first call installs the watch on the application's X events (nothing happens
// without an X11 application). `isOverlay` tells the overlays' window numbers.
void KeepOverlayFramesClickThrough(std::function<bool(uint32_t window)> isOverlay);
} // namespace Platform
