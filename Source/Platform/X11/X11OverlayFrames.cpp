#include "Platform/X11/X11OverlayFrames.h"

#include <memory>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include "Platform/X11/XcbConnection.h"

namespace Platform
{
namespace
{
class OverlayFrameFilter final : public QAbstractNativeEventFilter
{
public:
    explicit OverlayFrameFilter(std::function<bool(uint32_t)> isOverlay) : mIsOverlay(std::move(isOverlay)) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_REPARENT_NOTIFY)
            return false;
        const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (mIsOverlay && mIsOverlay(reparent->window))
            ClearInputShape(reparent->parent);
        // Qt still needs the event itself.
        return false;
    }

private:
    void ClearInputShape(xcb_window_t frame)
    {
        if (!mConnection)
        {
            // A connection of our own: the frame is the window manager's, any client may shape it.
            QVResult<std::shared_ptr<XcbConnection>> opened = XcbConnection::Open(QString(), false);
            if (!opened)
                return;
            mConnection = *opened;
            xcb_xfixes_query_version_reply_t* version = xcb_xfixes_query_version_reply(
                mConnection->Raw(), xcb_xfixes_query_version(mConnection->Raw(), 5, 0), nullptr);
            mHasXFixes = version && version->major_version >= 2;
            std::free(version);
        }
        if (!mHasXFixes)
            return;
        xcb_connection_t* c = mConnection->Raw();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (!screen || frame == screen->root)
            return;
        const xcb_xfixes_region_t region = xcb_generate_id(c);
        xcb_xfixes_create_region(c, region, 0, nullptr);
        // Kind 2 is the input shape.
        xcb_xfixes_set_window_shape_region(c, frame, 2, 0, 0, region);
        xcb_xfixes_destroy_region(c, region);
        xcb_flush(c);
    }

    std::function<bool(uint32_t)> mIsOverlay;
    std::shared_ptr<XcbConnection> mConnection;
    bool mHasXFixes = false;
};
} // namespace

void KeepOverlayFramesClickThrough(std::function<bool(uint32_t window)> isOverlay)
{
    static OverlayFrameFilter* installed = nullptr;
    if (installed || !QCoreApplication::instance())
        return;
    installed = new OverlayFrameFilter(std::move(isOverlay));
    QCoreApplication::instance()->installNativeEventFilter(installed);
}
} // namespace Platform
