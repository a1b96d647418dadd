#include "Platform/X11/X11Windows.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "Platform/DesktopEntries.h"

#include <xcb/res.h>

namespace Platform
{

namespace
{

constexpr uint32_t kLongLength = 1u << 16; // in 32-bit units: more than any list we read

const void* Value(const XcbReply<xcb_get_property_reply_t>& reply, int format, int* count)
{
    *count = 0;
    if (!reply || reply->format != format)
        return nullptr;
    *count = xcb_get_property_value_length(reply.get()) / (format / 8);
    return xcb_get_property_value(reply.get());
}

uint32_t FirstCardinal(const XcbReply<xcb_get_property_reply_t>& reply, uint32_t fallback)
{
    int count = 0;
    const auto* value = static_cast<const uint32_t*>(Value(reply, 32, &count));
    return count > 0 ? value[0] : fallback;
}

QStringList CommandLine(qint64 process)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(process));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList words;
    for (const QByteArray& word : file.readAll().split('\0'))
        words << QString::fromLocal8Bit(word);
    if (!words.isEmpty() && words.back().isEmpty())
        words.removeLast();
    return words;
}

QString Subrole(XcbConnection& connection, const XcbReply<xcb_get_property_reply_t>& types, bool transient)
{
    int count = 0;
    const auto* atoms = static_cast<const xcb_atom_t*>(Value(types, 32, &count));
    // The first type this desktop knows wins, as the hints ask.
    for (int i = 0; i < count; ++i)
    {
        const xcb_atom_t type = atoms[i];
        if (type == connection.Atom("_NET_WM_WINDOW_TYPE_NORMAL"))
            return QStringLiteral("AXStandardWindow");
        if (type == connection.Atom("_NET_WM_WINDOW_TYPE_DIALOG"))
            return QStringLiteral("AXDialog");
        if (type == connection.Atom("_NET_WM_WINDOW_TYPE_UTILITY") ||
            type == connection.Atom("_NET_WM_WINDOW_TYPE_TOOLBAR") || type == connection.Atom("_NET_WM_WINDOW_TYPE_MENU"))
            return QStringLiteral("AXFloatingWindow");
        if (type == connection.Atom("_NET_WM_WINDOW_TYPE_DOCK"))
            return QStringLiteral("AXSystemFloatingWindow");
        if (type == connection.Atom("_NET_WM_WINDOW_TYPE_SPLASH") ||
            type == connection.Atom("_NET_WM_WINDOW_TYPE_DESKTOP") ||
            type == connection.Atom("_NET_WM_WINDOW_TYPE_NOTIFICATION"))
            return QStringLiteral("AXUnknown");
    }
    // Without a known type a transient window is a dialog, any other a normal window.
    return transient ? QStringLiteral("AXDialog") : QStringLiteral("AXStandardWindow");
}

bool IsRegularSubrole(const QString& subrole)
{
    return subrole == QLatin1String("AXStandardWindow") || subrole == QLatin1String("AXDialog") ||
           subrole == QLatin1String("AXFloatingWindow");
}

} // namespace

DesktopApplication DescribeApplication(qint64 application, qint64 process, const QString& instance,
                                       const QString& wmClass)
{
    DesktopApplication described;
    described.processIdentifier = application;
    QString executableName;
    QStringList commandLine;
    if (process > 0)
    {
        const QString proc = QStringLiteral("/proc/%1/").arg(process);
        described.path = QFileInfo(proc + QStringLiteral("exe")).symLinkTarget();
        if (described.path.endsWith(QLatin1String(" (deleted)")))
            described.path.chop(10);
        if (!described.path.isEmpty())
            executableName = QFileInfo(described.path).fileName();
        else
        {
            QFile comm(proc + QStringLiteral("comm"));
            if (comm.open(QIODevice::ReadOnly))
                executableName = QString::fromUtf8(comm.readAll()).trimmed();
        }
        commandLine = CommandLine(process);
    }
    const auto entry = DesktopEntries::Installed().Find(instance, wmClass, described.path, commandLine);
    if (entry)
    {
        described.name = entry->name;
        described.bundleIdentifier = entry->id;
    }
    else if (!wmClass.isEmpty())
        described.name = wmClass;
    else
        described.name = executableName;
    if (process <= 0)
    {
        // A window of another host: the program of the same name here stands for its file.
        if (entry && !entry->program.isEmpty())
            described.path = entry->program;
        for (const QString& name : {instance, wmClass.toLower()})
            if (described.path.isEmpty() && !name.isEmpty() && !name.contains(u'/'))
                described.path = QStandardPaths::findExecutable(name);
        if (described.path.isEmpty() && described.bundleIdentifier.isEmpty())
            described.bundleIdentifier = wmClass.isEmpty() ? instance : wmClass;
    }
    return described;
}

X11Windows::X11Windows(std::shared_ptr<XcbConnection> connection) : mConnection(std::move(connection))
{
    mConnection->PrefetchAtoms({"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW",
                                "_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING", "_NET_FRAME_EXTENTS",
                                "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                                "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
                                "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_TOOLBAR",
                                "_NET_WM_WINDOW_TYPE_MENU", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_SPLASH",
                                "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_NOTIFICATION"});
    // Windows are described by their programs' desktop entries: reading those starts now, off
    // this thread, rather than at the first window described.
    DesktopEntries::Installed().ReadInBackground();
    mConnection->SelectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    mHandler = mConnection->AddEventHandler([this](const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7F)
        {
        case XCB_PROPERTY_NOTIFY: {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (notify.window != mConnection->Root())
            {
                mDescriptions.erase(notify.window);
                break;
            }
            if (notify.atom == mConnection->Atom("_NET_ACTIVE_WINDOW"))
            {
                // Read now, so that the order of use sees every activation, asked for or not.
                mDirty = true;
                Refresh();
                if (mChanged)
                    mChanged();
            }
            else if (notify.atom == mConnection->Atom("_NET_CLIENT_LIST_STACKING") ||
                     notify.atom == mConnection->Atom("_NET_SUPPORTING_WM_CHECK"))
            {
                mDirty = true;
                if (mChanged)
                    mChanged();
            }
            break;
        }
        case XCB_DESTROY_NOTIFY:
            // Its number may come back as another window.
            mDescriptions.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
            mHiddenByUs.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
            [[fallthrough]];
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
            // Restacking and mapping change the list only when no window manager keeps one.
            if (!mWindowManager)
            {
                mDirty = true;
                if (mChanged && (event.response_type & 0x7F) != XCB_CONFIGURE_NOTIFY)
                    mChanged();
            }
            break;
        default:
            break;
        }
    });
    mConnection->Flush();
}

X11Windows::~X11Windows()
{
    mConnection->RemoveEventHandler(mHandler);
}

bool X11Windows::HasWindowManager()
{
    Refresh();
    return mWindowManager;
}

void X11Windows::Refresh()
{
    if (!mDirty || mConnection->IsLost())
        return;
    XcbConnection& x = *mConnection;
    xcb_connection_t* c = x.Raw();
    const xcb_window_t root = x.Root();
    auto check = xcb_get_property(c, 0, root, x.Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1);
    auto list = xcb_get_property(c, 0, root, x.Atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, kLongLength);
    auto active = xcb_get_property(c, 0, root, x.Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1);
    const xcb_window_t checkWindow = FirstCardinal(x.Reply(xcb_get_property_reply, check, "GetProperty"), XCB_WINDOW_NONE);
    auto listReply = x.Reply(xcb_get_property_reply, list, "GetProperty");
    auto activeReply = x.Reply(xcb_get_property_reply, active, "GetProperty");

    // A window manager that died leaves its check window property behind; its window is gone.
    bool managed = false;
    if (checkWindow != XCB_WINDOW_NONE)
    {
        auto self = x.Reply(xcb_get_property_reply,
                            xcb_get_property(c, 0, checkWindow, x.Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
                            "GetProperty");
        managed = FirstCardinal(self, XCB_WINDOW_NONE) == checkWindow;
    }
    mWindowManager = managed;

    mStacking.clear();
    xcb_window_t newActive = XCB_WINDOW_NONE;
    if (managed)
    {
        int count = 0;
        const auto* windows = static_cast<const xcb_window_t*>(Value(listReply, 32, &count));
        mStacking.assign(windows, windows + count);
        newActive = FirstCardinal(activeReply, XCB_WINDOW_NONE);
    }
    else
    {
        auto focus = xcb_get_input_focus(c);
        auto tree = x.Reply(xcb_query_tree_reply, xcb_query_tree(c, root), "QueryTree");
        if (tree)
        {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            const int count = xcb_query_tree_children_length(tree.get());
            std::vector<xcb_get_window_attributes_cookie_t> cookies;
            for (int i = 0; i < count; ++i)
                cookies.push_back(xcb_get_window_attributes(c, children[i]));
            for (int i = 0; i < count; ++i)
            {
                auto attributes = x.Reply(xcb_get_window_attributes_reply, cookies[i], "GetWindowAttributes");
                // A window we hid stays its application's window, so hiding is not quitting.
                if (attributes &&
                    (attributes->map_state == XCB_MAP_STATE_VIEWABLE || mHiddenByUs.contains(children[i])) &&
                    !attributes->override_redirect && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
                    mStacking.push_back(children[i]);
            }
        }
        if (auto focusReply = x.Reply(xcb_get_input_focus_reply, focus, "GetInputFocus"))
            newActive = TopLevelOf(focusReply->focus);
    }

    // Owners of windows not seen before; the others keep theirs. Tk, Xt and Motif programs set no
    // _NET_WM_PID: for those the server names the local process that made the window. Every
    // request goes out before the first reply is read.
    std::unordered_map<xcb_window_t, Owner> owners;
    struct PendingOwner
    {
        xcb_window_t window;
        xcb_get_property_cookie_t process, wmClass;
        std::optional<xcb_res_query_client_ids_cookie_t> client;
    };
    std::vector<PendingOwner> pending;
    for (xcb_window_t window : mStacking)
        if (auto it = mOwners.find(window); it != mOwners.end())
            owners.emplace(window, it->second);
        else
        {
            PendingOwner p{window, xcb_get_property(c, 0, window, x.Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1),
                           xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), std::nullopt};
            if (x.HasRes())
            {
                const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
                p.client = xcb_res_query_client_ids(c, 1, &spec);
            }
            pending.push_back(p);
        }
    for (const PendingOwner& p : pending)
    {
        Owner owner;
        owner.process = qint64(FirstCardinal(x.Reply(xcb_get_property_reply, p.process, "GetProperty"), 0));
        int count = 0;
        auto wmClass = x.Reply(xcb_get_property_reply, p.wmClass, "GetProperty");
        if (const auto* text = static_cast<const char*>(Value(wmClass, 8, &count)))
        {
            // "instance\0class\0"
            const QList<QByteArray> parts = QByteArray(text, count).split('\0');
            owner.instance = parts.size() > 0 ? QString::fromLocal8Bit(parts[0]) : QString();
            owner.wmClass = parts.size() > 1 ? QString::fromLocal8Bit(parts[1]) : QString();
        }
        if (p.client)
            if (auto ids = x.Reply(xcb_res_query_client_ids_reply, *p.client, "ResQueryClientIds"); ids && owner.process == 0)
                for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem; xcb_res_client_id_value_next(&it))
                    if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && it.data->length == 4)
                        owner.process = qint64(*xcb_res_client_id_value_value(it.data));
        owners.emplace(p.window, std::move(owner));
    }
    mOwners = std::move(owners);
    AssignApplications();
    mDirty = !managed; // without a window manager nothing reports every change
    if (newActive != mActive)
    {
        mActive = newActive;
        Activated(newActive);
    }
}

void X11Windows::AssignApplications()
{
    auto keyOf = [](xcb_window_t window, const Owner& owner) {
        return std::make_pair(owner.process > 0 ? owner.process : -qint64(window), owner.wmClass);
    };
    std::map<std::pair<qint64, QString>, qint64> ids;
    std::unordered_set<qint64> taken;
    for (const xcb_window_t window : mStacking)
    {
        const auto key = keyOf(window, mOwners[window]);
        if (auto it = mApplicationIds.find(key); it != mApplicationIds.end())
        {
            ids.emplace(key, it->second);
            taken.insert(it->second);
        }
    }
    std::unordered_map<xcb_window_t, qint64> applicationOf;
    std::unordered_map<qint64, Owner> owners;
    for (const xcb_window_t window : mStacking)
    {
        const Owner& owner = mOwners[window];
        const auto key = keyOf(window, owner);
        auto it = ids.find(key);
        if (it == ids.end())
        {
            // A process's first application keeps the process identifier, so that what names
            // a process (signals, the engine's own details) names its application too.
            const qint64 id = owner.process > 0 && !taken.contains(owner.process) ? owner.process : mNextApplication++;
            taken.insert(id);
            it = ids.emplace(key, id).first;
        }
        applicationOf[window] = it->second;
        owners.emplace(it->second, owner);
    }
    mApplicationIds = std::move(ids);
    mApplicationOf = std::move(applicationOf);
    mApplicationOwners = std::move(owners);
}

qint64 X11Windows::ProcessOf(qint64 application)
{
    Refresh();
    auto it = mApplicationOwners.find(application);
    return it != mApplicationOwners.end() ? it->second.process : 0;
}

bool X11Windows::IsListed(qint64 application)
{
    Refresh();
    return mApplicationOwners.contains(application);
}

QVResult<void> X11Windows::KillClients(qint64 application)
{
    const std::vector<xcb_window_t> windows = WindowsOf(application);
    if (windows.empty())
        return QVFailure(QStringLiteral("Application %1 has no window").arg(application));
    for (const xcb_window_t window : windows)
        xcb_kill_client(mConnection->Raw(), window);
    mConnection->Flush();
    mDirty = true;
    return {};
}

void X11Windows::Activated(xcb_window_t window)
{
    auto it = mApplicationOf.find(window);
    if (it == mApplicationOf.end() || it->second == 0)
        return;
    const qint64 process = it->second;
    if (auto made = mMadeMain.find(process); made != mMadeMain.end() && made->second == window)
        mMadeMain.erase(made);
    std::erase(mUsage, process);
    mUsage.insert(mUsage.begin(), process);
}

xcb_window_t X11Windows::TopLevelOf(xcb_window_t window)
{
    const xcb_window_t root = mConnection->Root();
    for (int depth = 0; window != XCB_WINDOW_NONE && window != root && depth < 64; ++depth)
    {
        auto tree = mConnection->Reply(xcb_query_tree_reply, xcb_query_tree(mConnection->Raw(), window), "QueryTree");
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == root)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

std::vector<qint64> X11Windows::ProcessesInOrderOfUse()
{
    Refresh();
    std::vector<qint64> order;
    auto add = [&](qint64 process) {
        if (process != 0 && std::find(order.begin(), order.end(), process) == order.end())
            order.push_back(process);
    };
    if (auto it = mApplicationOf.find(mActive); it != mApplicationOf.end())
        add(it->second);
    std::vector<qint64> running;
    for (auto it = mStacking.rbegin(); it != mStacking.rend(); ++it)
        running.push_back(mApplicationOf[*it]);
    // Processes whose windows are all gone leave the order of use.
    std::erase_if(mUsage, [&](qint64 p) { return std::find(running.begin(), running.end(), p) == running.end(); });
    for (qint64 process : mUsage)
        add(process);
    for (qint64 process : running)
        add(process);
    return order;
}

std::vector<DesktopApplication> X11Windows::RunningApplications()
{
    const std::vector<qint64> order = ProcessesInOrderOfUse();
    std::vector<xcb_window_t> unknown;
    for (const xcb_window_t window : mStacking)
        if (!mDescriptions.contains(window))
            unknown.push_back(window);
    if (!unknown.empty())
        Describe(unknown);
    // A process is a regular application while it has a window a user works in (not only a
    // panel, desktop, splash or notification), and hidden while every window of it is
    // minimised (or, without a window manager, unmapped by us).
    struct State
    {
        bool regular = false;
        bool shown = false;
    };
    std::unordered_map<qint64, State> states;
    for (const xcb_window_t window : mStacking)
    {
        State& state = states[mApplicationOf[window]];
        const auto described = mDescriptions.find(window);
        const bool hidden = mWindowManager ? described != mDescriptions.end() && described->second.hidden
                                           : mHiddenByUs.contains(window);
        state.shown = state.shown || !hidden;
        if (described != mDescriptions.end())
            state.regular = state.regular || IsRegularSubrole(described->second.subrole);
    }
    std::vector<DesktopApplication> applications;
    std::unordered_map<qint64, DesktopApplication> known;
    for (qint64 process : order)
    {
        auto it = mApplications.find(process);
        DesktopApplication application;
        if (it != mApplications.end())
            application = it->second;
        else
        {
            const Owner& owner = mApplicationOwners[process];
            application = DescribeApplication(process, owner.process, owner.instance, owner.wmClass);
        }
        known.emplace(process, application);
        const State& state = states[process];
        application.background = !state.regular;
        application.hidden = !state.shown;
        applications.push_back(std::move(application));
    }
    mApplications = std::move(known);
    return applications;
}

std::vector<xcb_window_t> X11Windows::TopLevelsFrontToBack()
{
    Refresh();
    std::vector<xcb_window_t> result;
    for (auto it = mStacking.rbegin(); it != mStacking.rend(); ++it)
        if (const xcb_window_t top = mWindowManager ? TopLevelOf(*it) : *it;
            top != XCB_WINDOW_NONE && !mHiddenByUs.contains(top))
            result.push_back(top);
    return result;
}

void X11Windows::Describe(const std::vector<xcb_window_t>& windows)
{
    XcbConnection& x = *mConnection;
    xcb_connection_t* c = x.Raw();
    struct Pending
    {
        xcb_window_t window;
        xcb_get_property_cookie_t name, legacyName, type, extents, state, transient;
    };
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    // Changes from now on are reported, so what is read here stays valid until one arrives.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (const xcb_window_t w : windows)
    {
        xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
        pending.push_back({w, xcb_get_property(c, 0, w, x.Atom("_NET_WM_NAME"), x.Atom("UTF8_STRING"), 0, kLongLength),
                           xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, kLongLength),
                           xcb_get_property(c, 0, w, x.Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 64),
                           xcb_get_property(c, 0, w, x.Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
                           xcb_get_property(c, 0, w, x.Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
                           xcb_get_property(c, 0, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1)});
    }
    const xcb_atom_t hidden = x.Atom("_NET_WM_STATE_HIDDEN");
    const xcb_atom_t fullScreen = x.Atom("_NET_WM_STATE_FULLSCREEN");
    for (const Pending& p : pending)
    {
        auto name = x.Reply(xcb_get_property_reply, p.name, "GetProperty");
        auto legacyName = x.Reply(xcb_get_property_reply, p.legacyName, "GetProperty");
        auto type = x.Reply(xcb_get_property_reply, p.type, "GetProperty");
        auto extents = x.Reply(xcb_get_property_reply, p.extents, "GetProperty");
        auto state = x.Reply(xcb_get_property_reply, p.state, "GetProperty");
        auto transient = x.Reply(xcb_get_property_reply, p.transient, "GetProperty");

        Description description;
        int count = 0;
        if (const auto* text = static_cast<const char*>(Value(name, 8, &count)))
            description.title = QString::fromUtf8(text, count);
        else if (const auto* legacy = static_cast<const char*>(Value(legacyName, 8, &count)))
            description.title = legacyName->type == x.Atom("UTF8_STRING") ? QString::fromUtf8(legacy, count)
                                                                           : QString::fromLatin1(legacy, count);
        description.subrole = Subrole(x, type, FirstCardinal(transient, XCB_WINDOW_NONE) != XCB_WINDOW_NONE);
        if (const auto* edges = static_cast<const uint32_t*>(Value(extents, 32, &count)); edges && count == 4)
            description.extents = QMargins(int(edges[0]), int(edges[2]), int(edges[1]), int(edges[3]));
        const auto* states = static_cast<const xcb_atom_t*>(Value(state, 32, &count));
        for (int i = 0; i < count; ++i)
        {
            description.hidden = description.hidden || states[i] == hidden;
            description.fullScreen = description.fullScreen || states[i] == fullScreen;
        }
        mDescriptions[p.window] = std::move(description);
    }
}

DesktopWindow X11Windows::Listing(xcb_window_t w, const Description& description, const xcb_get_geometry_reply_t& geometry,
                                  const xcb_translate_coordinates_reply_t& position,
                                  const xcb_get_window_attributes_reply_t& attributes, const X11RootMapping& mapping)
{
    DesktopWindow window;
    window.windowNumber = w;
    window.processIdentifier = mApplicationOf[w];
    window.title = description.title;
    window.subrole = description.subrole;
    QRect frame(position.dst_x - geometry.border_width, position.dst_y - geometry.border_width,
                geometry.width + 2 * geometry.border_width, geometry.height + 2 * geometry.border_width);
    frame = frame.marginsAdded(description.extents);
    window.frame = mapping.FromRoot(frame);
    window.onScreen = attributes.map_state == XCB_MAP_STATE_VIEWABLE && !description.hidden;
    window.fullScreen = description.fullScreen;
    return window;
}

void X11Windows::CatchUp()
{
    if (mConnection->IsLost())
        return;
    mConnection->Reply(xcb_get_input_focus_reply, xcb_get_input_focus(mConnection->Raw()), "GetInputFocus");
    mConnection->Drain(false);
    Refresh();
}

std::optional<DesktopWindow> X11Windows::FrontWindow(const X11RootMapping& mapping)
{
    // Asked as an engine window opens, maybe a moment after the user clicked another window: the
    // activation the events read so far tell of may be an old one.
    CatchUp();
    const xcb_window_t w = mActive;
    if (w == XCB_WINDOW_NONE || std::find(mStacking.begin(), mStacking.end(), w) == mStacking.end())
        return std::nullopt;
    xcb_connection_t* c = mConnection->Raw();
    const auto geometry = xcb_get_geometry(c, w);
    const auto position = xcb_translate_coordinates(c, w, mConnection->Root(), 0, 0);
    const auto attributes = xcb_get_window_attributes(c, w);
    if (!mDescriptions.contains(w))
        Describe({w});
    auto geometryReply = mConnection->Reply(xcb_get_geometry_reply, geometry, "GetGeometry");
    auto positionReply = mConnection->Reply(xcb_translate_coordinates_reply, position, "TranslateCoordinates");
    auto attributesReply = mConnection->Reply(xcb_get_window_attributes_reply, attributes, "GetWindowAttributes");
    const auto described = mDescriptions.find(w);
    if (!geometryReply || !positionReply || !attributesReply || described == mDescriptions.end())
        return std::nullopt; // gone meanwhile
    DesktopWindow window = Listing(w, described->second, *geometryReply, *positionReply, *attributesReply, mapping);
    window.focused = true;
    return window;
}

std::vector<DesktopWindow> X11Windows::Windows(const X11RootMapping& mapping, const XDesktop::WindowFilter* keep)
{
    Refresh();
    XcbConnection& x = *mConnection;
    xcb_connection_t* c = x.Raw();

    // Titles, types, extents and states are kept until the window reports a change; only the
    // geometry and the map state are asked for every time.
    std::unordered_set<xcb_window_t> listed(mStacking.begin(), mStacking.end());
    std::erase_if(mDescriptions, [&](const auto& entry) { return !listed.contains(entry.first); });
    std::vector<xcb_window_t> unknown;
    for (const xcb_window_t w : mStacking)
        if (!mDescriptions.contains(w))
            unknown.push_back(w);

    struct Pending
    {
        xcb_window_t window;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
        xcb_get_window_attributes_cookie_t attributes;
    };
    struct Live
    {
        XcbReply<xcb_get_geometry_reply_t> geometry;
        XcbReply<xcb_translate_coordinates_reply_t> position;
        XcbReply<xcb_get_window_attributes_reply_t> attributes;
    };
    std::vector<Pending> pending;
    std::unordered_map<xcb_window_t, Live> answers;
    auto ask = [&](xcb_window_t w)
    {
        pending.push_back({w, xcb_get_geometry(c, w), xcb_translate_coordinates(c, w, x.Root(), 0, 0),
                           xcb_get_window_attributes(c, w)});
    };
    auto kept = [&](xcb_window_t w)
    {
        const auto described = mDescriptions.find(w);
        return described != mDescriptions.end() && (!keep || (*keep)(mApplicationOf[w], described->second.title));
    };
    // Reads the answers, then handles the changes reported before them and reads again what they
    // made stale: a change made before the answers was reported before them.
    auto answer = [&]
    {
        for (const Pending& p : pending)
            answers[p.window] = {x.Reply(xcb_get_geometry_reply, p.geometry, "GetGeometry"),
                                 x.Reply(xcb_translate_coordinates_reply, p.position, "TranslateCoordinates"),
                                 x.Reply(xcb_get_window_attributes_reply, p.attributes, "GetWindowAttributes")};
        pending.clear();
        x.Drain(false);
        std::vector<xcb_window_t> stale;
        for (const xcb_window_t w : mStacking)
            if (!mDescriptions.contains(w))
                stale.push_back(w);
        if (!stale.empty())
            Describe(stale);
    };
    pending.reserve(mStacking.size());
    if (keep)
    {
        // The titles decide which frames are read at all.
        if (!unknown.empty())
            Describe(unknown);
        for (auto it = mStacking.rbegin(); it != mStacking.rend(); ++it)
            if (kept(*it))
                ask(*it);
        // One answer is waited for even when no title fits, so titles changed before now count.
        if (pending.empty())
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        answer();
        // Windows whose new title fits only now.
        for (auto it = mStacking.rbegin(); it != mStacking.rend(); ++it)
            if (!answers.contains(*it) && kept(*it))
                ask(*it);
        if (!pending.empty())
            answer();
    }
    else
    {
        for (auto it = mStacking.rbegin(); it != mStacking.rend(); ++it)
            ask(*it);
        // Every request goes out before the first reply is read: one round trip for the list.
        Describe(unknown);
        answer();
    }

    std::vector<DesktopWindow> windows;
    windows.reserve(answers.size());
    for (auto it = mStacking.rbegin(); it != mStacking.rend(); ++it)
    {
        const xcb_window_t w = *it;
        const auto found = answers.find(w);
        if (found == answers.end())
            continue;
        const auto& [geometry, position, attributes] = found->second;
        if (!geometry || !position || !attributes)
            continue; // destroyed while we asked
        const auto described = mDescriptions.find(w);
        if (described == mDescriptions.end() || !kept(w))
            continue; // retitled meanwhile
        windows.push_back(Listing(w, described->second, *geometry, *position, *attributes, mapping));
    }

    if (keep)
        return windows;
    // Each application's focused window is the active one, or else its frontmost window it can
    // work in; its main window is its frontmost standard window.
    std::unordered_map<qint64, bool> focusedSeen, mainSeen;
    for (const DesktopWindow& window : windows)
        if (window.windowNumber == qint64(mActive))
            focusedSeen[window.processIdentifier] = true;
    for (DesktopWindow& window : windows)
    {
        const bool usable = window.onScreen && (window.subrole == QLatin1String("AXStandardWindow") ||
                                                window.subrole == QLatin1String("AXDialog"));
        if (window.windowNumber == qint64(mActive) || (usable && !focusedSeen[window.processIdentifier]))
        {
            window.focused = true;
            focusedSeen[window.processIdentifier] = true;
        }
        if (window.onScreen && window.subrole == QLatin1String("AXStandardWindow") && !mainSeen[window.processIdentifier])
        {
            window.main = true;
            mainSeen[window.processIdentifier] = true;
        }
    }
    return windows;
}

} // namespace Platform

namespace Platform
{

std::vector<xcb_window_t> X11Windows::WindowsOf(qint64 processIdentifier)
{
    Refresh();
    std::vector<xcb_window_t> windows;
    for (auto it = mStacking.rbegin(); it != mStacking.rend(); ++it)
        if (auto found = mApplicationOf.find(*it);
            found != mApplicationOf.end() && found->second == processIdentifier)
            windows.push_back(*it);
    if (auto made = mMadeMain.find(processIdentifier); made != mMadeMain.end())
    {
        const auto found = std::find(windows.begin(), windows.end(), made->second);
        if (found == windows.end() || found == windows.begin())
            mMadeMain.erase(made);
        else
            std::rotate(windows.begin(), found, found + 1);
    }
    return windows;
}

void X11Windows::SendRootMessage(xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 5> data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    for (size_t i = 0; i < data.size(); ++i)
        message.data.data32[i] = data[i];
    xcb_send_event(mConnection->Raw(), 0, mConnection->Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

QVResult<void> X11Windows::Activate(qint64 processIdentifier, bool allWindows)
{
    const std::vector<xcb_window_t> windows = WindowsOf(processIdentifier);
    if (windows.empty())
        return QVFailure(QStringLiteral("Process %1 has no window to activate").arg(processIdentifier));
    xcb_connection_t* c = mConnection->Raw();
    // Back to front, so that the front window ends up in front.
    const size_t count = allWindows ? windows.size() : 1;
    for (size_t i = count; i-- > 0;)
    {
        const xcb_window_t window = windows[i];
        if (mWindowManager)
            SendRootMessage(window, mConnection->Atom("_NET_ACTIVE_WINDOW"), {2, XCB_CURRENT_TIME, 0, 0, 0});
        else
        {
            mHiddenByUs.erase(window);
            xcb_map_window(c, window);
            const uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        }
    }
    mConnection->Flush();
    mDirty = true;
    return {};
}

QVResult<void> X11Windows::SetHidden(qint64 processIdentifier, bool hidden)
{
    if (!hidden)
        return Activate(processIdentifier, true);
    const std::vector<xcb_window_t> windows = WindowsOf(processIdentifier);
    if (windows.empty())
        return QVFailure(QStringLiteral("Process %1 has no window to hide").arg(processIdentifier));
    for (xcb_window_t window : windows)
    {
        if (mWindowManager)
            SendRootMessage(window, mConnection->Atom("WM_CHANGE_STATE"), {3 /* IconicState */, 0, 0, 0, 0});
        else
        {
            mHiddenByUs.insert(window);
            xcb_unmap_window(mConnection->Raw(), window);
        }
    }
    mConnection->Flush();
    mDirty = true;
    return {};
}

QVResult<void> X11Windows::Close(qint64 processIdentifier)
{
    const std::vector<xcb_window_t> windows = WindowsOf(processIdentifier);
    if (windows.empty())
        return QVFailure(QStringLiteral("Process %1 has no window to close").arg(processIdentifier));
    for (xcb_window_t window : windows)
        SendDeleteWindow(window);
    mConnection->Flush();
    return {};
}

void X11Windows::SendDeleteWindow(xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = mConnection->Atom("WM_PROTOCOLS");
    message.data.data32[0] = mConnection->Atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(mConnection->Raw(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
}

QVResult<const X11Windows::Description*> X11Windows::Listed(xcb_window_t window)
{
    Refresh();
    if (std::find(mStacking.begin(), mStacking.end(), window) == mStacking.end())
        return QVFailure(QStringLiteral("Window %1 is not on this desktop").arg(window));
    if (!mDescriptions.contains(window))
        Describe({window});
    return &mDescriptions[window];
}

namespace
{
// The source indication of the extended hints: a pager or other tool acting for the user,
// which window managers obey without focus-stealing checks.
constexpr uint32_t kSourceTool = 2;
constexpr uint32_t kNorthWestGravity = 1;
} // namespace

QVResult<void> X11Windows::MoveResize(xcb_window_t window, std::optional<QPoint> origin, std::optional<QSize> size)
{
    auto listed = Listed(window);
    if (!listed)
        return QVFailure(listed.error());
    const QMargins extents = (*listed)->extents;
    XcbConnection& x = *mConnection;
    QSize client;
    if (size)
        client = QSize(std::max(1, size->width() - extents.left() - extents.right()),
                       std::max(1, size->height() - extents.top() - extents.bottom()));
    if (mWindowManager)
    {
        // North-west gravity: the position is the frame's outer corner, the size the client's.
        uint32_t flags = kNorthWestGravity | (kSourceTool << 12);
        if (origin)
            flags |= (1 << 8) | (1 << 9);
        if (size)
            flags |= (1 << 10) | (1 << 11);
        SendRootMessage(window, x.Atom("_NET_MOVERESIZE_WINDOW"),
                        {flags, origin ? uint32_t(origin->x()) : 0, origin ? uint32_t(origin->y()) : 0,
                         size ? uint32_t(client.width()) : 0, size ? uint32_t(client.height()) : 0});
    }
    else
    {
        uint16_t mask = 0;
        std::vector<uint32_t> values;
        if (origin)
        {
            mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
            values.push_back(uint32_t(origin->x()));
            values.push_back(uint32_t(origin->y()));
        }
        if (size)
        {
            mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
            values.push_back(uint32_t(client.width()));
            values.push_back(uint32_t(client.height()));
        }
        xcb_configure_window(x.Raw(), window, mask, values.data());
    }
    x.Flush();
    return {};
}

QVResult<void> X11Windows::CloseWindow(xcb_window_t window)
{
    if (auto listed = Listed(window); !listed)
        return QVFailure(listed.error());
    if (mWindowManager)
        SendRootMessage(window, mConnection->Atom("_NET_CLOSE_WINDOW"), {XCB_CURRENT_TIME, kSourceTool, 0, 0, 0});
    else
        SendDeleteWindow(window);
    mConnection->Flush();
    return {};
}

void X11Windows::ChangeState(xcb_window_t window, uint32_t action, const char* first, const char* second)
{
    XcbConnection& x = *mConnection;
    SendRootMessage(window, x.Atom("_NET_WM_STATE"),
                    {action, x.Atom(first), second ? x.Atom(second) : XCB_ATOM_NONE, kSourceTool, 0});
    x.Flush();
}

QVResult<void> X11Windows::Zoom(xcb_window_t window)
{
    if (auto listed = Listed(window); !listed)
        return QVFailure(listed.error());
    if (!mWindowManager)
        return QVFailure(QStringLiteral("Zooming windows is not available on this system without a window manager"));
    constexpr uint32_t kToggle = 2;
    ChangeState(window, kToggle, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
    return {};
}

QVResult<bool> X11Windows::IsFullScreen(xcb_window_t window)
{
    auto listed = Listed(window);
    if (!listed)
        return QVFailure(listed.error());
    return (*listed)->fullScreen;
}

QVResult<void> X11Windows::SetFullScreen(xcb_window_t window, bool fullScreen)
{
    if (auto listed = Listed(window); !listed)
        return QVFailure(listed.error());
    if (!mWindowManager)
        return QVFailure(QStringLiteral("Full screen windows are not available on this system without a window manager"));
    ChangeState(window, fullScreen ? 1 : 0, "_NET_WM_STATE_FULLSCREEN", nullptr);
    return {};
}

QVResult<bool> X11Windows::IsMinimized(xcb_window_t window)
{
    auto listed = Listed(window);
    if (!listed)
        return QVFailure(listed.error());
    if (!mWindowManager)
        return mHiddenByUs.contains(window);
    if ((*listed)->hidden)
        return true;
    XcbConnection& x = *mConnection;
    auto state = x.Reply(xcb_get_property_reply,
                         xcb_get_property(x.Raw(), 0, window, x.Atom("WM_STATE"), x.Atom("WM_STATE"), 0, 2),
                         "GetProperty");
    constexpr uint32_t kIconicState = 3;
    return FirstCardinal(state, 0) == kIconicState;
}

void X11Windows::Raise(xcb_window_t window)
{
    xcb_connection_t* c = mConnection->Raw();
    mHiddenByUs.erase(window);
    xcb_map_window(c, window);
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
}

QVResult<void> X11Windows::SetMinimized(xcb_window_t window, bool minimized)
{
    if (auto listed = Listed(window); !listed)
        return QVFailure(listed.error());
    if (minimized)
    {
        if (mWindowManager)
            SendRootMessage(window, mConnection->Atom("WM_CHANGE_STATE"), {3 /* IconicState */, 0, 0, 0, 0});
        else
        {
            mHiddenByUs.insert(window);
            xcb_unmap_window(mConnection->Raw(), window);
        }
    }
    else if (mWindowManager)
        SendRootMessage(window, mConnection->Atom("_NET_ACTIVE_WINDOW"), {kSourceTool, XCB_CURRENT_TIME, 0, 0, 0});
    else
        Raise(window);
    mConnection->Flush();
    mDirty = true;
    return {};
}

QVResult<void> X11Windows::SetSticky(xcb_window_t window, bool sticky)
{
    XcbConnection& x = *mConnection;
    xcb_connection_t* c = x.Raw();
    auto attributes = x.Reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(c, window), "GetWindowAttributes");
    if (!attributes)
        return QVFailure(QStringLiteral("There is no window %1").arg(window));
    // Every desktop is desktop 0xFFFFFFFF; the sticky state says the same to window managers
    // with large desktops (openbox has none and keeps only the desktop).
    constexpr uint32_t kAllDesktops = 0xFFFFFFFF;
    const uint32_t desktop = sticky ? kAllDesktops : 0;
    const xcb_atom_t state = x.Atom("_NET_WM_STATE");
    const xcb_atom_t stickyAtom = x.Atom("_NET_WM_STATE_STICKY");
    const xcb_atom_t desktopAtom = x.Atom("_NET_WM_DESKTOP");
    // A mapped window belongs to the window manager, which takes changes only as requests; an
    // unmapped one is read when it maps.
    if (mWindowManager && attributes->map_state != XCB_MAP_STATE_UNMAPPED)
    {
        SendRootMessage(window, desktopAtom, {desktop, kSourceTool, 0, 0, 0});
        ChangeState(window, sticky ? 1 : 0, "_NET_WM_STATE_STICKY", nullptr);
        return {};
    }
    std::vector<xcb_atom_t> atoms;
    if (auto reply = x.Reply(xcb_get_property_reply, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 64),
                             "GetProperty");
        reply && reply->format == 32)
    {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        atoms.assign(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }
    std::erase(atoms, stickyAtom);
    if (sticky)
        atoms.push_back(stickyAtom);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()), atoms.data());
    if (sticky)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, desktopAtom, XCB_ATOM_CARDINAL, 32, 1, &desktop);
    else
        xcb_delete_property(c, window, desktopAtom);
    // A round trip, so that the server has the state before another connection (Qt's, which
    // maps the window next) reads or writes it.
    x.Reply(xcb_get_input_focus_reply, xcb_get_input_focus(c), "GetInputFocus");
    return {};
}

QVResult<void> X11Windows::MakeMain(xcb_window_t window)
{
    // A window that closed a moment ago fails here rather than being asked for in vain.
    CatchUp();
    if (auto listed = Listed(window); !listed)
        return QVFailure(listed.error());
    if (mWindowManager)
        SendRootMessage(window, mConnection->Atom("_NET_ACTIVE_WINDOW"), {kSourceTool, XCB_CURRENT_TIME, 0, 0, 0});
    else
        Raise(window);
    // The active window is in front already; an entry for it would never be cleared.
    if (const auto application = mApplicationOf.find(window);
        application != mApplicationOf.end() && application->second != 0 && window != mActive)
        mMadeMain[application->second] = window;
    mConnection->Flush();
    mDirty = true;
    return {};
}

} // namespace Platform
