#include "Platform/WindowObserver.h"

#include <map>
#include <set>
#include <utility>

#include "Platform/Desktop.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/XcbConnection.h"

namespace Platform
{

namespace
{

bool IsStandardSubrole(const QString& subrole)
{
    return subrole.isEmpty() || subrole == QLatin1String("AXStandardWindow") || subrole == QLatin1String("AXDialog");
}

// Compares the desktop's windows of the process, whenever the desktop says they may have changed,
// with what it saw before, and reports the differences one notification each.
class DiffingWindowObserver : public XWindowObserver
{
public:
    DiffingWindowObserver(std::shared_ptr<XDesktop> desktop, qint64 processIdentifier, Handler handler)
        : mDesktop(std::move(desktop)), mProcess(processIdentifier), mHandler(std::move(handler))
    {
        mSeen = Snapshot();
    }

    bool AddApplicationNotification(const QString& notification) override
    {
        if (!ProcessRunning())
            return false;
        mApplicationNotifications.insert(notification);
        return true;
    }
    void RemoveApplicationNotification(const QString& notification) override
    {
        mApplicationNotifications.erase(notification);
    }
    bool AddWindowNotification(qint64 windowNumber, const QString& notification) override
    {
        if (!mSeen.windows.contains(windowNumber))
            return false;
        mWindowNotifications[windowNumber].insert(notification);
        return true;
    }
    void RemoveWindowNotification(qint64 windowNumber, const QString& notification) override
    {
        const auto it = mWindowNotifications.find(windowNumber);
        if (it == mWindowNotifications.end())
            return;
        it->second.erase(notification);
        if (it->second.empty())
            mWindowNotifications.erase(it);
    }
    qint64 FocusedWindow() override { return Snapshot().focused; }
    bool IsStandardWindow(qint64 windowNumber) override
    {
        const std::optional<DesktopWindow> window = Find(windowNumber);
        return window && IsStandardSubrole(window->subrole);
    }
    std::optional<QString> WindowTitle(qint64 windowNumber) override
    {
        const std::optional<DesktopWindow> window = Find(windowNumber);
        return window ? window->title : std::nullopt;
    }

private:
    struct State
    {
        qint64 focused = 0;
        std::map<qint64, DesktopWindow> windows;
    };

    bool ProcessRunning()
    {
        const QVResult<std::vector<DesktopApplication>> applications = mDesktop->RunningApplications();
        if (!applications)
            return false;
        for (const DesktopApplication& application : *applications)
            if (application.processIdentifier == mProcess)
                return true;
        return false;
    }
    std::optional<DesktopWindow> Find(qint64 windowNumber)
    {
        State state = Snapshot();
        const auto it = state.windows.find(windowNumber);
        return it == state.windows.end() ? std::nullopt : std::optional<DesktopWindow>(it->second);
    }
    State Snapshot()
    {
        State state;
        const QVResult<std::vector<DesktopWindow>> windows = mDesktop->Windows();
        if (!windows)
            return state;
        qint64 main = 0;
        for (const DesktopWindow& window : *windows)
        {
            if (window.processIdentifier != mProcess)
                continue;
            state.windows.emplace(window.windowNumber, window);
            if (window.focused && state.focused == 0)
                state.focused = window.windowNumber;
            if (window.main && main == 0)
                main = window.windowNumber;
        }
        if (state.focused == 0)
            state.focused = main;
        return state;
    }
    bool Wants(qint64 windowNumber, const char* notification) const
    {
        const auto it = mWindowNotifications.find(windowNumber);
        return it != mWindowNotifications.end() && it->second.contains(QString::fromLatin1(notification));
    }

public:
    void WindowsChanged()
    {
        const State before = std::move(mSeen);
        mSeen = Snapshot();
        // Gather first: a handler may change what is watched.
        std::vector<std::pair<qint64, QString>> reports;
        for (const auto& [number, old] : before.windows)
        {
            const auto now = mSeen.windows.find(number);
            if (now == mSeen.windows.end())
            {
                if (Wants(number, "AXUIElementDestroyed"))
                    reports.emplace_back(number, QStringLiteral("AXUIElementDestroyed"));
                continue;
            }
            if (now->second.title != old.title && Wants(number, "AXTitleChanged"))
                reports.emplace_back(number, QStringLiteral("AXTitleChanged"));
            if (now->second.frame.topLeft() != old.frame.topLeft() && Wants(number, "AXWindowMoved"))
                reports.emplace_back(number, QStringLiteral("AXWindowMoved"));
            if (now->second.frame.size() != old.frame.size() && Wants(number, "AXWindowResized"))
                reports.emplace_back(number, QStringLiteral("AXWindowResized"));
        }
        if (mSeen.focused != before.focused &&
            mApplicationNotifications.contains(QStringLiteral("AXFocusedWindowChanged")))
            reports.emplace_back(mSeen.focused, QStringLiteral("AXFocusedWindowChanged"));
        for (const auto& [number, name] : reports)
            mHandler(number, name);
    }

protected:
    bool WatchesWindow(qint64 windowNumber) const { return mWindowNotifications.contains(windowNumber); }

    std::shared_ptr<XDesktop> mDesktop;

private:
    qint64 mProcess;
    Handler mHandler;
    State mSeen;
    std::set<QString> mApplicationNotifications;
    std::map<qint64, std::set<QString>> mWindowNotifications;
};

class SimulatedWindowObserver final : public DiffingWindowObserver
{
public:
    SimulatedWindowObserver(std::shared_ptr<SimulatedDesktop> desktop, qint64 processIdentifier, Handler handler)
        : DiffingWindowObserver(desktop, processIdentifier, std::move(handler)), mSimulated(std::move(desktop))
    {
        mToken = mSimulated->AddWindowsChangedHandler([this] { WindowsChanged(); });
    }
    ~SimulatedWindowObserver() override { mSimulated->RemoveWindowsChangedHandler(mToken); }

private:
    std::shared_ptr<SimulatedDesktop> mSimulated;
    int mToken = 0;
};

// The window list selects property and structure events on every top-level client window and
// property events on the root; this looks at the ones that can change what is watched and
// compares once per batch of events, after the list has taken them in.
class X11WindowObserver final : public DiffingWindowObserver
{
public:
    X11WindowObserver(std::shared_ptr<X11Desktop> desktop, qint64 processIdentifier, Handler handler)
        : DiffingWindowObserver(desktop, processIdentifier, std::move(handler)), mConnection(desktop->Connection())
    {
        mConnection->PrefetchAtoms({"_NET_ACTIVE_WINDOW", "_NET_WM_NAME", "WM_NAME"});
        mActive = mConnection->Atom("_NET_ACTIVE_WINDOW");
        mNetName = mConnection->Atom("_NET_WM_NAME");
        mName = mConnection->Atom("WM_NAME");
        mEvents = mConnection->AddEventHandler([this](const xcb_generic_event_t& event) { Event(event); });
        mBatchEnd = mConnection->AddBatchEndHandler(
            [this]
            {
                if (std::exchange(mDirty, false))
                    WindowsChanged();
            });
    }
    ~X11WindowObserver() override
    {
        mConnection->RemoveEventHandler(mEvents);
        mConnection->RemoveBatchEndHandler(mBatchEnd);
    }

    bool AddWindowNotification(qint64 windowNumber, const QString& notification) override
    {
        // A window that is gone (BadWindow) cannot be watched; the mask is the one the window list
        // selects, so asking again changes nothing for it.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        if (mConnection->IsLost() ||
            !mConnection->Succeeds(xcb_change_window_attributes_checked(mConnection->Raw(), xcb_window_t(windowNumber),
                                                                        XCB_CW_EVENT_MASK, &mask)))
            return false;
        return DiffingWindowObserver::AddWindowNotification(windowNumber, notification);
    }

private:
    void Event(const xcb_generic_event_t& event)
    {
        switch (event.response_type & 0x7f)
        {
        case XCB_PROPERTY_NOTIFY:
        {
            const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (property.atom == mActive ||
                ((property.atom == mNetName || property.atom == mName) && WatchesWindow(property.window)))
                mDirty = true;
            break;
        }
        // Only the watched windows' own changes matter: a drag elsewhere on the screen reads nothing.
        case XCB_CONFIGURE_NOTIFY:
            mDirty = mDirty || WatchesWindow(reinterpret_cast<const xcb_configure_notify_event_t&>(event).window);
            break;
        case XCB_DESTROY_NOTIFY:
            mDirty = mDirty || WatchesWindow(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
            break;
        case XCB_UNMAP_NOTIFY:
            mDirty = mDirty || WatchesWindow(reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window);
            break;
        default:
            break;
        }
    }

    std::shared_ptr<XcbConnection> mConnection;
    xcb_atom_t mActive = XCB_ATOM_NONE;
    xcb_atom_t mNetName = XCB_ATOM_NONE;
    xcb_atom_t mName = XCB_ATOM_NONE;
    int mEvents = 0;
    int mBatchEnd = 0;
    bool mDirty = false;
};

} // namespace

QVResult<std::unique_ptr<XWindowObserver>> XWindowObserver::Create(qint64 processIdentifier, Handler handler)
{
    const std::shared_ptr<XDesktop> desktop = XDesktop::CurrentShared();
    if (auto simulated = std::dynamic_pointer_cast<SimulatedDesktop>(desktop))
        return std::unique_ptr<XWindowObserver>(
            std::make_unique<SimulatedWindowObserver>(std::move(simulated), processIdentifier, std::move(handler)));
    if (auto x11 = std::dynamic_pointer_cast<X11Desktop>(desktop); x11 && x11->Connection())
        return std::unique_ptr<XWindowObserver>(
            std::make_unique<X11WindowObserver>(std::move(x11), processIdentifier, std::move(handler)));
    return QVFailure(DesktopNotAvailable(QStringLiteral("Watching windows")));
}

} // namespace Platform
