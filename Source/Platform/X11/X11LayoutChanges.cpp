#include "Platform/X11/X11LayoutChanges.h"

#include <optional>

#include <xcb/randr.h>

namespace Platform
{

namespace
{

enum : uint32_t
{
    kMoved = 0x2,
    kMain = 0x4,
    kMode = 0x8,
    kAdded = 0x10,
    kRemoved = 0x20,
    kEnabled = 0x100,
    kDisabled = 0x200,
    kMirrored = 0x400,
    kUnmirrored = 0x800,
    kShape = 0x1000,
};

std::optional<uint32_t> CurrentDesktop(XcbConnection& x)
{
    auto reply = x.Reply(xcb_get_property_reply,
                         xcb_get_property(x.Raw(), 0, x.Root(), x.Atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1),
                         "GetProperty");
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

} // namespace

X11LayoutChanges::X11LayoutChanges(std::shared_ptr<XcbConnection> connection) : mConnection(std::move(connection))
{
    mHandler = mConnection->AddEventHandler([this](const xcb_generic_event_t& event) { Event(event); });
}

X11LayoutChanges::~X11LayoutChanges()
{
    mConnection->RemoveEventHandler(mHandler);
}

bool X11LayoutChanges::SetDisplayChangedHandler(std::function<void(uint32_t)> handler)
{
    if (!mConnection->HasRandR())
        return false;
    if (handler && !mDisplayChanged)
    {
        // The screens already ask the server for these events; asking again keeps them asked for.
        xcb_randr_select_input(mConnection->Raw(), mConnection->Root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
        mConnection->Flush();
        mLayout = Read();
    }
    mDisplayChanged = std::move(handler);
    return true;
}

void X11LayoutChanges::SetCurrentSpaceChangedHandler(std::function<void()> handler)
{
    if (handler && !mSpaceChanged)
        mCurrentDesktop = CurrentDesktop(*mConnection).value_or(0);
    mSpaceChanged = std::move(handler);
}

X11LayoutChanges::Layout X11LayoutChanges::Read()
{
    Layout layout;
    XcbConnection& x = *mConnection;
    xcb_connection_t* c = x.Raw();
    if (auto geometry = x.Reply(xcb_get_geometry_reply, xcb_get_geometry(c, x.Root()), "GetGeometry"))
        layout.root = QSize(geometry->width, geometry->height);
    if (auto primary = x.Reply(xcb_randr_get_output_primary_reply, xcb_randr_get_output_primary(c, x.Root()),
                               "RRGetOutputPrimary"))
        layout.primary = primary->output;
    auto resources = x.Reply(xcb_randr_get_screen_resources_current_reply,
                             xcb_randr_get_screen_resources_current(c, x.Root()), "RRGetScreenResourcesCurrent");
    if (!resources)
        return layout;
    const xcb_timestamp_t timestamp = resources->config_timestamp;
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int outputCount = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    for (int i = 0; i < outputCount; ++i)
        if (auto info = x.Reply(xcb_randr_get_output_info_reply, xcb_randr_get_output_info(c, outputs[i], timestamp),
                                "RRGetOutputInfo");
            info && info->connection == XCB_RANDR_CONNECTION_CONNECTED)
            layout.connected.insert(outputs[i]);
    const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
    const int crtcCount = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
    std::map<uint32_t, int> outputsShown; // CRTC → outputs it drives
    for (int i = 0; i < crtcCount; ++i)
        if (auto info = x.Reply(xcb_randr_get_crtc_info_reply, xcb_randr_get_crtc_info(c, crtcs[i], timestamp),
                                "RRGetCrtcInfo"))
        {
            layout.crtcs[crtcs[i]] = Crtc{info->mode, QRect(info->x, info->y, info->width, info->height)};
            outputsShown[crtcs[i]] = xcb_randr_get_crtc_info_outputs_length(info.get());
        }
    // One area shown twice: by two enabled CRTCs, or by one CRTC driving two outputs.
    for (const auto& [crtc, state] : layout.crtcs)
    {
        if (!state.mode)
            continue;
        bool shared = outputsShown[crtc] > 1;
        for (const auto& [other, otherState] : layout.crtcs)
            shared = shared || (other != crtc && otherState.mode && otherState.area == state.area);
        if (shared)
            layout.mirroring.insert(crtc);
    }
    return layout;
}

uint32_t X11LayoutChanges::Difference(const Layout& before, const Layout& after)
{
    uint32_t flags = 0;
    for (const uint32_t output : after.connected)
        if (!before.connected.contains(output))
            flags |= kAdded;
    for (const uint32_t output : before.connected)
        if (!after.connected.contains(output))
            flags |= kRemoved;
    for (const auto& [crtc, now] : after.crtcs)
    {
        const auto found = before.crtcs.find(crtc);
        const Crtc then = found == before.crtcs.end() ? Crtc{} : found->second;
        if (!then.mode && now.mode)
            flags |= kEnabled;
        else if (then.mode && !now.mode)
            flags |= kDisabled;
        else if (then.mode && now.mode)
        {
            if (then.mode != now.mode)
                flags |= kMode;
            if (then.area.topLeft() != now.area.topLeft())
                flags |= kMoved;
        }
    }
    for (const auto& [crtc, then] : before.crtcs)
        if (then.mode && !after.crtcs.contains(crtc))
            flags |= kDisabled;
    if (before.mirroring.empty() && !after.mirroring.empty())
        flags |= kMirrored;
    else if (!before.mirroring.empty() && after.mirroring.empty())
        flags |= kUnmirrored;
    if (before.root != after.root)
        flags |= kShape;
    if (before.primary != after.primary)
        flags |= kMain;
    return flags;
}

void X11LayoutChanges::Event(const xcb_generic_event_t& event)
{
    const uint8_t type = event.response_type & 0x7F;
    if (type == XCB_PROPERTY_NOTIFY)
    {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (!mSpaceChanged || notify.window != mConnection->Root() ||
            notify.atom != mConnection->Atom("_NET_CURRENT_DESKTOP"))
            return;
        const std::optional<uint32_t> desktop = CurrentDesktop(*mConnection);
        if (!desktop || *desktop == mCurrentDesktop)
            return;
        mCurrentDesktop = *desktop;
        std::function<void()> handler = mSpaceChanged;
        handler();
        return;
    }
    if (!mDisplayChanged || !mConnection->HasRandR())
        return;
    if (type != mConnection->RandREventBase() + XCB_RANDR_SCREEN_CHANGE_NOTIFY &&
        type != mConnection->RandREventBase() + XCB_RANDR_NOTIFY)
        return;
    Layout now = Read();
    const uint32_t flags = Difference(mLayout, now);
    mLayout = std::move(now);
    if (!flags)
        return;
    std::function<void(uint32_t)> handler = mDisplayChanged;
    handler(flags);
}

} // namespace Platform
