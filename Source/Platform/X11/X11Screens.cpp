#include "Platform/X11/X11Screens.h"

#include <algorithm>

#include <QThread>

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
    // What changes the screens is announced: RandR for outputs, modes and the root's size; a
    // ConfigureNotify of the root for a monitor a client sets or deletes (RandR announces none);
    // the work area's properties for the visible frames.
    if (mConnection->HasRandR())
        xcb_randr_select_input(c, mConnection->Root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    mConnection->SelectRootEvents(XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
    mConnection->PrefetchAtoms({"_NET_CURRENT_DESKTOP", "_NET_WORKAREA"});
    mWorkAreaAtom = mConnection->Atom("_NET_WORKAREA");
    mCurrentDesktopAtom = mConnection->Atom("_NET_CURRENT_DESKTOP");
    mHandler = mConnection->AddEventHandler([this](const xcb_generic_event_t& event) {
        const uint8_t type = event.response_type & 0x7F;
        if (mConnection->HasRandR() && (type == mConnection->RandREventBase() + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                                        type == mConnection->RandREventBase() + XCB_RANDR_NOTIFY))
            mValid = false;
        else if (type == XCB_CONFIGURE_NOTIFY)
        {
            if (reinterpret_cast<const xcb_configure_notify_event_t&>(event).window == mConnection->Root())
                mValid = false;
        }
        else if (type == XCB_PROPERTY_NOTIFY)
        {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (notify.window == mConnection->Root() &&
                (notify.atom == mWorkAreaAtom || notify.atom == mCurrentDesktopAtom))
                mValid = false;
        }
    });
    mConnection->Flush();
}

X11Screens::~X11Screens()
{
    mConnection->RemoveEventHandler(mHandler);
}

const std::vector<DesktopScreen>& X11Screens::Screens()
{
    // The last reading holds until a change is announced. Announcements already on the socket
    // are handled first, so a change the server made before this question is seen in its answer.
    // Events are handled on the connection's own thread only: elsewhere the screens are read.
    if (mConnection->thread() != QThread::currentThread())
        Read();
    else
    {
        mConnection->Drain(true);
        if (!mValid)
            Read();
    }
    return mScreens;
}

X11RootMapping X11Screens::Mapping()
{
    if (!mValid)
        Read();
    return {mOrigin};
}

void X11Screens::Read()
{
    struct Monitor
    {
        QRect rect;
        bool primary = false;
        bool builtIn = false;
        uint32_t output = 0;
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
                const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(it.data);
                monitors.push_back({QRect(it.data->x, it.data->y, it.data->width, it.data->height), bool(it.data->primary),
                                    false, xcb_randr_monitor_info_outputs_length(it.data) > 0 ? outputs[0] : 0u});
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

    // The primary monitor is where the desktop puts its panels and new windows: the user's main
    // screen, whatever its place on the root window.
    auto zero = std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
    if (zero == monitors.end())
        zero = std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.rect.topLeft().isNull(); });
    if (zero == monitors.end())
        zero = monitors.begin();
    std::rotate(monitors.begin(), zero, zero + 1);
    mOrigin = monitors.front().rect.topLeft();
    const X11RootMapping mapping{mOrigin};

    const QRect workArea = WorkArea();
    mScreens.clear();
    mOutputs.clear();
    for (const Monitor& monitor : monitors)
    {
        DesktopScreen screen{mapping.FromRoot(monitor.rect), monitor.builtIn};
        if (!workArea.isEmpty())
            screen.visibleFrame = mapping.FromRoot(monitor.rect.intersected(workArea));
        mScreens.push_back(screen);
        mOutputs.push_back(monitor.output);
    }
    mValid = true;
}

QRect X11Screens::WorkArea()
{
    xcb_connection_t* c = mConnection->Raw();
    const xcb_atom_t cardinal = XCB_ATOM_CARDINAL;
    auto desktopCookie = xcb_get_property(c, 0, mConnection->Root(), mConnection->Atom("_NET_CURRENT_DESKTOP"), cardinal, 0, 1);
    auto areaCookie = xcb_get_property(c, 0, mConnection->Root(), mConnection->Atom("_NET_WORKAREA"), cardinal, 0, 4 * 64);
    uint32_t desktop = 0;
    if (auto reply = mConnection->Reply(xcb_get_property_reply, desktopCookie, "GetProperty(_NET_CURRENT_DESKTOP)"))
        if (reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4)
            desktop = *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    auto reply = mConnection->Reply(xcb_get_property_reply, areaCookie, "GetProperty(_NET_WORKAREA)");
    if (!reply || reply->format != 32)
        return QRect();
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    const uint32_t count = uint32_t(xcb_get_property_value_length(reply.get())) / 4;
    if (count < 4)
        return QRect();
    if (4 * desktop + 4 > count)
        desktop = 0;
    const uint32_t* area = values + 4 * desktop;
    return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
}

struct X11Screens::OutputModes
{
    xcb_randr_crtc_t crtc = 0;
    xcb_timestamp_t configTimestamp = 0;
    std::vector<DesktopDisplayMode> modes;
    quint64 current = 0;
};

namespace
{

DesktopDisplayMode ModeFromInfo(const xcb_randr_mode_info_t& info)
{
    DesktopDisplayMode mode;
    mode.width = mode.pixelWidth = info.width;
    mode.height = mode.pixelHeight = info.height;
    double lines = double(info.vtotal);
    if (info.mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN)
        lines *= 2;
    if (info.mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE)
        lines /= 2;
    if (info.htotal != 0 && lines > 0)
        mode.refresh = double(info.dot_clock) / (double(info.htotal) * lines);
    mode.id = info.id;
    return mode;
}

} // namespace

QVResult<X11Screens::OutputModes> X11Screens::ReadOutputModes(int screen)
{
    if (!mConnection->HasRandR())
        return QVFailure(DesktopNotAvailable(QStringLiteral("Listing display modes without RandR")));
    Read();
    if (screen < 0 || size_t(screen) >= mOutputs.size())
        return QVFailure(QStringLiteral("No screen %1").arg(screen));
    if (mOutputs[size_t(screen)] == 0)
        return QVFailure(QStringLiteral("Screen %1 has no output").arg(screen));
    xcb_connection_t* c = mConnection->Raw();
    auto resources = mConnection->Reply(xcb_randr_get_screen_resources_current_reply,
                                        xcb_randr_get_screen_resources_current(c, mConnection->Root()),
                                        "RRGetScreenResourcesCurrent");
    if (!resources)
        return QVFailure(QStringLiteral("The screen resources could not be read"));
    auto output = mConnection->Reply(xcb_randr_get_output_info_reply,
                                     xcb_randr_get_output_info(c, mOutputs[size_t(screen)], resources->config_timestamp),
                                     "RRGetOutputInfo");
    if (!output)
        return QVFailure(QStringLiteral("The output of screen %1 could not be read").arg(screen));
    OutputModes result;
    result.crtc = output->crtc;
    result.configTimestamp = resources->config_timestamp;
    const xcb_randr_mode_info_t* infos = xcb_randr_get_screen_resources_current_modes(resources.get());
    const int infoCount = xcb_randr_get_screen_resources_current_modes_length(resources.get());
    const xcb_randr_mode_t* ids = xcb_randr_get_output_info_modes(output.get());
    for (int i = 0; i < xcb_randr_get_output_info_modes_length(output.get()); ++i)
        for (int j = 0; j < infoCount; ++j)
            if (infos[j].id == ids[i])
                result.modes.push_back(ModeFromInfo(infos[j]));
    if (result.crtc != 0)
        if (auto crtc = mConnection->Reply(xcb_randr_get_crtc_info_reply,
                                           xcb_randr_get_crtc_info(c, result.crtc, resources->config_timestamp),
                                           "RRGetCrtcInfo"))
            result.current = crtc->mode;
    return result;
}

QVResult<std::vector<DesktopDisplayMode>> X11Screens::DisplayModes(int screen)
{
    auto read = ReadOutputModes(screen);
    if (!read)
        return QVFailure(read.error());
    return std::move(read->modes);
}

QVResult<DesktopDisplayMode> X11Screens::CurrentDisplayMode(int screen)
{
    auto read = ReadOutputModes(screen);
    if (!read)
        return QVFailure(read.error());
    for (const DesktopDisplayMode& mode : read->modes)
        if (mode.id == read->current && read->current != 0)
            return mode;
    return QVFailure(QStringLiteral("Screen %1 shows no listed mode").arg(screen));
}

QVResult<void> X11Screens::SetDisplayMode(int screen, const DesktopDisplayMode& mode)
{
    auto read = ReadOutputModes(screen);
    if (!read)
        return QVFailure(read.error());
    if (read->crtc == 0)
        return QVFailure(QStringLiteral("Screen %1 is not shown").arg(screen));
    xcb_connection_t* c = mConnection->Raw();
    auto crtc = mConnection->Reply(xcb_randr_get_crtc_info_reply,
                                   xcb_randr_get_crtc_info(c, read->crtc, read->configTimestamp), "RRGetCrtcInfo");
    if (!crtc)
        return QVFailure(QStringLiteral("The CRTC of screen %1 could not be read").arg(screen));
    // A larger mode needs a root window that holds it.
    const xcb_screen_t& root = mConnection->Screen();
    const int needWidth = std::max<int>(root.width_in_pixels, crtc->x + int(mode.pixelWidth));
    const int needHeight = std::max<int>(root.height_in_pixels, crtc->y + int(mode.pixelHeight));
    if (needWidth > root.width_in_pixels || needHeight > root.height_in_pixels)
    {
        // Keep the physical size's resolution (millimetres per pixel).
        const double mmx = root.width_in_pixels ? double(root.width_in_millimeters) / root.width_in_pixels : 0.26;
        const double mmy = root.height_in_pixels ? double(root.height_in_millimeters) / root.height_in_pixels : 0.26;
        if (!mConnection->Check(xcb_randr_set_screen_size_checked(c, mConnection->Root(), uint16_t(needWidth),
                                                                  uint16_t(needHeight), uint32_t(needWidth * mmx),
                                                                  uint32_t(needHeight * mmy)),
                                "RRSetScreenSize"))
            return QVFailure(QStringLiteral("The screen could not grow to %1 by %2").arg(needWidth).arg(needHeight));
    }
    std::vector<xcb_randr_output_t> outputs(xcb_randr_get_crtc_info_outputs(crtc.get()),
                                            xcb_randr_get_crtc_info_outputs(crtc.get()) +
                                                xcb_randr_get_crtc_info_outputs_length(crtc.get()));
    auto set = mConnection->Reply(xcb_randr_set_crtc_config_reply,
                                  xcb_randr_set_crtc_config(c, read->crtc, XCB_CURRENT_TIME, read->configTimestamp,
                                                            crtc->x, crtc->y, xcb_randr_mode_t(mode.id), crtc->rotation,
                                                            uint32_t(outputs.size()), outputs.data()),
                                  "RRSetCrtcConfig");
    if (!set)
        return QVFailure(QStringLiteral("Setting the mode failed"));
    if (set->status != XCB_RANDR_SET_CONFIG_SUCCESS)
        return QVFailure(QStringLiteral("Setting the mode failed with status %1").arg(set->status));
    mValid = false;
    return {};
}

} // namespace Platform
