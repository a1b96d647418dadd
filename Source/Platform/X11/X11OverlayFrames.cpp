#include "Platform/X11/X11OverlayFrames.h"

#include <memory>
#include <unordered_map>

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
        // The window manager may reset its frame's shape as it maps or moves the window: the
        // overlay hears of either after the window manager has done it, so the shape is
        // cleared again then.
        switch (event->response_type & 0x7F)
        {
        case XCB_REPARENT_NOTIFY:
        {
            const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            if (mIsOverlay && mIsOverlay(reparent->window))
            {
                mFrames[reparent->window] = reparent->parent;
                ClearInputShape(reparent->parent);
            }
            break;
        }
        case XCB_MAP_NOTIFY:
            Again(reinterpret_cast<const xcb_map_notify_event_t*>(event)->window);
            break;
        case XCB_CONFIGURE_NOTIFY:
            Again(reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window);
            break;
        case XCB_DESTROY_NOTIFY:
            mFrames.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            break;
        default:
            break;
        }
        // Qt still needs the event itself.
        return false;
    }

private:
    void Again(xcb_window_t window)
    {
        if (const auto found = mFrames.find(window); found != mFrames.end())
        {
            if (mIsOverlay && mIsOverlay(window))
                ClearInputShape(found->second);
            else
                mFrames.erase(found);
        }
    }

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
    std::unordered_map<xcb_window_t, xcb_window_t> mFrames;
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
