// Screen capture on a connection and queue of its own, so that moving megabytes of pixels
// never holds up the desktop's connection and the events it delivers.
//
// Pixels come through MIT-SHM (a memfd segment the server writes into) and through GetImage
// where a segment cannot be attached (a remote display). All top-level windows are redirected
// automatically with Composite, so a window's own pixmap still holds its pixels while other
// windows cover it.
#pragma once

#include <QRect>

#include "Platform/Desktop.h"
#include "Platform/X11/XcbConnection.h"
#include "Platform/XDispatchQueue.h"

namespace Platform
{

class X11Capture
{
public:
    // A top-level window as capture draws it: its id and its rectangle in root coordinates.
    struct Layer
    {
        xcb_window_t window = XCB_WINDOW_NONE;
        QRect rect;
    };

    explicit X11Capture(const QString& displayName);
    ~X11Capture();

    // The screen inside `area` (root coordinates).
    QVResult<DesktopBitmap> CaptureScreen(const QRect& area);
    // Only `layers` drawn back to front over black, as when the windows in front of them were
    // gone; nothing else of the screen shows.
    QVResult<DesktopBitmap> CaptureLayers(const QRect& area, const std::vector<Layer>& layers, bool opaqueBackground);

    // For benchmarks and tests: capture without the shared-memory path.
    void SetSharedMemoryAllowed(bool allowed);
    bool UsesSharedMemory();

private:
    struct State;
    std::unique_ptr<State> mState;
    XDispatchQueue mQueue;
};

} // namespace Platform
