#include "Platform/X11/X11Screens.h"

#include <xcb/randr.h>

namespace Platform
{

namespace
{

// Connector names of a machine's own panel.
bool IsBuiltInName(const QString& name)
{
    return name.startsWith(QLatin1String("eDP")) || name.startsWith(QLatin1String("LVDS")) ||
           name.startsWith(QLatin1String("DSI"));
}

} // namespace

X11Screens::X11Screens(std::shared_ptr<XcbConnection> connection) : mConnection(std::move(connection))
{
    xcb_connection_t* c = mConnection->Raw();
    if (mConnection->HasRandR())
        xcb_randr_select_input(c, mConnection->Root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    mHandler = mConnection->AddEventHandler([this](const xcb_generic_event_t& event) {
        const uint8_t type = event.response_type & 0x7F;
        if (mConnection->HasRandR() && (type == mConnection->RandREventBase() + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                                        type == mConnection->RandREventBase() + XCB_RANDR_NOTIFY))
            mValid = false;
    });
    mConnection->Flush();
}

X11Screens::~X11Screens()
{
    mConnection->RemoveEventHandler(mHandler);
}

const std::vector<DesktopScreen>& X11Screens::Screens()
{
    // Asked for, the monitors are always read: a monitor set by a client changes no output or
    // mode, and the server announces no change for it.
    Read();
    return mScreens;
}

QPoint X11Screens::Origin()
{
    if (!mValid)
        Read();
    return mOrigin;
}

void X11Screens::Read()
{
    struct Monitor
    {
        QRect rect;
        bool primary = false;
        bool builtIn = false;
    };
    std::vector<Monitor> monitors;
    xcb_connection_t* c = mConnection->Raw();
    if (mConnection->HasRandR())
    {
        if (auto reply = mConnection->Reply(xcb_randr_get_monitors_reply, xcb_randr_get_monitors(c, mConnection->Root(), 1),
                                            "RRGetMonitors"))
        {
            std::vector<xcb_get_atom_name_cookie_t> names;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it))
            {
                monitors.push_back({QRect(it.data->x, it.data->y, it.data->width, it.data->height), bool(it.data->primary)});
                names.push_back(xcb_get_atom_name(c, it.data->name));
            }
            for (size_t i = 0; i < names.size(); ++i)
                if (auto name = mConnection->Reply(xcb_get_atom_name_reply, names[i], "GetAtomName"))
                    monitors[i].builtIn = IsBuiltInName(QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                                                            xcb_get_atom_name_name_length(name.get())));
        }
    }
    if (monitors.empty())
    {
        const xcb_screen_t& screen = mConnection->Screen();
        monitors.push_back({QRect(0, 0, screen.width_in_pixels, screen.height_in_pixels), true});
    }

    auto zero = std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.rect.topLeft().isNull(); });
    if (zero == monitors.end())
        zero = std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
    if (zero == monitors.end())
        zero = monitors.begin();
    std::rotate(monitors.begin(), zero, zero + 1);
    mOrigin = monitors.front().rect.topLeft();

    mScreens.clear();
    for (const Monitor& monitor : monitors)
        mScreens.push_back({QRectF(monitor.rect.translated(-mOrigin)), monitor.builtIn});
    mValid = true;
}

} // namespace Platform
