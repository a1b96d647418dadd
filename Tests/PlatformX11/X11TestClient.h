// Another client of the private X server, standing in for the applications whose windows the
// desktop reads: it makes windows, names them, draws into them and asks the window manager to
// activate them. Every change ends with a round trip, so the server has done it on return.
#pragma once

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QRect>
#include <QSize>
#include <QString>

#include <sys/uio.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

class X11TestClient
{
public:
    explicit X11TestClient(const QString& display)
    {
        mConnection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        mScreen = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data;
    }
    // Monitors set by the test are deleted again: the server, and so the main screen, is shared
    // by the tests of the process.
    ~X11TestClient()
    {
        if (mMonitorsSet && Ok())
            DeleteMonitors();
        xcb_disconnect(mConnection);
    }

    bool Ok() const { return xcb_connection_has_error(mConnection) == 0; }
    xcb_connection_t* Raw() const { return mConnection; }
    xcb_window_t Root() const { return mScreen->root; }

    xcb_atom_t Atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(mConnection, xcb_intern_atom(mConnection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    // A mapped top-level window of `process`; `gravity` 0 leaves the size hints unset.
    xcb_window_t MakeWindow(QRect rect, qint64 process, uint32_t gravity = 0, bool map = true)
    {
        const xcb_window_t window = xcb_generate_id(mConnection);
        const uint32_t values[] = {mScreen->black_pixel};
        xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, window, mScreen->root, int16_t(rect.x()), int16_t(rect.y()),
                          uint16_t(rect.width()), uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          mScreen->root_visual, XCB_CW_BACK_PIXEL, values);
        if (process)
        {
            const uint32_t pid = uint32_t(process);
            xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        }
        if (gravity)
        {
            // WM_NORMAL_HINTS: user position, user size and window gravity.
            uint32_t hints[18] = {};
            hints[0] = 1u | 2u | 512u;
            hints[1] = uint32_t(rect.x());
            hints[2] = uint32_t(rect.y());
            hints[3] = uint32_t(rect.width());
            hints[4] = uint32_t(rect.height());
            hints[17] = gravity;
            xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                                XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        }
        if (map)
            xcb_map_window(mConnection, window);
        Sync();
        return window;
    }

    void SetTitle(xcb_window_t window, const QString& title, bool legacyOnly = false)
    {
        const QByteArray bytes = title.toUtf8();
        if (legacyOnly)
            xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                                uint32_t(title.toLatin1().size()), title.toLatin1().constData());
        else
            xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 8,
                                uint32_t(bytes.size()), bytes.constData());
        Sync();
    }

    void SetType(xcb_window_t window, const char* type)
    {
        const xcb_atom_t atom = Atom(type);
        xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &atom);
        Sync();
    }

    // The 32-bit values of a window's property (atoms, windows, cardinals), as another client
    // reads them.
    std::vector<uint32_t> Values(xcb_window_t window, const char* property)
    {
        auto* reply = xcb_get_property_reply(
            mConnection, xcb_get_property(mConnection, 0, window, Atom(property), XCB_ATOM_ANY, 0, 64), nullptr);
        std::vector<uint32_t> values;
        if (reply && reply->format == 32)
        {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    // The window the window manager names active; 0 for none.
    xcb_window_t ActiveWindow()
    {
        const std::vector<uint32_t> active = Values(mScreen->root, "_NET_ACTIVE_WINDOW");
        return active.empty() ? 0 : active.front();
    }

    // The root window's pixel at (x, y) as 0xRRGGBB, read as any other client reads the screen.
    uint32_t RootPixel(int x, int y)
    {
        auto* reply = xcb_get_image_reply(mConnection,
                                          xcb_get_image(mConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, mScreen->root,
                                                        int16_t(x), int16_t(y), 1, 1, ~0u),
                                          nullptr);
        uint32_t pixel = 0;
        if (reply && xcb_get_image_data_length(reply) >= 4)
            std::memcpy(&pixel, xcb_get_image_data(reply), 4);
        std::free(reply);
        return pixel & 0xFFFFFFu;
    }

    QSize RootSize() const { return QSize(mScreen->width_in_pixels, mScreen->height_in_pixels); }

    // Asks the window manager to activate `window`, as a pager would.
    void Activate(xcb_window_t window) { AskWindowManager(window, "_NET_ACTIVE_WINDOW", {2, 0}); }
    // Asks the window manager to close `window`, as a pager's close button would.
    void Close(xcb_window_t window) { AskWindowManager(window, "_NET_CLOSE_WINDOW", {0, 2}); }

    // A request about `window` to the window manager, with its first two numbers (where the
    // request says a pager sends it: source indication 2).
    void AskWindowManager(xcb_window_t window, const char* request, std::array<uint32_t, 2> data)
    {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = Atom(request);
        message.data.data32[0] = data[0];
        message.data.data32[1] = data[1];
        xcb_send_event(mConnection, 0, mScreen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        Sync();
    }

    // Fills `window` with 0x00RRGGBB pixels, `width` by `height`, row by row.
    void Draw(xcb_window_t window, int width, int height, const std::vector<uint32_t>& pixels)
    {
        const xcb_gcontext_t gc = xcb_generate_id(mConnection);
        xcb_create_gc(mConnection, gc, window, 0, nullptr);
        // In bands, to stay under the request size limit.
        const int rowsPerBand = std::max(1, 60000 / width);
        for (int y = 0; y < height; y += rowsPerBand)
        {
            const int rows = std::min(rowsPerBand, height - y);
            xcb_put_image(mConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, uint16_t(width), uint16_t(rows), 0,
                          int16_t(y), 0, mScreen->root_depth, uint32_t(width * rows * 4),
                          reinterpret_cast<const uint8_t*>(pixels.data() + size_t(y) * width));
        }
        xcb_free_gc(mConnection, gc);
        Sync();
    }

    // The geometry of the window's top-level (the frame under a reparenting window manager).
    QRect TopLevelRect(xcb_window_t window)
    {
        for (;;)
        {
            auto* tree = xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, window), nullptr);
            if (!tree)
                return {};
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == mScreen->root)
                break;
            window = parent;
        }
        auto* geometry = xcb_get_geometry_reply(mConnection, xcb_get_geometry(mConnection, window), nullptr);
        const QRect rect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                         geometry->height + 2 * geometry->border_width);
        std::free(geometry);
        return rect;
    }

    QPoint RootPosition(xcb_window_t window)
    {
        auto* reply = xcb_translate_coordinates_reply(mConnection, xcb_translate_coordinates(mConnection, window, mScreen->root, 0, 0), nullptr);
        const QPoint point = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
        std::free(reply);
        return point;
    }

    // The first window (a child of the root or of a window manager's frame) whose WM_CLASS class
    // is `wmClass`; none when there is none.
    xcb_window_t FindByClass(const QString& wmClass)
    {
        return FindByClassBelow(mScreen->root, wmClass, 2);
    }

    QPoint PointerRootPosition()
    {
        auto* reply = xcb_query_pointer_reply(mConnection, xcb_query_pointer(mConnection, mScreen->root), nullptr);
        const QPoint point = reply ? QPoint(reply->root_x, reply->root_y) : QPoint(-1, -1);
        std::free(reply);
        return point;
    }

    // Replaces the server's monitors with `rects`; the first takes the server's one output.
    bool SetMonitors(const std::vector<QRect>& rects)
    {
        xcb_connection_t* c = mConnection;
        auto* resources = xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, Root()), nullptr);
        if (!resources)
            return false;
        const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources);
        const int outputCount = xcb_randr_get_screen_resources_current_outputs_length(resources);
        DeleteMonitors();
        mMonitorsSet = true;
        for (size_t i = 0; i < rects.size(); ++i)
        {
            const QByteArray name = "QV-" + QByteArray::number(int(i));
            // The request is sent by hand: libxcb's generated SetMonitor miscounts its padding.
            std::vector<uint8_t> buffer(8 + sizeof(xcb_randr_monitor_info_t) + sizeof(xcb_randr_output_t));
            reinterpret_cast<uint32_t*>(buffer.data())[1] = Root();
            auto* info = reinterpret_cast<xcb_randr_monitor_info_t*>(buffer.data() + 8);
            info->name = Atom(name.constData());
            info->primary = i == 0;
            info->x = int16_t(rects[i].x());
            info->y = int16_t(rects[i].y());
            info->width = uint16_t(rects[i].width());
            info->height = uint16_t(rects[i].height());
            info->width_in_millimeters = uint32_t(rects[i].width() / 4);
            info->height_in_millimeters = uint32_t(rects[i].height() / 4);
            if (i == 0 && outputCount > 0)
            {
                info->nOutput = 1;
                *reinterpret_cast<xcb_randr_output_t*>(info + 1) = outputs[0];
            }
            else
                buffer.resize(buffer.size() - sizeof(xcb_randr_output_t));
            iovec parts[3] = {{}, {}, {buffer.data(), buffer.size()}};
            xcb_protocol_request_t request = {1, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
            const xcb_void_cookie_t cookie = {xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &request)};
            auto* error = xcb_request_check(c, cookie);
            const bool refused = error != nullptr;
            std::free(error);
            if (refused)
            {
                std::free(resources);
                return false;
            }
        }
        std::free(resources);
        Sync();
        return true;
    }

    void Sync()
    {
        std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
    }

private:
    void DeleteMonitors()
    {
        xcb_connection_t* c = mConnection;
        auto* monitors = xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, Root(), 0), nullptr);
        for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors); it.rem; xcb_randr_monitor_info_next(&it))
            xcb_randr_delete_monitor(c, Root(), it.data->name);
        std::free(monitors);
        Sync();
    }

    xcb_window_t FindByClassBelow(xcb_window_t parent, const QString& wmClass, int depth)
    {
        auto* tree = xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, parent), nullptr);
        if (!tree)
            return XCB_WINDOW_NONE;
        std::vector<xcb_window_t> children(xcb_query_tree_children(tree),
                                           xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
        std::free(tree);
        for (const xcb_window_t child : children)
        {
            auto* reply = xcb_get_property_reply(
                mConnection, xcb_get_property(mConnection, 0, child, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
            QString found;
            if (reply && reply->format == 8)
            {
                const QList<QByteArray> parts =
                    QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply)).split('\0');
                if (parts.size() > 1)
                    found = QString::fromLatin1(parts[1]);
            }
            std::free(reply);
            if (found == wmClass)
                return child;
            if (depth > 1)
                if (const xcb_window_t below = FindByClassBelow(child, wmClass, depth - 1); below != XCB_WINDOW_NONE)
                    return below;
        }
        return XCB_WINDOW_NONE;
    }

    xcb_connection_t* mConnection = nullptr;
    xcb_screen_t* mScreen = nullptr;
    bool mMonitorsSet = false;
};
