#include "Platform/Atspi/AtspiAccessibility.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <dlfcn.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QPointF>
#include <QSizeF>

#include "Platform/Platform.h"
#include "Platform/SessionBus.h"

// GLib's headers name members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <atspi/atspi.h>
#pragma pop_macro("signals")

namespace Platform
{

namespace
{
// The accessibility thread's own context, on that thread; null elsewhere.
thread_local GMainContext* tAccessibilityContext = nullptr;
// The connections set up on that context from the start (accessibility thread only).
thread_local std::unordered_set<DBusConnection*> tSetUpHere;

// A read waits this long for the accessibility thread; libatspi's own calls give up after a
// second, so only a read of many calls can run over.
constexpr int kReadWaitMilliseconds = 1500;
// Remembered objects past which the memory is cleared (a walk of a big window stays far below).
constexpr size_t kMaximumRemembered = 50000;

template <typename T>
struct GObjectRef
{
    explicit GObjectRef(T* object) : object(object) {}
    ~GObjectRef()
    {
        if (object)
            g_object_unref(object);
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
    T* get() const { return object; }
    explicit operator bool() const { return object != nullptr; }
    T* object;
};

struct GErrorHolder
{
    ~GErrorHolder()
    {
        if (error)
            g_error_free(error);
    }
    GError** operator&() { return &error; }
    explicit operator bool() const { return error != nullptr; }
    GError* error = nullptr;
};

// Takes a string libatspi allocated.
std::optional<QString> Take(gchar* text, bool failed)
{
    if (failed || !text)
    {
        g_free(text);
        return std::nullopt;
    }
    QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

bool IsWindowRole(AtspiRole role)
{
    return role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_DIALOG || role == ATSPI_ROLE_WINDOW ||
           role == ATSPI_ROLE_ALERT || role == ATSPI_ROLE_FILE_CHOOSER;
}

// One table from AT-SPI's roles to the wrappers' role names.
QString RoleName(AtspiRole role, AtspiRole parentRole)
{
    switch (role)
    {
    case ATSPI_ROLE_PUSH_BUTTON:
        return QStringLiteral("AXButton");
    case ATSPI_ROLE_PUSH_BUTTON_MENU:
        return QStringLiteral("AXMenuButton");
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_CHECK_BOX:
        return QStringLiteral("AXCheckBox");
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_PAGE_TAB:
        return QStringLiteral("AXRadioButton");
    case ATSPI_ROLE_COMBO_BOX:
        return QStringLiteral("AXPopUpButton");
    case ATSPI_ROLE_SLIDER:
        return QStringLiteral("AXSlider");
    case ATSPI_ROLE_SPIN_BUTTON:
        return QStringLiteral("AXIncrementor");
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_DIALOG:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_ALERT:
    case ATSPI_ROLE_FILE_CHOOSER:
        return QStringLiteral("AXWindow");
    case ATSPI_ROLE_APPLICATION:
        return QStringLiteral("AXApplication");
    case ATSPI_ROLE_MENU_BAR:
        return QStringLiteral("AXMenuBar");
    case ATSPI_ROLE_POPUP_MENU:
        return QStringLiteral("AXMenu");
    // A menu is a menu-bar entry (some toolkits), the pop-up of an item (others), or a submenu
    // item; items of the menu bar are its entries.
    case ATSPI_ROLE_MENU:
        if (parentRole == ATSPI_ROLE_MENU_BAR)
            return QStringLiteral("AXMenuBarItem");
        return parentRole == ATSPI_ROLE_MENU_ITEM ? QStringLiteral("AXMenu") : QStringLiteral("AXMenuItem");
    case ATSPI_ROLE_MENU_ITEM:
        return parentRole == ATSPI_ROLE_MENU_BAR ? QStringLiteral("AXMenuBarItem") : QStringLiteral("AXMenuItem");
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM:
        return QStringLiteral("AXMenuItem");
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
        return QStringLiteral("AXTextField");
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
        return QStringLiteral("AXStaticText");
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_GROUPING:
    case ATSPI_ROLE_SECTION:
        return QStringLiteral("AXGroup");
    case ATSPI_ROLE_SCROLL_BAR:
        return QStringLiteral("AXScrollBar");
    case ATSPI_ROLE_SCROLL_PANE:
        return QStringLiteral("AXScrollArea");
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
        return QStringLiteral("AXList");
    case ATSPI_ROLE_TABLE:
    case ATSPI_ROLE_TREE_TABLE:
        return QStringLiteral("AXTable");
    case ATSPI_ROLE_TREE:
        return QStringLiteral("AXOutline");
    case ATSPI_ROLE_PAGE_TAB_LIST:
        return QStringLiteral("AXTabGroup");
    case ATSPI_ROLE_TOOL_BAR:
        return QStringLiteral("AXToolbar");
    case ATSPI_ROLE_IMAGE:
    case ATSPI_ROLE_ICON:
        return QStringLiteral("AXImage");
    case ATSPI_ROLE_LINK:
        return QStringLiteral("AXLink");
    case ATSPI_ROLE_PROGRESS_BAR:
        return QStringLiteral("AXProgressIndicator");
    case ATSPI_ROLE_SEPARATOR:
        return QStringLiteral("AXSplitter");
    default:
        return QStringLiteral("AXUnknown");
    }
}

// Toolkits shape a menu two ways. Qt gives a menu-bar entry, or an item that opens a submenu,
// exactly one child, the menu, whose children are the items; GTK gives the entry (role menu) the
// items themselves as children. The wrappers' menu searches expect the first shape, so an entry
// of the second kind is given one child of ours, its menu: the entry's handle with this suffix
// (never part of a D-Bus object path), whose children are the entry's items.
constexpr QLatin1StringView kMenuOfEntry("#menu");

bool IsMenuOfEntry(const AccessibleElement& element)
{
    return element.path.endsWith(kMenuOfEntry);
}

AccessibleElement MenuOfEntry(const AccessibleElement& entry)
{
    return entry.IsEmpty() ? entry : AccessibleElement{entry.bus, entry.path + kMenuOfEntry};
}

bool IsMenuItemRole(int role)
{
    return role == ATSPI_ROLE_MENU_ITEM || role == ATSPI_ROLE_CHECK_MENU_ITEM || role == ATSPI_ROLE_RADIO_MENU_ITEM ||
           role == ATSPI_ROLE_TEAROFF_MENU_ITEM || role == ATSPI_ROLE_MENU || role == ATSPI_ROLE_SEPARATOR;
}

// AT-SPI action names (toolkits differ in case and wording) to the wrappers' action names.
QString ActionName(const QString& atspiName)
{
    const QString name = atspiName.toLower();
    if (name == QLatin1String("press") || name == QLatin1String("click") || name == QLatin1String("toggle") ||
        name == QLatin1String("activate") || name == QLatin1String("jump"))
        return QStringLiteral("AXPress");
    if (name == QLatin1String("showmenu") || name == QLatin1String("show menu"))
        return QStringLiteral("AXShowMenu");
    if (name == QLatin1String("increase"))
        return QStringLiteral("AXIncrement");
    if (name == QLatin1String("decrease"))
        return QStringLiteral("AXDecrement");
    if (name == QLatin1String("setfocus"))
        return QStringLiteral("AXRaise");
    if (name == QLatin1String("cancel"))
        return QStringLiteral("AXCancel");
    return QStringLiteral("AX") + atspiName;
}

// The observers' notification names and the AT-SPI events that stand for them. A state change
// counts only when the state is set (detail1 1). Names missing here, or with no event, have no
// counterpart: applications are not hidden or shown as a whole on this desktop, and choosing a
// menu item sends no event of its own: with the pointer, Qt's bridge reports the focus moving to
// the menu and to the item, the pop-up hiding and the window active again, exactly as for a menu
// opened and left; through the item's action, nothing at all.
struct NotificationEvents
{
    const char* notification;
    std::array<const char*, 2> events; // unused places null
};
const NotificationEvents kNotificationEvents[] = {
    {"AXFocusedWindowChanged", {"window:activate"}},
    {"AXMainWindowChanged", {"window:activate"}},
    {"AXApplicationActivated", {"window:activate"}},
    {"AXApplicationDeactivated", {"window:deactivate"}},
    {"AXFocusedUIElementChanged", {"object:state-changed:focused"}},
    {"AXTitleChanged", {"object:property-change:accessible-name"}},
    {"AXValueChanged", {"object:value-changed", "object:text-changed"}},
    {"AXSelectedTextChanged", {"object:text-selection-changed"}},
    {"AXSelectedChildrenChanged", {"object:selection-changed"}},
    {"AXUIElementDestroyed", {"object:state-changed:defunct", "window:destroy"}},
    {"AXWindowCreated", {"window:create"}},
    {"AXWindowMoved", {"window:move"}},
    {"AXWindowResized", {"window:resize"}},
    {"AXWindowMiniaturized", {"window:minimize"}},
    {"AXWindowDeminiaturized", {"window:restore"}},
    {"AXMenuOpened", {"object:state-changed:showing"}},
    {"AXMenuItemSelected", {}},
    {"AXApplicationHidden", {}},
    {"AXApplicationShown", {}},
};

const NotificationEvents* EventsFor(const QString& notification)
{
    for (const NotificationEvents& entry : kNotificationEvents)
        if (notification == QLatin1String(entry.notification))
            return entry.events[0] ? &entry : nullptr;
    return nullptr;
}

// Whether an event of `type` (with its first detail) is one of `entry`'s events.
bool EventMatches(const NotificationEvents& entry, const char* type, int detail1)
{
    const std::string_view given(type ? type : "");
    for (const char* event : entry.events)
    {
        if (!event)
            continue;
        const std::string_view wanted(event);
        if (given.substr(0, wanted.size()) != wanted ||
            (given.size() > wanted.size() && given[wanted.size()] != ':'))
            continue;
        if (wanted.substr(0, 21) == "object:state-changed:" && detail1 != 1)
            continue;
        return true;
    }
    return false;
}

// What the job running on the accessibility thread has read of objects' roles and parents. A
// menu walk reads each element's role several times (for its role name, for its menu's shape, as
// the parent of its items) and its parent twice, and each read is a call to the application that
// a client walking the menus once never makes. Neither changes while a walk runs, but either may
// between walks (a GTK item becomes a menu when it is given a submenu), so the memory lasts one
// job: reads outside a job are not remembered, and it is emptied when the outermost job ends.
class JobMemory
{
public:
    // Marks a job on this thread for as long as it lives; jobs run within a job share its memory.
    class Scope
    {
    public:
        Scope() { ++Current().mDepth; }
        ~Scope()
        {
            JobMemory& memory = Current();
            if (--memory.mDepth == 0)
                memory.Clear();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    static JobMemory& Current()
    {
        thread_local JobMemory memory;
        return memory;
    }
    ~JobMemory() { Clear(); }

    int Role(AtspiAccessible* accessible)
    {
        Facts* facts = Find(accessible);
        if (facts && facts->role)
            return *facts->role;
        GErrorHolder error;
        const AtspiRole read = atspi_accessible_get_role(accessible, &error);
        const int role = error ? -1 : int(read);
        if (!error && (facts || (facts = Add(accessible))))
            facts->role = role;
        return role;
    }

    // A new reference, as atspi_accessible_get_parent gives; null when there is none or it cannot
    // be read.
    AtspiAccessible* Parent(AtspiAccessible* accessible)
    {
        Facts* facts = Find(accessible);
        if (facts && facts->parentKnown)
            return facts->parent ? static_cast<AtspiAccessible*>(g_object_ref(facts->parent)) : nullptr;
        GErrorHolder error;
        AtspiAccessible* parent = atspi_accessible_get_parent(accessible, &error);
        if (!error && (facts || (facts = Add(accessible))))
        {
            facts->parentKnown = true;
            facts->parent = parent ? static_cast<AtspiAccessible*>(g_object_ref(parent)) : nullptr;
        }
        return parent;
    }

private:
    struct Facts
    {
        std::optional<int> role;
        bool parentKnown = false;
        AtspiAccessible* parent = nullptr; // held
    };

    JobMemory() = default;

    Facts* Find(AtspiAccessible* accessible)
    {
        const auto found = mFacts.find(accessible);
        return found == mFacts.end() ? nullptr : &found->second;
    }

    // Null outside a job. The object is held, so its address stays its own while remembered.
    Facts* Add(AtspiAccessible* accessible)
    {
        if (mDepth == 0 || !accessible)
            return nullptr;
        g_object_ref(accessible);
        return &mFacts[accessible];
    }

    void Clear()
    {
        for (auto& [accessible, facts] : mFacts)
        {
            if (facts.parent)
                g_object_unref(facts.parent);
            g_object_unref(accessible);
        }
        mFacts.clear();
    }

    int mDepth = 0;
    std::unordered_map<AtspiAccessible*, Facts> mFacts;
};

} // namespace

struct AtspiAccessibility::State
{
    std::thread thread;
    std::thread::id threadId;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    // Connecting until the accessibility bus answers libatspi, which may take as long as the bus
    // makes it wait; reads meanwhile answer as missing rather than wait for an outside service.
    enum class Connection
    {
        Connecting,
        Connected,
        Failed,
    };
    std::atomic<Connection> connection{Connection::Connecting};
    std::mutex connectionMutex;
    std::condition_variable connectionChanged;

    void SetConnection(Connection now)
    {
        {
            std::lock_guard lock(connectionMutex);
            connection.store(now);
        }
        connectionChanged.notify_all();
    }
    bool Connected() const { return connection.load() == Connection::Connected; }
    // The global origin in AT-SPI's screen (root window) coordinates.
    std::atomic<int> originX{0};
    std::atomic<int> originY{0};
    // Accessibility thread only.
    std::unordered_map<QString, AtspiAccessible*> remembered;
    std::unordered_map<qint64, AtspiAccessible*> applications;

    // libatspi talks to most applications over a connection of their own, which it opens (between
    // jobs, when the application's answer with its address arrives) on the process's default GLib
    // context: the one Qt's main thread iterates. When the main thread takes a reply off such a
    // connection, this thread's blocking call does not see it and waits out its whole time limit,
    // a stall of whole seconds that a client with one thread never has. So every application's
    // connection is moved to this thread's context before the next job runs. Each application is
    // held, so its connection is the one compared.
    std::unordered_map<AtspiApplication*, DBusConnection*> connections;
    AtspiApplication* lastNoted = nullptr;

    void NoteApplication(AtspiAccessible* accessible)
    {
        AtspiApplication* application = accessible ? ATSPI_OBJECT(accessible)->app : nullptr;
        if (!application || application == lastNoted)
            return;
        lastNoted = application;
        if (connections.try_emplace(application, nullptr).second)
            g_object_ref(application);
        AdoptConnections();
    }

    void AdoptConnections()
    {
        DBusConnection* bus = atspi_get_a11y_bus();
        for (auto& [application, adopted] : connections)
            if (application->bus && application->bus != bus && application->bus != adopted &&
                (tSetUpHere.contains(application->bus) || MoveToContext(application->bus, context)))
                adopted = application->bus;
    }

    // Moving a connection frees its watches on the default context, which the main thread may be
    // dispatching that very moment (libdbus then asserts on a watch gone): the move runs on the
    // main thread between two of its dispatches. This thread must not touch the connection while
    // the main thread may dispatch it either: a call of its own adds a time-out to the very watch
    // set the main thread reads, and the engine crashed so in its first accessibility jobs. So it
    // waits for the move. While the main thread waits for this thread it dispatches nothing: the
    // move is then made here, and the main thread's wait does not end until it is made. Only a
    // main thread that neither comes to the move nor waits for this thread for a long time (busy,
    // or waiting on another thread that waits for this one) has the move called off: the
    // connection stays where it was, and a later job moves it.
    static constexpr auto kMoveSlice = std::chrono::milliseconds(20);
    static constexpr auto kMoveWait = std::chrono::seconds(2);
    std::atomic<int> mainThreadWaiting{0};
    std::mutex selfMoveMutex;

    struct Move
    {
        enum Phase
        {
            kPending,
            kRunning,
            kDone,
            kCalledOff,
        };
        Move(DBusConnection* connection, GMainContext* target)
            : connection(dbus_connection_ref(connection)), target(g_main_context_ref(target))
        {
        }
        ~Move()
        {
            dbus_connection_unref(connection);
            g_main_context_unref(target);
        }
        Move(const Move&) = delete;
        Move& operator=(const Move&) = delete;
        DBusConnection* connection;
        GMainContext* target;
        std::atomic<int> phase{kPending};
        std::mutex mutex;
        std::condition_variable done;
    };

    static std::shared_ptr<Move> PostMove(DBusConnection* connection, GMainContext* target)
    {
        auto move = std::make_shared<Move>(connection, target);
        g_main_context_invoke_full(
            g_main_context_default(), G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean
            {
                Move& move = **static_cast<std::shared_ptr<Move>*>(data);
                int expected = Move::kPending;
                if (move.phase.compare_exchange_strong(expected, Move::kRunning))
                {
                    atspi_dbus_connection_setup_with_g_main(move.connection, move.target);
                    {
                        std::lock_guard lock(move.mutex);
                        move.phase.store(Move::kDone);
                    }
                    move.done.notify_all();
                }
                return G_SOURCE_REMOVE;
            },
            new std::shared_ptr<Move>(move), [](gpointer data) { delete static_cast<std::shared_ptr<Move>*>(data); });
        return move;
    }

    // The move made on this thread, while the main thread is held in its wait for this one.
    bool MoveWhileMainThreadWaits(DBusConnection* connection, GMainContext* target)
    {
        std::lock_guard lock(selfMoveMutex);
        if (mainThreadWaiting.load() == 0)
            return false;
        atspi_dbus_connection_setup_with_g_main(connection, target);
        return true;
    }

    bool MoveToContext(DBusConnection* connection, GMainContext* target)
    {
        const auto deadline = std::chrono::steady_clock::now() + kMoveWait;
        for (;;)
        {
            const std::shared_ptr<Move> move = PostMove(connection, target);
            std::unique_lock lock(move->mutex);
            for (;;)
            {
                if (move->done.wait_for(lock, kMoveSlice, [&] { return move->phase.load() == Move::kDone; }))
                    return true;
                const bool waiting = mainThreadWaiting.load() > 0;
                if (!waiting && std::chrono::steady_clock::now() < deadline)
                    continue;
                int expected = Move::kPending;
                if (!move->phase.compare_exchange_strong(expected, Move::kCalledOff))
                    continue; // the main thread is making it
                if (!waiting)
                    return false;
                lock.unlock();
                if (MoveWhileMainThreadWaits(connection, target))
                    return true;
                break; // the main thread came back from its wait: it makes the move
            }
        }
    }

    // Counts the main thread's waits for this thread, during which it dispatches nothing. The
    // wait ends only once a move this thread makes meanwhile is made.
    class MainThreadWait
    {
    public:
        explicit MainThreadWait(State& state) : mState(IsMainThread() ? &state : nullptr)
        {
            if (mState)
                mState->mainThreadWaiting.fetch_add(1);
        }
        ~MainThreadWait()
        {
            if (!mState)
                return;
            mState->mainThreadWaiting.fetch_sub(1);
            const std::lock_guard lock(mState->selfMoveMutex);
        }
        MainThreadWait(const MainThreadWait&) = delete;
        MainThreadWait& operator=(const MainThreadWait&) = delete;

    private:
        State* mState;
    };

    void ForgetApplications()
    {
        for (auto& [application, adopted] : connections)
            g_object_unref(application);
        connections.clear();
        lastNoted = nullptr;
    }

    bool OnThread() const { return std::this_thread::get_id() == threadId; }

    // Runs `work` on the thread and waits for it, up to the read bound; `fallback` when it does
    // not come back in time.
    template <typename T>
    T Run(std::function<T()> work, T fallback)
    {
        if (!Connected())
        {
            if (connection.load() == Connection::Failed)
                AtspiAccessibility::LogUnavailable();
            return fallback;
        }
        if (OnThread())
            return work();
        struct Call
        {
            std::function<T()> work;
            std::promise<T> promise;
        };
        auto call = std::make_shared<Call>();
        call->work = std::move(work);
        std::future<T> future = call->promise.get_future();
        const MainThreadWait waiting(*this);
        {
            std::lock_guard lock(readsMutex);
            reads.push_back([call] { call->promise.set_value(call->work()); });
        }
        g_main_context_invoke(
            context,
            [](gpointer data) -> gboolean
            {
                static_cast<State*>(data)->RunReads();
                return G_SOURCE_REMOVE;
            },
            this);
        if (future.wait_for(std::chrono::milliseconds(kReadWaitMilliseconds)) != std::future_status::ready)
            return fallback;
        return future.get();
    }

    // Reads from other threads, short and independent: they run in order on the thread, and a
    // long walk lets them run between its steps (YieldToReads).
    std::mutex readsMutex;
    std::deque<std::function<void()>> reads;

    void RunReads()
    {
        for (;;)
        {
            AdoptConnections();
            std::function<void()> read;
            {
                std::lock_guard lock(readsMutex);
                if (reads.empty())
                    return;
                read = std::move(reads.front());
                reads.pop_front();
            }
            const JobMemory::Scope job;
            read();
        }
    }

    static QString Key(const QString& bus, const QString& path) { return bus + QLatin1Char('\n') + path; }

    AccessibleElement Remember(AtspiAccessible* accessible)
    {
        if (!accessible)
            return {};
        AtspiObject* object = ATSPI_OBJECT(accessible);
        if (!object->app || !object->app->bus_name || !object->path)
            return {};
        AccessibleElement element{QString::fromUtf8(object->app->bus_name), QString::fromUtf8(object->path)};
        const QString key = Key(element.bus, element.path);
        if (remembered.size() >= kMaximumRemembered)
            Forget();
        auto [it, inserted] = remembered.try_emplace(key, accessible);
        if (inserted)
        {
            g_object_ref(accessible);
            NoteApplication(accessible);
        }
        return element;
    }

    void Forget()
    {
        for (auto& [key, accessible] : remembered)
            g_object_unref(accessible);
        remembered.clear();
        applications.clear();
        ForgetApplications();
    }

    // The object of a handle; a menu of ours is its entry's object.
    AtspiAccessible* Lookup(const AccessibleElement& element) const
    {
        const QString path = IsMenuOfEntry(element) ? element.path.chopped(kMenuOfEntry.size()) : element.path;
        const auto found = remembered.find(Key(element.bus, path));
        return found == remembered.end() ? nullptr : found->second;
    }

    static int RoleOf(AtspiAccessible* accessible) { return JobMemory::Current().Role(accessible); }
    // A new reference; null when there is none or it cannot be read.
    static AtspiAccessible* ParentOf(AtspiAccessible* accessible) { return JobMemory::Current().Parent(accessible); }

    // libatspi answers a state read that failed or timed out with a set holding only "defunct",
    // as for an object whose application has gone: it is asked once more, and then it is no state
    // (nullopt), never the states it lacks.
    static std::optional<bool> HasState(AtspiAccessible* accessible, AtspiStateType state)
    {
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
            if (!states)
                continue;
            const bool failed = atspi_state_set_contains(states, ATSPI_STATE_DEFUNCT);
            const bool has = atspi_state_set_contains(states, state);
            g_object_unref(states);
            if (!failed || state == ATSPI_STATE_DEFUNCT)
                return has;
        }
        return std::nullopt;
    }

    // The stand-in for a state that could not be read.
    static QVariant StateReadError(const QString& attribute)
    {
        return QVariant::fromValue(AccessibleReadError{
            QStringLiteral("the application did not answer the read of %1").arg(attribute)});
    }

    // The children from `first` on, at most `maximum`; nullopt when they cannot be read.
    std::optional<std::vector<AtspiAccessible*>> ChildrenRange(AtspiAccessible* accessible, gint first, gint maximum)
    {
        std::vector<AtspiAccessible*> children;
        // One child is one call: past the end the application answers an error, read as none.
        if (maximum == 1)
        {
            GErrorHolder childError;
            if (AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, first, &childError))
            {
                NoteApplication(child);
                children.push_back(child);
            }
            return children;
        }
        GErrorHolder error;
        const gint count = atspi_accessible_get_child_count(accessible, &error);
        if (error || count < 0)
            return std::nullopt;
        const gint end = first >= count ? first : first + std::min(maximum, count - first);
        children.reserve(size_t(std::max(0, end - first)));
        for (gint i = first; i < end; ++i)
        {
            GErrorHolder childError;
            if (AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, i, &childError))
            {
                NoteApplication(child);
                children.push_back(child); // owned by the caller
            }
        }
        return children;
    }

    std::vector<AtspiAccessible*> Children(AtspiAccessible* accessible)
    {
        return ChildrenRange(accessible, 0, G_MAXINT).value_or(std::vector<AtspiAccessible*>());
    }

    // The windows of an application: its children with a window role.
    std::vector<AtspiAccessible*> Windows(AtspiAccessible* application)
    {
        std::vector<AtspiAccessible*> windows;
        for (AtspiAccessible* child : Children(application))
        {
            const int role = RoleOf(child);
            if (role >= 0 && IsWindowRole(AtspiRole(role)))
                windows.push_back(child);
            else
                g_object_unref(child);
        }
        return windows;
    }

    // The active window, else (for the main window) the first one showing.
    AccessibleElement WindowOf(AtspiAccessible* application, bool acceptShowing)
    {
        std::vector<AtspiAccessible*> windows = Windows(application);
        AtspiAccessible* chosen = nullptr;
        for (AtspiAccessible* window : windows)
            if (HasState(window, ATSPI_STATE_ACTIVE).value_or(false))
            {
                chosen = window;
                break;
            }
        if (!chosen && acceptShowing)
            for (AtspiAccessible* window : windows)
                if (HasState(window, ATSPI_STATE_SHOWING).value_or(false))
                {
                    chosen = window;
                    break;
                }
        const AccessibleElement element = Remember(chosen);
        for (AtspiAccessible* window : windows)
            g_object_unref(window);
        return element;
    }

    // The first menu bar below `accessible`, at most `depth` levels down.
    // A menu bar among the children, else below them, level by level. Children are read one at
    // a time and the reading stops at a menu bar: it is usually a window's first child.
    AtspiAccessible* FindMenuBar(AtspiAccessible* accessible, int depth)
    {
        AtspiAccessible* found = nullptr;
        std::vector<AtspiAccessible*> children;
        GErrorHolder error;
        const gint count = atspi_accessible_get_child_count(accessible, &error);
        for (gint i = 0; !error && i < count && !found; ++i)
        {
            GErrorHolder childError;
            AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, i, &childError);
            if (!child)
                continue;
            if (RoleOf(child) == ATSPI_ROLE_MENU_BAR)
                found = child;
            else
                children.push_back(child);
        }
        for (AtspiAccessible* child : children)
            if (!found && depth > 1)
                found = FindMenuBar(child, depth - 1);
        for (AtspiAccessible* child : children)
            if (child != found)
                g_object_unref(child);
        return found;
    }

    AccessibleElement ApplicationOf(qint64 processIdentifier)
    {
        if (const auto known = applications.find(processIdentifier); known != applications.end())
        {
            GErrorHolder error;
            const guint pid = atspi_accessible_get_process_id(known->second, &error);
            if (!error && qint64(pid) == processIdentifier)
                return Remember(known->second);
            applications.erase(known);
        }
        AtspiAccessible* desktop = atspi_get_desktop(0);
        if (!desktop)
            return {};
        AccessibleElement result;
        for (AtspiAccessible* application : Children(desktop))
        {
            GErrorHolder error;
            const guint pid = atspi_accessible_get_process_id(application, &error);
            if (result.IsEmpty() && !error && qint64(pid) == processIdentifier)
            {
                result = Remember(application);
                applications[processIdentifier] = Lookup(result);
            }
            g_object_unref(application);
        }
        g_object_unref(desktop);
        return result;
    }

    qint64 Front()
    {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        if (!desktop)
            return 0;
        qint64 front = 0;
        for (AtspiAccessible* application : Children(desktop))
        {
            if (front == 0)
            {
                std::vector<AtspiAccessible*> windows = Windows(application);
                for (AtspiAccessible* window : windows)
                    if (front == 0 && HasState(window, ATSPI_STATE_ACTIVE).value_or(false))
                    {
                        GErrorHolder error;
                        const guint pid = atspi_accessible_get_process_id(application, &error);
                        if (!error)
                            front = pid;
                    }
                for (AtspiAccessible* window : windows)
                    g_object_unref(window);
            }
            g_object_unref(application);
        }
        g_object_unref(desktop);
        return front;
    }

    std::optional<QString> KeyBinding(AtspiAccessible* accessible)
    {
        AtspiAction* action = atspi_accessible_get_action_iface(accessible);
        if (!action)
            return std::nullopt;
        GObjectRef<AtspiAction> held(action);
        GErrorHolder error;
        const gint count = atspi_action_get_n_actions(action, &error);
        if (count <= 0 || error)
            return std::nullopt;
        // The press action carries the item's shortcut; a menu-bar item's show-menu binding
        // ("Alt+F") is its mnemonic, not a key equivalent.
        for (gint i = 0; i < count; ++i)
        {
            GErrorHolder nameError;
            const auto name = Take(atspi_action_get_action_name(action, i, &nameError), bool(nameError));
            if (!name || ActionName(*name) != QLatin1String("AXPress"))
                continue;
            GErrorHolder bindingError;
            return Take(atspi_action_get_key_binding(action, i, &bindingError), bool(bindingError));
        }
        return std::nullopt;
    }

    // A control without increase and decrease actions steps its value by its minimum increment
    // (1 where it gives none), within its range.
    static int StepValue(AtspiAccessible* accessible, const QString& actionName)
    {
        const bool up = actionName == QLatin1String("AXIncrement");
        if (!up && actionName != QLatin1String("AXDecrement"))
            return kAXErrorActionUnsupported;
        AtspiValue* value = atspi_accessible_get_value_iface(accessible);
        if (!value)
            return kAXErrorActionUnsupported;
        GObjectRef<AtspiValue> held(value);
        GErrorHolder error;
        const double current = atspi_value_get_current_value(value, &error);
        double step = atspi_value_get_minimum_increment(value, &error);
        const double lowest = atspi_value_get_minimum_value(value, &error);
        const double highest = atspi_value_get_maximum_value(value, &error);
        if (error)
            return kAXErrorCannotComplete;
        if (!(step > 0))
            step = 1;
        const double next = std::clamp(up ? current + step : current - step, std::min(lowest, highest),
                                       std::max(lowest, highest));
        GErrorHolder setError;
        return atspi_value_set_current_value(value, next, &setError) && !setError ? int(kAXErrorSuccess)
                                                                                  : int(kAXErrorCannotComplete);
    }

    // An entry that is its own menu (GTK's shape): a menu whose parent is the menu bar or another
    // menu, not a menu item (Qt's shape, where the menu is the item's child).
    static bool IsEntryWithItems(AtspiAccessible* accessible, int role)
    {
        if (role != ATSPI_ROLE_MENU)
            return false;
        AtspiAccessible* parent = ParentOf(accessible);
        if (!parent)
            return false;
        const int parentRole = RoleOf(parent);
        g_object_unref(parent);
        return parentRole == ATSPI_ROLE_MENU_BAR || parentRole == ATSPI_ROLE_MENU;
    }

    // The children of `accessible` as the wrappers see them: an entry with items has its menu of
    // ours as its one child (none when it has no items); our menu has the entry's items.
    std::optional<QVariantList> ChildElements(AtspiAccessible* accessible, bool menuOfEntry, gint first, gint maximum)
    {
        if (!menuOfEntry && IsEntryWithItems(accessible, RoleOf(accessible)))
        {
            GErrorHolder error;
            const gint count = atspi_accessible_get_child_count(accessible, &error);
            if (error || count < 0)
                return std::nullopt;
            QVariantList list;
            if (count > 0 && first == 0 && maximum > 0)
                list.append(QVariant::fromValue(MenuOfEntry(Remember(accessible))));
            return list;
        }
        const auto children = ChildrenRange(accessible, first, maximum);
        if (!children)
            return std::nullopt;
        QVariantList list;
        for (AtspiAccessible* child : *children)
        {
            list.append(QVariant::fromValue(Remember(child)));
            g_object_unref(child);
        }
        return list;
    }

    // What our menu answers: its role, its entry's items, its entry as parent, the entry's
    // enabled and showing states; nothing else.
    QVariant MenuOfEntryAttribute(AtspiAccessible* entry, const QString& attribute)
    {
        if (attribute == QLatin1String("AXRole"))
            return QStringLiteral("AXMenu");
        if (attribute == QLatin1String("AXChildren"))
        {
            const auto children = ChildElements(entry, true, 0, G_MAXINT);
            return children ? QVariant(*children) : QVariant();
        }
        if (attribute == QLatin1String("AXParent"))
        {
            const AccessibleElement element = Remember(entry);
            return element.IsEmpty() ? QVariant() : QVariant::fromValue(element);
        }
        if (attribute == QLatin1String("AXEnabled"))
            return Attribute(entry, attribute);
        return {};
    }

    QVariant Attribute(AtspiAccessible* accessible, const QString& attribute);
    int SetAttribute(AtspiAccessible* accessible, const QString& attribute, const QVariant& value);

    // Observers (accessibility thread only).
    struct Added
    {
        QString path;
        bool wholeApplication = false;
        QString notification;
    };
    struct Observer
    {
        QString bus;
        std::vector<Added> added;
    };
    std::map<quint64, Observer> observers;
    // Events registered with the registry, counted by the notifications added for them.
    std::map<std::string, int> registeredEvents;
    AtspiEventListener* listener = nullptr;

    void Register(const char* event, int change)
    {
        int& count = registeredEvents[event];
        const int before = count;
        count += change;
        if (!listener)
            listener = atspi_event_listener_new(
                [](AtspiEvent* event, void* data) { static_cast<State*>(data)->HandleEvent(event); }, this, nullptr);
        GErrorHolder error;
        if (before == 0 && count > 0)
            atspi_event_listener_register(listener, event, &error);
        else if (before > 0 && count <= 0)
        {
            atspi_event_listener_deregister(listener, event, &error);
            registeredEvents.erase(event);
        }
    }

    void HandleEvent(AtspiEvent* event)
    {
        AtspiAccessible* source = event->source;
        AtspiObject* object = source ? ATSPI_OBJECT(source) : nullptr;
        if (object && object->app && object->app->bus_name && object->path)
        {
            const QString bus = QString::fromUtf8(object->app->bus_name);
            const QString path = QString::fromUtf8(object->path);
            std::optional<AccessibleElement> element;
            for (const auto& [token, observer] : observers)
            {
                if (observer.bus != bus)
                    continue;
                QStringList heard;
                for (const Added& added : observer.added)
                {
                    if (heard.contains(added.notification) || (!added.wholeApplication && added.path != path))
                        continue;
                    const NotificationEvents* entry = EventsFor(added.notification);
                    if (!entry || !EventMatches(*entry, event->type, event->detail1))
                        continue;
                    if (!element)
                        element = Remember(source);
                    heard << added.notification;
                    DeliverNotification(token, *element, added.notification);
                }
            }
        }
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }
};

QVariant AtspiAccessibility::State::Attribute(AtspiAccessible* accessible, const QString& attribute)
{
    // libatspi answers "" for the texts of an object whose application has gone: an empty text is
    // checked against the object's defunct state.
    const auto string = [accessible](std::optional<QString> text)
    {
        if (!text || (text->isEmpty() && HasState(accessible, ATSPI_STATE_DEFUNCT).value_or(true)))
            return QVariant();
        return QVariant(*text);
    };
    if (attribute == QLatin1String("AXRole") || attribute == QLatin1String("AXSubrole"))
    {
        const int role = RoleOf(accessible);
        if (role < 0)
            return {};
        if (attribute == QLatin1String("AXSubrole"))
        {
            if (role == ATSPI_ROLE_PASSWORD_TEXT)
                return QStringLiteral("AXSecureTextField");
            if (role == ATSPI_ROLE_DIALOG || role == ATSPI_ROLE_ALERT)
                return QStringLiteral("AXDialog");
            if (role == ATSPI_ROLE_FRAME)
                return QStringLiteral("AXStandardWindow");
            if (role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_TEXT)
            {
                GErrorHolder error;
                GHashTable* attributes = atspi_accessible_get_attributes(accessible, &error);
                if (!attributes)
                    return {};
                const char* xmlRoles = static_cast<const char*>(g_hash_table_lookup(attributes, "xml-roles"));
                const bool search = xmlRoles && QByteArray(xmlRoles).contains("searchbox");
                g_hash_table_unref(attributes);
                return search ? QVariant(QStringLiteral("AXSearchField")) : QVariant();
            }
            return {};
        }
        int parentRole = -1;
        if (role == ATSPI_ROLE_MENU || role == ATSPI_ROLE_MENU_ITEM)
        {
            if (AtspiAccessible* parent = ParentOf(accessible))
            {
                parentRole = RoleOf(parent);
                g_object_unref(parent);
            }
        }
        return RoleName(AtspiRole(role), AtspiRole(parentRole));
    }
    if (attribute == QLatin1String("AXRoleDescription"))
    {
        GErrorHolder error;
        return string(Take(atspi_accessible_get_localized_role_name(accessible, &error), bool(error)));
    }
    // Names are other programs' texts: menu searches, paths and log lines take at most this many
    // characters of one.
    constexpr qsizetype kMaximumName = 4096;
    if (attribute == QLatin1String("AXTitle"))
    {
        GErrorHolder error;
        const auto name = Take(atspi_accessible_get_name(accessible, &error), bool(error));
        // A separator is untitled, as toolkits that do not expose one at all leave it.
        if (name && name->isEmpty() && RoleOf(accessible) == ATSPI_ROLE_SEPARATOR)
            return {};
        return string(name ? std::optional(name->left(kMaximumName)) : std::nullopt);
    }
    if (attribute == QLatin1String("AXDescription"))
    {
        GErrorHolder error;
        const auto description = Take(atspi_accessible_get_description(accessible, &error), bool(error));
        return string(description ? std::optional(description->left(kMaximumName)) : std::nullopt);
    }
    if (attribute == QLatin1String("AXIdentifier"))
    {
        GErrorHolder error;
        return string(Take(atspi_accessible_get_accessible_id(accessible, &error), bool(error)));
    }
    if (attribute == QLatin1String("AXEnabled"))
    {
        const auto enabled = HasState(accessible, ATSPI_STATE_ENABLED);
        return enabled ? QVariant(*enabled) : StateReadError(attribute);
    }
    if (attribute == QLatin1String("AXFocused"))
    {
        const int role = RoleOf(accessible);
        const auto focused =
            HasState(accessible, role >= 0 && IsWindowRole(AtspiRole(role)) ? ATSPI_STATE_ACTIVE : ATSPI_STATE_FOCUSED);
        return focused ? QVariant(*focused) : QVariant();
    }
    if (attribute == QLatin1String("AXMain"))
    {
        const int role = RoleOf(accessible);
        if (role < 0 || !IsWindowRole(AtspiRole(role)))
            return {};
        const auto active = HasState(accessible, ATSPI_STATE_ACTIVE);
        return active ? QVariant(*active) : QVariant();
    }
    if (attribute == QLatin1String("AXPosition") || attribute == QLatin1String("AXSize"))
    {
        AtspiComponent* component = atspi_accessible_get_component_iface(accessible);
        if (!component)
        {
            // The interfaces an element offers are read once and kept, and a toolkit may offer
            // extents only while the element has some: one first seen hidden (a menu's alternate
            // item) is asked again.
            atspi_accessible_clear_cache(accessible);
            component = atspi_accessible_get_component_iface(accessible);
        }
        if (!component)
            return {};
        GObjectRef<AtspiComponent> held(component);
        GErrorHolder error;
        AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
        if (!rect || error)
        {
            g_free(rect);
            return {};
        }
        const QVariant value = attribute == QLatin1String("AXPosition")
                                   ? QVariant(QPointF(rect->x - originX.load(), rect->y - originY.load()))
                                                                         : QVariant(QSizeF(rect->width, rect->height));
        g_free(rect);
        return value;
    }
    if (attribute == QLatin1String("AXValue"))
    {
        const int role = RoleOf(accessible);
        if (role == ATSPI_ROLE_CHECK_BOX || role == ATSPI_ROLE_RADIO_BUTTON || role == ATSPI_ROLE_TOGGLE_BUTTON ||
            role == ATSPI_ROLE_CHECK_MENU_ITEM || role == ATSPI_ROLE_RADIO_MENU_ITEM)
        {
            const auto mixed = HasState(accessible, ATSPI_STATE_INDETERMINATE);
            if (!mixed)
                return StateReadError(attribute);
            if (*mixed)
                return qint64(2);
            const auto checked = HasState(accessible, ATSPI_STATE_CHECKED);
            return checked ? QVariant(qint64(*checked ? 1 : 0)) : StateReadError(attribute);
        }
        if (role == ATSPI_ROLE_LABEL || role == ATSPI_ROLE_STATIC)
        {
            // Static text is read through its text where it has one (a read-only text view is
            // static text whose name is only its label); a plain label answers its name.
            if (AtspiText* text = atspi_accessible_get_text_iface(accessible))
            {
                GObjectRef<AtspiText> held(text);
                GErrorHolder countError;
                const gint count = atspi_text_get_character_count(text, &countError);
                if (!countError && count > 0)
                {
                    GErrorHolder error;
                    const QVariant content = string(Take(atspi_text_get_text(text, 0, count, &error), bool(error)));
                    if (!error)
                        return content;
                }
            }
            GErrorHolder error;
            return string(Take(atspi_accessible_get_name(accessible, &error), bool(error)));
        }
        if (AtspiText* text = atspi_accessible_get_text_iface(accessible))
        {
            GObjectRef<AtspiText> held(text);
            GErrorHolder countError;
            const gint count = atspi_text_get_character_count(text, &countError);
            if (countError)
                return {};
            GErrorHolder error;
            return string(Take(atspi_text_get_text(text, 0, count, &error), bool(error)));
        }
        if (AtspiValue* value = atspi_accessible_get_value_iface(accessible))
        {
            GObjectRef<AtspiValue> held(value);
            GErrorHolder error;
            const gdouble current = atspi_value_get_current_value(value, &error);
            return error ? QVariant() : QVariant(double(current));
        }
        return {};
    }
    if (attribute == QLatin1String("AXChildren") || attribute == QLatin1String("AXWindows"))
    {
        const bool windows = attribute == QLatin1String("AXWindows");
        if (windows && RoleOf(accessible) != ATSPI_ROLE_APPLICATION)
            return {};
        if (!windows)
        {
            const auto children = ChildElements(accessible, false, 0, G_MAXINT);
            return children ? QVariant(*children) : QVariant();
        }
        std::vector<AtspiAccessible*> children = Windows(accessible);
        QVariantList list;
        for (AtspiAccessible* child : children)
        {
            list.append(QVariant::fromValue(Remember(child)));
            g_object_unref(child);
        }
        return list;
    }
    if (attribute == QLatin1String("AXParent"))
    {
        AtspiAccessible* parent = ParentOf(accessible);
        if (!parent)
            return {};
        // An item of an entry with items is an item of its menu of ours.
        const bool ofMenu = IsMenuItemRole(RoleOf(accessible)) && IsEntryWithItems(parent, RoleOf(parent));
        AccessibleElement element = Remember(parent);
        g_object_unref(parent);
        if (ofMenu)
            element = MenuOfEntry(element);
        return element.IsEmpty() ? QVariant() : QVariant::fromValue(element);
    }
    if (attribute == QLatin1String("AXFocusedWindow") || attribute == QLatin1String("AXMainWindow"))
    {
        if (RoleOf(accessible) != ATSPI_ROLE_APPLICATION)
            return {};
        const AccessibleElement window = WindowOf(accessible, attribute == QLatin1String("AXMainWindow"));
        return window.IsEmpty() ? QVariant() : QVariant::fromValue(window);
    }
    if (attribute == QLatin1String("AXFrontmost"))
    {
        if (RoleOf(accessible) != ATSPI_ROLE_APPLICATION)
            return {};
        return !WindowOf(accessible, false).IsEmpty();
    }
    if (attribute == QLatin1String("AXMenuBar"))
    {
        if (RoleOf(accessible) != ATSPI_ROLE_APPLICATION)
            return {};
        // With one window there is no front one to prefer.
        GErrorHolder countError;
        const bool oneWindow = atspi_accessible_get_child_count(accessible, &countError) == 1 && !countError;
        AtspiAccessible* menuBar = FindMenuBar(accessible, oneWindow ? 4 : 1);
        if (!menuBar && !oneWindow)
        {
            const AccessibleElement window = WindowOf(accessible, true);
            if (AtspiAccessible* held = Lookup(window))
                menuBar = FindMenuBar(held, 3);
        }
        // The application's menu bar stays its menu bar while a dialog of it is in front.
        if (!menuBar && !oneWindow)
        {
            std::vector<AtspiAccessible*> windows = Windows(accessible);
            for (AtspiAccessible* window : windows)
                if (!menuBar)
                    menuBar = FindMenuBar(window, 3);
            for (AtspiAccessible* window : windows)
                g_object_unref(window);
        }
        if (!menuBar)
            return {};
        const AccessibleElement element = Remember(menuBar);
        g_object_unref(menuBar);
        return QVariant::fromValue(element);
    }
    if (attribute == QLatin1String("AXTitleUIElement"))
    {
        GErrorHolder error;
        GArray* relations = atspi_accessible_get_relation_set(accessible, &error);
        if (!relations)
            return {};
        AccessibleElement label;
        for (guint i = 0; i < relations->len; ++i)
        {
            AtspiRelation* relation = g_array_index(relations, AtspiRelation*, i);
            if (label.IsEmpty() && atspi_relation_get_relation_type(relation) == ATSPI_RELATION_LABELLED_BY &&
                atspi_relation_get_n_targets(relation) > 0)
                if (AtspiAccessible* target = atspi_relation_get_target(relation, 0))
                {
                    label = Remember(target);
                    g_object_unref(target);
                }
            g_object_unref(relation);
        }
        g_array_free(relations, TRUE);
        return label.IsEmpty() ? QVariant() : QVariant::fromValue(label);
    }
    if (attribute == QLatin1String("AXMenuItemMarkChar"))
    {
        // Qt gives a checkable item the plain item role and the checked state.
        const int role = RoleOf(accessible);
        if (role != ATSPI_ROLE_CHECK_MENU_ITEM && role != ATSPI_ROLE_RADIO_MENU_ITEM && role != ATSPI_ROLE_MENU_ITEM)
            return {};
        const auto checked = HasState(accessible, ATSPI_STATE_CHECKED);
        if (!checked)
            return StateReadError(attribute);
        return *checked ? QVariant(QStringLiteral("✓")) : QVariant();
    }
    if (attribute == QLatin1String("AXMenuItemCmdChar") || attribute == QLatin1String("AXMenuItemCmdModifiers") ||
        attribute == QLatin1String("AXMenuItemCmdGlyph"))
    {
        const auto binding = KeyBinding(accessible);
        const auto parsed = binding ? ParseAccessibleKeyBinding(*binding) : std::nullopt;
        if (!parsed)
            return {};
        // A key that is no one character (F5, Return, arrows) is given as its glyph.
        const bool character = parsed->first.size() == 1;
        const std::optional<int> glyph = character ? std::nullopt : MenuGlyphForKeyName(parsed->first);
        if (attribute == QLatin1String("AXMenuItemCmdChar"))
            return character ? QVariant(parsed->first) : QVariant();
        if (attribute == QLatin1String("AXMenuItemCmdGlyph"))
            return glyph ? QVariant(qint64(*glyph)) : QVariant();
        return character || glyph ? QVariant(parsed->second) : QVariant();
    }
    return {};
}

int AtspiAccessibility::State::SetAttribute(AtspiAccessible* accessible, const QString& attribute,
                                            const QVariant& value)
{
    GErrorHolder error;
    if (attribute == QLatin1String("AXFocused") && value.typeId() == QMetaType::Bool && value.toBool())
    {
        AtspiComponent* component = atspi_accessible_get_component_iface(accessible);
        if (!component)
            return kAXErrorAttributeUnsupported;
        GObjectRef<AtspiComponent> held(component);
        return atspi_component_grab_focus(component, &error) && !error ? kAXErrorSuccess : kAXErrorCannotComplete;
    }
    if (attribute == QLatin1String("AXValue") && value.typeId() == QMetaType::QString)
    {
        AtspiEditableText* text = atspi_accessible_get_editable_text_iface(accessible);
        if (!text)
            return kAXErrorAttributeUnsupported;
        GObjectRef<AtspiEditableText> held(text);
        const QByteArray utf8 = value.toString().toUtf8();
        return atspi_editable_text_set_text_contents(text, utf8.constData(), &error) && !error
                   ? kAXErrorSuccess
                   : kAXErrorCannotComplete;
    }
    if (attribute == QLatin1String("AXValue") &&
        (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong))
    {
        AtspiValue* number = atspi_accessible_get_value_iface(accessible);
        if (!number)
            return kAXErrorAttributeUnsupported;
        GObjectRef<AtspiValue> held(number);
        return atspi_value_set_current_value(number, value.toDouble(), &error) && !error ? kAXErrorSuccess
                                                                                          : kAXErrorCannotComplete;
    }
    return kAXErrorAttributeUnsupported;
}

namespace
{
const QString kA11yBusService = QStringLiteral("org.a11y.Bus");
const QString kA11yBusPath = QStringLiteral("/org/a11y/bus");
const QString kA11yProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kA11yStatusInterface = QStringLiteral("org.a11y.Status");
const QString kA11yIsEnabled = QStringLiteral("IsEnabled");

QDBusMessage StatusCall(const QString& method)
{
    return QDBusMessage::createMethodCall(kA11yBusService, kA11yBusPath, kA11yProperties, method);
}

} // namespace

// The switch as last announced by the accessibility bus's launcher, which tells every change of
// it: every action that reads other programs asks whether the switch is on, and a round trip to
// the launcher for each was a good part of a menu selection. Unknown until read, and again
// whenever the launcher's owner changes (a new launcher has a switch of its own).
class AtspiAccessibility::StatusWatch final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kUnknown = -1;

    StatusWatch() : mBus(SessionBus()), mOwnerWatcher(kA11yBusService, mBus)
    {
        mOwnerWatcher.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
        connect(&mOwnerWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner)
                {
                    mOwner = owner;
                    mEnabled.store(kUnknown);
                });
        if (QDBusConnectionInterface* bus = mBus.interface())
            mOwner = bus->serviceOwner(kA11yBusService).value();
        mListening = mBus.connect(kA11yBusService, kA11yBusPath, kA11yProperties, QStringLiteral("PropertiesChanged"), this,
                                  SLOT(PropertiesChanged(QDBusMessage)));
    }
    ~StatusWatch() override
    {
        if (mListening)
            mBus.disconnect(kA11yBusService, kA11yBusPath, kA11yProperties, QStringLiteral("PropertiesChanged"), this,
                            SLOT(PropertiesChanged(QDBusMessage)));
    }

    int Known() const { return mListening ? mEnabled.load() : kUnknown; }
    void Note(bool enabled) { mEnabled.store(enabled ? 1 : 0); }

public slots:
    void PropertiesChanged(const QDBusMessage& message)
    {
        // Any client of the bus can send a signal that looks like the launcher's.
        if (mOwner.isEmpty() || message.service() != mOwner || message.signature() != QLatin1String("sa{sv}as"))
            return;
        const QList<QVariant> arguments = message.arguments();
        if (arguments.value(0).toString() != kA11yStatusInterface)
            return;
        const QVariantMap changed = qdbus_cast<QVariantMap>(arguments.value(1));
        const auto found = changed.constFind(kA11yIsEnabled);
        if (found != changed.constEnd() && found->typeId() == QMetaType::Bool)
            Note(found->toBool());
        else if (found != changed.constEnd() || qdbus_cast<QStringList>(arguments.value(2)).contains(kA11yIsEnabled))
            mEnabled.store(kUnknown);
    }

private:
    QDBusConnection mBus;
    QDBusServiceWatcher mOwnerWatcher;
    QString mOwner;
    bool mListening = false;
    std::atomic<int> mEnabled{kUnknown};
};

AtspiAccessibility::AtspiAccessibility() = default;

std::shared_ptr<AtspiAccessibility> AtspiAccessibility::Start()
{
    auto state = std::make_shared<State>();
    state->context = g_main_context_new();
    state->loop = g_main_loop_new(state->context, FALSE);
    // The thread starts once it knows it is the accessibility thread.
    std::promise<void> known;
    std::future<void> go = known.get_future();
    // The thread keeps its state: a loop told to quit may still be running a job when the
    // owner has gone.
    state->thread = std::thread(
        [state, go = std::move(go)]
        {
            go.wait();
            tAccessibilityContext = state->context;
            // libatspi connects once per process: after a bus that never answered it reports
            // itself initialised, with no bus behind it.
            static std::atomic<bool> givenUp{false};
            g_main_context_push_thread_default(state->context);
            // Connecting starts the accessibility bus when needed, and waits for as long as the
            // bus and libdbus take to answer or give up: on this thread, never the caller's.
            const int initialised = givenUp.load() ? -1 : atspi_init();
            if (initialised != 0 && initialised != 1)
            {
                givenUp.store(true);
                g_main_context_pop_thread_default(state->context);
                state->SetConnection(State::Connection::Failed);
                Log("always",
                    QStringLiteral("The accessibility bus did not answer: other applications' controls "
                                   "cannot be read"));
                return;
            }
            atspi_set_main_context(state->context);
            atspi_set_timeout(1000, 1000);
            state->SetConnection(State::Connection::Connected);
            Log("always", QStringLiteral("Accessibility: connected to the accessibility bus"));
            g_main_loop_run(state->loop);
            state->Forget();
            g_main_context_pop_thread_default(state->context);
        });
    state->threadId = state->thread.get_id();
    known.set_value();
    std::shared_ptr<AtspiAccessibility> accessibility(new AtspiAccessibility());
    accessibility->mState = std::move(state);
    // Bus signals reach objects of the main thread's loop; elsewhere the switch is asked each time.
    if (IsMainThread())
        accessibility->mStatusWatch = std::make_unique<StatusWatch>();
    // Like the process's other queues, the accessibility thread is never stopped: a thread
    // stopped while the process exits would race the exit.
    static auto* kept = new std::vector<std::shared_ptr<AtspiAccessibility>>();
    kept->push_back(accessibility);
    return accessibility;
}

bool AtspiAccessibility::WaitUntilConnected(double seconds)
{
    State& state = *mState;
    std::unique_lock lock(state.connectionMutex);
    state.connectionChanged.wait_for(lock, std::chrono::duration<double>(seconds),
                                     [&]
                                     { return state.connection.load() != State::Connection::Connecting; });
    return state.Connected();
}

AtspiAccessibility::~AtspiAccessibility()
{
    if (!mState)
        return;
    GMainLoop* loop = mState->loop;
    g_main_context_invoke(
        mState->context,
        [](gpointer data) -> gboolean
        {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        },
        loop);
    if (mState->thread.joinable())
        mState->thread.detach();
}

bool AtspiAccessibility::IsEnabled()
{
    if (const int known = mStatusWatch ? mStatusWatch->Known() : StatusWatch::kUnknown; known != StatusWatch::kUnknown)
        return known == 1;
    QDBusMessage call = StatusCall(QStringLiteral("Get"));
    call << kA11yStatusInterface << kA11yIsEnabled;
    const QDBusMessage reply = SessionBus().call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    const bool enabled = value.typeId() == QMetaType::Bool && value.toBool();
    if (mStatusWatch)
        mStatusWatch->Note(enabled);
    return enabled;
}

bool AtspiAccessibility::SetEnabled(bool enabled)
{
    QDBusMessage call = StatusCall(QStringLiteral("Set"));
    call << kA11yStatusInterface << kA11yIsEnabled << QVariant::fromValue(QDBusVariant(enabled));
    const bool set = SessionBus().call(call, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
    if (set && mStatusWatch)
        mStatusWatch->Note(enabled);
    return set;
}

AccessibleElement AtspiAccessibility::ApplicationElement(qint64 processIdentifier)
{
    State* state = mState.get();
    return state->Run<AccessibleElement>([state, processIdentifier] { return state->ApplicationOf(processIdentifier); },
                                         {});
}

qint64 AtspiAccessibility::FrontProcessIdentifier()
{
    State* state = mState.get();
    return state->Run<qint64>([state] { return state->Front(); }, 0);
}

QVariant AtspiAccessibility::CopyAttributeValue(const AccessibleElement& element, const QString& attribute)
{
    State* state = mState.get();
    return state->Run<QVariant>(
        [state, element, attribute]
        {
            AtspiAccessible* accessible = state->Lookup(element);
            if (!accessible)
                return QVariant();
            return IsMenuOfEntry(element) ? state->MenuOfEntryAttribute(accessible, attribute)
                                          : state->Attribute(accessible, attribute);
        },
        {});
}

QVariant AtspiAccessibility::CopyAttributeValues(const AccessibleElement& element, const QString& attribute,
                                                 qsizetype index, qsizetype maximum)
{
    if (attribute != QLatin1String("AXChildren"))
        return Accessibility::CopyAttributeValues(element, attribute, index, maximum);
    State* state = mState.get();
    return state->Run<QVariant>(
        [state, element, index, maximum]() -> QVariant
        {
            AtspiAccessible* accessible = state->Lookup(element);
            if (!accessible || index < 0 || maximum < 0)
                return {};
            const auto children =
                state->ChildElements(accessible, IsMenuOfEntry(element), gint(std::min<qsizetype>(index, G_MAXINT)),
                                     gint(std::min<qsizetype>(maximum, G_MAXINT)));
            return children ? QVariant(*children) : QVariant();
        },
        {});
}

qsizetype AtspiAccessibility::AttributeValueCount(const AccessibleElement& element, const QString& attribute)
{
    if (attribute != QLatin1String("AXChildren"))
        return Accessibility::AttributeValueCount(element, attribute);
    State* state = mState.get();
    return state->Run<qsizetype>(
        [state, element]() -> qsizetype
        {
            AtspiAccessible* accessible = state->Lookup(element);
            if (!accessible)
                return -1;
            GErrorHolder error;
            const gint count = atspi_accessible_get_child_count(accessible, &error);
            if (error || count < 0)
                return -1;
            if (!IsMenuOfEntry(element) && State::IsEntryWithItems(accessible, State::RoleOf(accessible)))
                return count > 0 ? 1 : 0;
            return qsizetype(count);
        },
        -1);
}

QStringList AtspiAccessibility::AttributeNames(const AccessibleElement& element)
{
    static const QStringList kNames = {
        QStringLiteral("AXRole"),     QStringLiteral("AXSubrole"),   QStringLiteral("AXRoleDescription"),
        QStringLiteral("AXTitle"),    QStringLiteral("AXDescription"), QStringLiteral("AXIdentifier"),
        QStringLiteral("AXEnabled"),  QStringLiteral("AXFocused"),   QStringLiteral("AXPosition"),
        QStringLiteral("AXSize"),     QStringLiteral("AXValue"),     QStringLiteral("AXChildren"),
        QStringLiteral("AXParent"),   QStringLiteral("AXTitleUIElement")};
    State* state = mState.get();
    return state->Run<QStringList>(
        [state, element]
        {
            AtspiAccessible* accessible = state->Lookup(element);
            if (!accessible)
                return QStringList();
            QStringList names;
            for (const QString& name : kNames)
                if ((IsMenuOfEntry(element) ? state->MenuOfEntryAttribute(accessible, name)
                                            : state->Attribute(accessible, name))
                        .isValid())
                    names << name;
            return names;
        },
        {});
}

int AtspiAccessibility::SetAttributeValue(const AccessibleElement& element, const QString& attribute,
                                          const QVariant& value)
{
    State* state = mState.get();
    return state->Run<int>(
        [state, element, attribute, value]
        {
            AtspiAccessible* accessible = state->Lookup(element);
            if (accessible && IsMenuOfEntry(element))
                return int(kAXErrorAttributeUnsupported);
            return accessible ? state->SetAttribute(accessible, attribute, value) : int(kAXErrorInvalidUIElement);
        },
        kAXErrorCannotComplete);
}

int AtspiAccessibility::ProcessIdentifier(const AccessibleElement& element, qint64* processIdentifier)
{
    State* state = mState.get();
    const qint64 pid = state->Run<qint64>(
        [state, element]() -> qint64
        {
            AtspiAccessible* accessible = state->Lookup(element);
            if (!accessible)
                return -1;
            GErrorHolder error;
            const guint pid = atspi_accessible_get_process_id(accessible, &error);
            return error ? -1 : qint64(pid);
        },
        -1);
    if (processIdentifier)
        *processIdentifier = pid > 0 ? pid : 0;
    return pid > 0 ? kAXErrorSuccess : kAXErrorInvalidUIElement;
}

std::optional<QStringList> AtspiAccessibility::ActionNames(const AccessibleElement& element)
{
    State* state = mState.get();
    return state->Run<std::optional<QStringList>>(
        [state, element]() -> std::optional<QStringList>
        {
            AtspiAccessible* accessible = state->Lookup(element);
            if (!accessible)
                return std::nullopt;
            AtspiAction* action = IsMenuOfEntry(element) ? nullptr : atspi_accessible_get_action_iface(accessible);
            if (!action)
                return QStringList();
            GObjectRef<AtspiAction> held(action);
            GErrorHolder error;
            const gint count = atspi_action_get_n_actions(action, &error);
            if (error)
                return std::nullopt;
            QStringList names;
            for (gint i = 0; i < count; ++i)
            {
                GErrorHolder nameError;
                if (auto name = Take(atspi_action_get_action_name(action, i, &nameError), bool(nameError)))
                    if (const QString mapped = ActionName(*name); !names.contains(mapped))
                        names << mapped;
            }
            return names;
        },
        std::nullopt);
}

int AtspiAccessibility::PerformAction(const AccessibleElement& element, const QString& actionName)
{
    State* state = mState.get();
    return state->Run<int>(
        [state, element, actionName]() -> int
        {
            AtspiAccessible* accessible = state->Lookup(element);
            if (!accessible)
                return kAXErrorInvalidUIElement;
            if (IsMenuOfEntry(element))
                return kAXErrorActionUnsupported;
            AtspiAction* action = atspi_accessible_get_action_iface(accessible);
            if (!action)
                return state->StepValue(accessible, actionName);
            GObjectRef<AtspiAction> held(action);
            GErrorHolder error;
            const gint count = atspi_action_get_n_actions(action, &error);
            for (gint i = 0; i < count && !error; ++i)
            {
                GErrorHolder nameError;
                const auto name = Take(atspi_action_get_action_name(action, i, &nameError), bool(nameError));
                if (!name || ActionName(*name) != actionName)
                    continue;
                GErrorHolder doError;
                return atspi_action_do_action(action, i, &doError) && !doError ? int(kAXErrorSuccess)
                                                                                : int(kAXErrorCannotComplete);
            }
            // An item that opens a menu offers only showing it; pressing it does that.
            if (actionName == QLatin1String("AXPress"))
                for (gint i = 0; i < count && !error; ++i)
                {
                    GErrorHolder nameError;
                    const auto name = Take(atspi_action_get_action_name(action, i, &nameError), bool(nameError));
                    if (!name || ActionName(*name) != QLatin1String("AXShowMenu"))
                        continue;
                    GErrorHolder doError;
                    return atspi_action_do_action(action, i, &doError) && !doError ? int(kAXErrorSuccess)
                                                                                    : int(kAXErrorCannotComplete);
                }
            return state->StepValue(accessible, actionName);
        },
        kAXErrorCannotComplete);
}

quint64 AtspiAccessibility::CreateObserver(qint64 processIdentifier, ObserverCallback callback)
{
    if (processIdentifier <= 0)
        return 0;
    const AccessibleElement application = ApplicationElement(processIdentifier);
    if (application.IsEmpty())
        return 0;
    const quint64 token = KeepObserverCallback(std::move(callback));
    State* state = mState.get();
    const bool made = state->Run<bool>(
        [state, token, bus = application.bus]
        {
            state->observers[token].bus = bus;
            return true;
        },
        false);
    if (!made)
    {
        ForgetObserverCallback(token);
        return 0;
    }
    return token;
}

int AtspiAccessibility::AddNotification(quint64 observer, const AccessibleElement& element,
                                        const QString& notification)
{
    const NotificationEvents* entry = EventsFor(notification);
    if (!entry)
    {
        LogNotificationUnavailable(notification);
        return kAXErrorNotificationUnsupported;
    }
    State* state = mState.get();
    return state->Run<int>(
        [state, observer, element, notification, entry]() -> int
        {
            const auto found = state->observers.find(observer);
            AtspiAccessible* accessible = state->Lookup(element);
            if (found == state->observers.end() || !accessible || element.bus != found->second.bus)
                return kAXErrorInvalidUIElement;
            for (const State::Added& added : found->second.added)
                if (added.path == element.path && added.notification == notification)
                    return kAXErrorSuccess;
            const bool wholeApplication = State::RoleOf(accessible) == ATSPI_ROLE_APPLICATION;
            found->second.added.push_back({element.path, wholeApplication, notification});
            for (const char* event : entry->events)
                if (event)
                    state->Register(event, 1);
            return kAXErrorSuccess;
        },
        kAXErrorCannotComplete);
}

int AtspiAccessibility::RemoveNotification(quint64 observer, const AccessibleElement& element,
                                           const QString& notification)
{
    State* state = mState.get();
    return state->Run<int>(
        [state, observer, element, notification]() -> int
        {
            const auto found = state->observers.find(observer);
            if (found == state->observers.end())
                return kAXErrorInvalidUIElement;
            auto& added = found->second.added;
            const auto entry = std::find_if(added.begin(), added.end(), [&](const State::Added& each)
                                            { return each.path == element.path && each.notification == notification; });
            if (entry == added.end())
                return kAXErrorFailure;
            if (const NotificationEvents* events = EventsFor(notification))
                for (const char* event : events->events)
                    if (event)
                        state->Register(event, -1);
            added.erase(entry);
            return kAXErrorSuccess;
        },
        kAXErrorCannotComplete);
}

void AtspiAccessibility::DestroyObserver(quint64 observer)
{
    ForgetObserverCallback(observer);
    State* state = mState.get();
    state->Run<bool>(
        [state, observer]
        {
            const auto found = state->observers.find(observer);
            if (found == state->observers.end())
                return false;
            for (const State::Added& added : found->second.added)
                if (const NotificationEvents* events = EventsFor(added.notification))
                    for (const char* event : events->events)
                        if (event)
                            state->Register(event, -1);
            state->observers.erase(found);
            return true;
        },
        false);
}

void AtspiAccessibility::YieldToReads()
{
    if (mState->OnThread())
        mState->RunReads();
}

void AtspiAccessibility::SetScreenOrigin(const QPointF& origin)
{
    mState->originX.store(qRound(origin.x()));
    mState->originY.store(qRound(origin.y()));
}

void AtspiAccessibility::Async(std::function<void()> job)
{
    // Without the bus the job still runs, elsewhere: its reads answer as missing at once, so a
    // search it makes reports finding nothing.
    if (!mState->Connected())
    {
        Accessibility::Async(std::move(job));
        return;
    }
    State* state = mState.get();
    auto* held = new std::function<void()>(
        [state, job = std::move(job)]
        {
            state->AdoptConnections();
            const JobMemory::Scope scope;
            job();
        });
    g_main_context_invoke_full(
        mState->context, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean
        {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool AtspiAccessibility::RunAsRead(std::function<void()> job, double seconds)
{
    State* state = mState.get();
    if (state->OnThread())
    {
        job();
        return true;
    }
    if (!state->Connected())
        return Accessibility::RunAsRead(std::move(job), seconds);
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> done = finished->get_future();
    const State::MainThreadWait waiting(*state);
    {
        std::lock_guard lock(state->readsMutex);
        state->reads.push_back(
            [finished, job = std::move(job)]
            {
                job();
                finished->set_value();
            });
    }
    g_main_context_invoke(
        state->context,
        [](gpointer data) -> gboolean
        {
            static_cast<State*>(data)->RunReads();
            return G_SOURCE_REMOVE;
        },
        state);
    return done.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
}

bool AtspiAccessibility::IsAccessibilityThread() const
{
    return mState->OnThread();
}

} // namespace Platform

#include "AtspiAccessibility.moc"

// libatspi sets up the connections it opens on this thread (the accessibility bus, and each
// application's own) on the default context, which Qt's main thread dispatches: until they are
// moved, a call of this thread races the main thread's dispatch of the same watches, and libdbus
// aborts the process on a watch gone. Its own calls of this function go through the dynamic
// linker, so the definition here comes first: on the accessibility thread the default context
// becomes the thread's own, and nothing is ever moved. Where the library binds its calls
// directly, connections are moved as before.
extern "C" void atspi_dbus_connection_setup_with_g_main(DBusConnection* connection, GMainContext* context)
{
    using Setup = void (*)(DBusConnection*, GMainContext*);
    static const auto kLibrary =
        reinterpret_cast<Setup>(dlsym(RTLD_NEXT, "atspi_dbus_connection_setup_with_g_main"));
    if (Platform::tAccessibilityContext && (!context || context == g_main_context_default()))
    {
        context = Platform::tAccessibilityContext;
        // Stale entries are harmless (a connection set up here again is redirected again); the
        // bound only keeps a long run from collecting them.
        if (Platform::tSetUpHere.size() >= 4096)
            Platform::tSetUpHere.clear();
        Platform::tSetUpHere.insert(connection);
    }
    if (kLibrary)
        kLibrary(connection, context);
}
