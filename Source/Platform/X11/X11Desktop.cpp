#include "Platform/X11/X11Desktop.h"

#include "Platform/Accessibility.h"
#include "Platform/AccessibleDesktopReads.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/X11/X11Capture.h"
#include "Platform/X11/X11LayoutChanges.h"
#include "Platform/X11/X11Screens.h"
#include "Platform/X11/X11Windows.h"
#include "Platform/X11/XcbConnection.h"

#include <xcb/dpms.h>
#include <xcb/screensaver.h>

namespace Platform
{

QVResult<std::shared_ptr<X11Desktop>> X11Desktop::Open(const QString& displayName)
{
    auto connection = XcbConnection::Open(displayName);
    if (!connection)
        return QVFailure(connection.error());
    std::shared_ptr<X11Desktop> desktop(new X11Desktop);
    desktop->mConnection = *connection;
    desktop->mScreens = std::make_unique<X11Screens>(desktop->mConnection);
    desktop->mWindows = std::make_unique<X11Windows>(desktop->mConnection);
    desktop->mCapture = std::make_unique<X11Capture>(displayName);
    return desktop;
}

X11Desktop::~X11Desktop()
{
    mCapture.reset();
    mWindows.reset();
    mScreens.reset();
}

bool X11Desktop::Lost()
{
    return mConnection->IsLost();
}

QString X11Desktop::DisplayName() const
{
    return mConnection->DisplayName();
}

X11RootMapping X11Desktop::RootMapping()
{
    return Lost() ? X11RootMapping{} : mScreens->Mapping();
}

std::shared_ptr<XcbConnection> X11Desktop::Connection() const
{
    return mConnection->IsLost() ? nullptr : mConnection;
}

bool X11Desktop::HasWindowManager()
{
    return !Lost() && mWindows->HasWindowManager();
}

QVResult<std::vector<DesktopApplication>> X11Desktop::RunningApplications()
{
    if (Lost())
        return QVFailure(DesktopNotAvailable(QStringLiteral("Listing running applications")));
    return mWindows->RunningApplications();
}

QVResult<void> X11Desktop::ActivateApplication(qint64 processIdentifier, bool allWindows)
{
    if (Lost())
        return XDesktop::ActivateApplication(processIdentifier, allWindows);
    return mWindows->Activate(processIdentifier, allWindows);
}

QVResult<void> X11Desktop::SetApplicationHidden(qint64 processIdentifier, bool hidden)
{
    if (Lost())
        return XDesktop::SetApplicationHidden(processIdentifier, hidden);
    return mWindows->SetHidden(processIdentifier, hidden);
}

QVResult<void> X11Desktop::QuitApplication(qint64 processIdentifier)
{
    if (Lost())
        return XDesktop::QuitApplication(processIdentifier);
    return mWindows->Close(processIdentifier);
}

QVResult<void> X11Desktop::TerminateApplication(qint64 processIdentifier, bool force)
{
    if (Lost() || processIdentifier < kFirstNonProcessApplication)
        return XDesktop::TerminateApplication(processIdentifier, force);
    if (const qint64 process = mWindows->ProcessOf(processIdentifier))
        return XDesktop::TerminateApplication(process, force);
    return mWindows->KillClients(processIdentifier);
}

bool X11Desktop::IsProcessRunning(qint64 processIdentifier)
{
    if (Lost() || processIdentifier < kFirstNonProcessApplication)
        return XDesktop::IsProcessRunning(processIdentifier);
    return mWindows->IsListed(processIdentifier);
}

void X11Desktop::SetApplicationsChangedHandler(std::function<void()> handler)
{
    mWindows->SetChangedHandler(std::move(handler));
}

bool X11Desktop::SetDisplayChangedHandler(std::function<void(uint32_t)> handler)
{
    if (Lost())
        return false;
    if (!mLayoutChanges)
        mLayoutChanges = std::make_unique<X11LayoutChanges>(mConnection);
    return mLayoutChanges->SetDisplayChangedHandler(std::move(handler));
}

bool X11Desktop::SetCurrentSpaceChangedHandler(std::function<void()> handler)
{
    if (Lost() || !HasWindowManager())
        return false;
    if (!mLayoutChanges)
        mLayoutChanges = std::make_unique<X11LayoutChanges>(mConnection);
    mLayoutChanges->SetCurrentSpaceChangedHandler(std::move(handler));
    return true;
}

QVResult<std::vector<DesktopScreen>> X11Desktop::Screens()
{
    if (Lost())
        return XDesktop::Screens();
    return mScreens->Screens();
}

QVResult<std::vector<DesktopDisplayMode>> X11Desktop::DisplayModes(int screen)
{
    if (Lost())
        return XDesktop::DisplayModes(screen);
    return mScreens->DisplayModes(screen);
}

QVResult<DesktopDisplayMode> X11Desktop::CurrentDisplayMode(int screen)
{
    if (Lost())
        return XDesktop::CurrentDisplayMode(screen);
    return mScreens->CurrentDisplayMode(screen);
}

QVResult<void> X11Desktop::SetDisplayMode(int screen, const DesktopDisplayMode& mode)
{
    if (Lost())
        return XDesktop::SetDisplayMode(screen, mode);
    return mScreens->SetDisplayMode(screen, mode);
}

QVResult<std::vector<DesktopWindow>> X11Desktop::Windows()
{
    if (Lost())
        return XDesktop::Windows();
    const X11RootMapping mapping = mScreens->Mapping();
    // Other programs' elements report root coordinates.
    Accessibility::Current().SetScreenOrigin(mapping.origin);
    return mWindows->Windows(mapping);
}

QVResult<std::vector<DesktopWindow>> X11Desktop::Windows(const WindowFilter& keep)
{
    if (Lost())
        return XDesktop::Windows(keep);
    return mWindows->Windows(mScreens->Mapping(), &keep);
}

namespace
{
xcb_window_t WindowOf(qint64 windowNumber)
{
    return windowNumber > 0 && windowNumber <= qint64(UINT32_MAX) ? xcb_window_t(windowNumber) : XCB_WINDOW_NONE;
}
} // namespace

QVResult<void> X11Desktop::SetWindowOrigin(qint64 windowNumber, const QPointF& origin)
{
    if (Lost())
        return XDesktop::SetWindowOrigin(windowNumber, origin);
    return mWindows->MoveResize(WindowOf(windowNumber), mScreens->Mapping().ToRoot(origin), std::nullopt);
}

QVResult<void> X11Desktop::SetWindowSize(qint64 windowNumber, const QSizeF& size)
{
    if (Lost())
        return XDesktop::SetWindowSize(windowNumber, size);
    return mWindows->MoveResize(WindowOf(windowNumber), std::nullopt, size.toSize());
}

QVResult<void> X11Desktop::CloseWindow(qint64 windowNumber)
{
    if (Lost())
        return XDesktop::CloseWindow(windowNumber);
    return mWindows->CloseWindow(WindowOf(windowNumber));
}

QVResult<void> X11Desktop::ZoomWindow(qint64 windowNumber)
{
    if (Lost())
        return XDesktop::ZoomWindow(windowNumber);
    return mWindows->Zoom(WindowOf(windowNumber));
}

QVResult<bool> X11Desktop::IsWindowFullScreen(qint64 windowNumber)
{
    if (Lost())
        return XDesktop::IsWindowFullScreen(windowNumber);
    return mWindows->IsFullScreen(WindowOf(windowNumber));
}

QVResult<void> X11Desktop::SetWindowFullScreen(qint64 windowNumber, bool fullScreen)
{
    if (Lost())
        return XDesktop::SetWindowFullScreen(windowNumber, fullScreen);
    return mWindows->SetFullScreen(WindowOf(windowNumber), fullScreen);
}

QVResult<bool> X11Desktop::IsWindowMinimized(qint64 windowNumber)
{
    if (Lost())
        return XDesktop::IsWindowMinimized(windowNumber);
    return mWindows->IsMinimized(WindowOf(windowNumber));
}

QVResult<void> X11Desktop::SetWindowMinimized(qint64 windowNumber, bool minimized)
{
    if (Lost())
        return XDesktop::SetWindowMinimized(windowNumber, minimized);
    return mWindows->SetMinimized(WindowOf(windowNumber), minimized);
}

QVResult<void> X11Desktop::SetWindowOnAllDesktops(qint64 windowNumber, bool allDesktops)
{
    if (Lost())
        return XDesktop::SetWindowOnAllDesktops(windowNumber, allDesktops);
    return mWindows->SetSticky(WindowOf(windowNumber), allDesktops);
}

QVResult<void> X11Desktop::MakeWindowMain(qint64 windowNumber)
{
    if (Lost())
        return XDesktop::MakeWindowMain(windowNumber);
    return mWindows->MakeMain(WindowOf(windowNumber));
}

QVResult<DesktopWindow> X11Desktop::FrontWindow()
{
    if (Lost())
        return XDesktop::FrontWindow();
    if (std::optional<DesktopWindow> front = mWindows->FrontWindow(mScreens->Mapping()))
        return *front;
    return QVFailure(QStringLiteral("No window has the keyboard"));
}

QVResult<QPointF> X11Desktop::MouseLocation()
{
    if (Lost())
        return XDesktop::MouseLocation();
    auto pointer = mConnection->Reply(xcb_query_pointer_reply, xcb_query_pointer(mConnection->Raw(), mConnection->Root()),
                                      "QueryPointer");
    if (!pointer)
        return XDesktop::MouseLocation();
    return mScreens->Mapping().FromRoot(QPoint(pointer->root_x, pointer->root_y));
}

QVResult<uint32_t> X11Desktop::PressedMouseButtons()
{
    if (Lost())
        return XDesktop::PressedMouseButtons();
    auto pointer = mConnection->Reply(xcb_query_pointer_reply, xcb_query_pointer(mConnection->Raw(), mConnection->Root()),
                                      "QueryPointer");
    if (!pointer)
        return XDesktop::PressedMouseButtons();
    // Buttons 1 to 5 sit above the eight modifier bits of the pointer's state.
    return uint32_t(pointer->mask >> 8) & 0x1Fu;
}

QVResult<std::vector<DesktopMenuItem>> X11Desktop::MenuBar(qint64 processIdentifier)
{
    return AccessibleMenuBar(processIdentifier);
}

QVResult<std::vector<DesktopControl>> X11Desktop::Controls(qint64 windowNumber)
{
    const auto windows = Windows();
    if (!windows)
        return QVFailure(windows.error());
    for (const DesktopWindow& window : *windows)
        if (window.windowNumber == windowNumber)
            return AccessibleControls(window.processIdentifier, window.title);
    return QVFailure(QStringLiteral("No window %1").arg(windowNumber));
}

QVResult<bool> X11Desktop::IsKeyDown(uint32_t keyCode)
{
    if (Lost())
        return XDesktop::IsKeyDown(keyCode);
    auto keys = mConnection->Reply(xcb_query_keymap_reply, xcb_query_keymap(mConnection->Raw()), "QueryKeymap");
    if (!keys)
        return XDesktop::IsKeyDown(keyCode);
    // A key that PC keyboards do not have is never held.
    const uint32_t x = VirtualKeyToXkb(keyCode);
    if (x == 0 || x >= 256)
        return false;
    return (keys->keys[x / 8] & (1u << (x % 8))) != 0;
}

QVResult<void> X11Desktop::Bell()
{
    if (Lost())
        return XDesktop::Bell();
    // 0: the bell's own volume, as the user set it.
    xcb_bell(mConnection->Raw(), 0);
    mConnection->Flush();
    return {};
}

QVResult<void> X11Desktop::ForceScreenSaver(bool activate)
{
    if (Lost())
        return XDesktop::ForceScreenSaver(activate);
    xcb_connection_t* c = mConnection->Raw();
    xcb_force_screen_saver(c, activate ? XCB_SCREEN_SAVER_ACTIVE : XCB_SCREEN_SAVER_RESET);
    // The request has no reply: a round trip tells that the server has handled it.
    if (!mConnection->Reply(xcb_get_input_focus_reply, xcb_get_input_focus(c), "GetInputFocus"))
        return QVFailure(QStringLiteral("The X server did not answer"));
    return {};
}

QVResult<bool> X11Desktop::ForceDisplayPower(bool on)
{
    if (Lost())
        return XDesktop::ForceDisplayPower(on);
    xcb_connection_t* c = mConnection->Raw();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_dpms_id);
    if (!extension || !extension->present)
        return false;
    auto capable = mConnection->Reply(xcb_dpms_capable_reply, xcb_dpms_capable(c), "DPMSCapable");
    if (!capable || !capable->capable)
        return false;
    // A level can only be forced while DPMS is enabled; a user who turned it off gets it back on
    // by asking for display sleep, as the standard X tools do.
    auto info = mConnection->Reply(xcb_dpms_info_reply, xcb_dpms_info(c), "DPMSInfo");
    if (info && !info->state)
        xcb_dpms_enable(c);
    xcb_dpms_force_level(c, on ? XCB_DPMS_DPMS_MODE_ON : XCB_DPMS_DPMS_MODE_OFF);
    if (!mConnection->Reply(xcb_dpms_info_reply, xcb_dpms_info(c), "DPMSInfo"))
        return QVFailure(QStringLiteral("The X server did not answer"));
    return true;
}

QVResult<uint64_t> X11Desktop::ModifierFlags()
{
    if (Lost())
        return XDesktop::ModifierFlags();
    auto pointer = mConnection->Reply(xcb_query_pointer_reply, xcb_query_pointer(mConnection->Raw(), mConnection->Root()),
                                      "QueryPointer");
    if (!pointer)
        return XDesktop::ModifierFlags();
    static constexpr std::pair<uint16_t, uint64_t> kFlags[] = {
        {XCB_MOD_MASK_LOCK, 0x10000},    {XCB_MOD_MASK_SHIFT, 0x20000}, {XCB_MOD_MASK_4, 0x40000},
        {XCB_MOD_MASK_1, 0x80000},       {XCB_MOD_MASK_CONTROL, 0x100000},
    };
    uint64_t flags = 0;
    for (const auto& [mask, flag] : kFlags)
        if (pointer->mask & mask)
            flags |= flag;
    return flags;
}

QVResult<bool> X11Desktop::KeyboardGrabbedElsewhere()
{
    if (Lost())
        return XDesktop::KeyboardGrabbedElsewhere();
    // X11 names no holder of a grab; the one way to learn of it is to try for the keyboard. A grab
    // of our own that succeeds is let go at once, so the keys keep going where they went.
    xcb_connection_t* c = mConnection->Raw();
    auto reply = mConnection->Reply(xcb_grab_keyboard_reply,
                                    xcb_grab_keyboard(c, 0, mConnection->Root(), XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    "GrabKeyboard");
    if (!reply)
        return QVFailure(QStringLiteral("The X server did not answer"));
    switch (reply->status)
    {
    case XCB_GRAB_STATUS_SUCCESS:
        // A round trip, so the server has let go before any other client asks for the keyboard.
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        mConnection->Reply(xcb_get_input_focus_reply, xcb_get_input_focus(c), "GetInputFocus");
        return false;
    case XCB_GRAB_STATUS_ALREADY_GRABBED:
    case XCB_GRAB_STATUS_FROZEN:
        return true;
    default:
        // The root is always viewable and the time is the server's own: nothing else should answer.
        return QVFailure(QStringLiteral("The keyboard grab could not be tried (status %1)").arg(reply->status));
    }
}

QVResult<std::bitset<128>> X11Desktop::PressedKeys()
{
    if (Lost())
        return XDesktop::PressedKeys();
    auto keymap =
        mConnection->Reply(xcb_query_keymap_reply, xcb_query_keymap(mConnection->Raw()), "QueryKeymap");
    if (!keymap)
        return XDesktop::PressedKeys();
    std::bitset<128> keys;
    // X keycodes are the evdev codes plus 8.
    for (uint32_t keycode = 8; keycode < 256; ++keycode)
    {
        if (!(keymap->keys[keycode / 8] & (1u << (keycode % 8))))
            continue;
        const uint32_t virtualKey = EvdevToVirtualKey(keycode - 8);
        if (virtualKey < keys.size())
            keys.set(virtualKey);
    }
    return keys;
}

QVResult<double> X11Desktop::IdleTime()
{
    if (Lost())
        return XDesktop::IdleTime();
    xcb_connection_t* c = mConnection->Raw();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return XDesktop::IdleTime();
    auto info = mConnection->Reply(xcb_screensaver_query_info_reply,
                                   xcb_screensaver_query_info(c, mConnection->Root()), "ScreenSaverQueryInfo");
    if (!info)
        return XDesktop::IdleTime();
    return double(info->ms_since_user_input) / 1000.0;
}

QVResult<DesktopBitmap> X11Desktop::Capture(const QRectF& rect, qint64 windowNumber, qint64 belowWindow)
{
    if (Lost())
        return XDesktop::Capture(rect, windowNumber, belowWindow);
    const QRect area = mScreens->Mapping().ToRoot(rect);
    xcb_connection_t* c = mConnection->Raw();
    auto layerOf = [&](xcb_window_t top) -> std::optional<X11Capture::Layer> {
        auto geometry = mConnection->Reply(xcb_get_geometry_reply, xcb_get_geometry(c, top), "GetGeometry");
        auto attributes =
            mConnection->Reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(c, top), "GetWindowAttributes");
        if (!geometry || !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return std::nullopt;
        return X11Capture::Layer{top, QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                                            geometry->height + 2 * geometry->border_width)};
    };

    if (windowNumber != 0)
    {
        const xcb_window_t top = mWindows->TopLevelOf(xcb_window_t(windowNumber));
        auto layer = top != XCB_WINDOW_NONE ? layerOf(top) : std::nullopt;
        if (!layer)
            return QVFailure(QStringLiteral("No on-screen window %1").arg(windowNumber));
        return mCapture->CaptureLayers(area, {*layer}, false);
    }
    if (belowWindow != 0)
    {
        const xcb_window_t below = mWindows->TopLevelOf(xcb_window_t(belowWindow));
        const std::vector<xcb_window_t> tops = mWindows->TopLevelsFrontToBack();
        auto it = std::find(tops.begin(), tops.end(), below);
        if (it != tops.end())
        {
            std::vector<X11Capture::Layer> layers;
            for (auto back = tops.rbegin(); back.base() != it + 1; ++back)
                if (auto layer = layerOf(*back))
                    layers.push_back(*layer);
            return mCapture->CaptureLayers(area, layers, true);
        }
    }
    return mCapture->CaptureScreen(area);
}

} // namespace Platform

namespace Platform
{

namespace
{
std::vector<uint32_t> PropertyValues(XcbConnection& connection, xcb_window_t window, xcb_atom_t property,
                                     xcb_atom_t type)
{
    xcb_connection_t* c = connection.Raw();
    auto reply = connection.Reply(xcb_get_property_reply, xcb_get_property(c, 0, window, property, type, 0, 4096),
                                  "GetProperty");
    std::vector<uint32_t> values;
    if (reply && reply->format == 32)
    {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    return values;
}
} // namespace

QVResult<bool> X11Desktop::HasDesktopProgram()
{
    if (Lost())
        return XDesktop::HasDesktopProgram();
    XcbConnection& connection = *mConnection;
    const xcb_atom_t desktopType = connection.Atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    for (const uint32_t window :
         PropertyValues(connection, connection.Root(), connection.Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW))
        for (const uint32_t type :
             PropertyValues(connection, window, connection.Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM))
            if (type == desktopType)
                return true;
    return false;
}

QVResult<void> X11Desktop::SetRootPicture(const DesktopBitmap& picture, const QPointF& globalOrigin)
{
    if (Lost())
        return XDesktop::SetRootPicture(picture, globalOrigin);
    if (picture.width <= 0 || picture.height <= 0 || picture.bgra.size() < qsizetype(picture.width) * picture.height * 4)
        return QVFailure(QStringLiteral("the desktop picture is empty"));
    // The pixmap must outlive the connection that made it, which the engine's own must never do.
    QVResult<std::shared_ptr<XcbConnection>> opened = XcbConnection::Open(DisplayName(), false);
    if (!opened)
        return QVFailure(opened.error());
    XcbConnection& own = **opened;
    xcb_connection_t* c = own.Raw();
    const xcb_screen_t& screen = own.Screen();
    if (screen.root_depth != 24 && screen.root_depth != 32)
        return QVFailure(DesktopNotAvailable(QStringLiteral("A desktop picture at this colour depth")));
    const uint16_t width = screen.width_in_pixels;
    const uint16_t height = screen.height_in_pixels;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen.root_depth, pixmap, screen.root, width, height);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t black[] = {screen.black_pixel};
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, black);
    const xcb_rectangle_t all{0, 0, width, height};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    // Row by row, clipped to the root window, so no request passes the server's size limit.
    const QRect place = QRect(mScreens->Mapping().ToRoot(globalOrigin), QSize(picture.width, picture.height))
                            .intersected(QRect(0, 0, width, height));
    const QPoint corner = mScreens->Mapping().ToRoot(globalOrigin);
    for (int y = place.top(); y <= place.bottom(); ++y)
    {
        const char* row = picture.bgra.constData() + (qsizetype(y - corner.y()) * picture.width + (place.left() - corner.x())) * 4;
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(place.width()), 1, int16_t(place.left()),
                      int16_t(y), 0, screen.root_depth, uint32_t(place.width() * 4), reinterpret_cast<const uint8_t*>(row));
    }
    xcb_free_gc(c, gc);

    const xcb_atom_t rootPixmap = own.Atom("_XROOTPMAP_ID");
    const xcb_atom_t setRootPixmap = own.Atom("ESETROOT_PMAP_ID");
    const std::vector<uint32_t> before = PropertyValues(own, screen.root, setRootPixmap, XCB_ATOM_PIXMAP);
    const std::vector<uint32_t> shown = PropertyValues(own, screen.root, rootPixmap, XCB_ATOM_PIXMAP);
    // The convention of the programs that set root pictures: the previous setter's client was
    // kept for its pixmap alone; killing it frees that pixmap.
    if (!before.empty() && before.front() != 0 && !shown.empty() && shown.front() == before.front())
        xcb_kill_client(c, before.front());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen.root, rootPixmap, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen.root, setRootPixmap, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    xcb_change_window_attributes(c, screen.root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c, 0, screen.root, 0, 0, 0, 0);
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    // Everything has reached the server before the connection closes.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return {};
}

} // namespace Platform
