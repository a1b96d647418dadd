#include "HIFramework/EngineWindowHandling.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWidget>

#include <xcb/xcb.h>

#include "HIFramework/QVWindow.h"
#include "Platform/Desktop.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

EngineWindowEntry::EngineWindowEntry(QVWindow* window) : mWindow(window), mKey(reinterpret_cast<uintptr_t>(window)) {}

EngineWindowEntry EngineWindowEntry::Foreign(uint32_t windowId, QObject* owner, const QString& title)
{
    EngineWindowEntry entry;
    entry.mOwner = owner;
    entry.mKey = windowId;
    entry.mForeign = windowId != 0;
    entry.mForeignTitle = title;
    return entry;
}

bool EngineWindowEntry::IsGone() const
{
    if (IsNull())
        return false;
    return mForeign ? mOwner.isNull() : mWindow.isNull();
}

uint32_t EngineWindowEntry::WindowId() const
{
    if (mForeign)
        return uint32_t(mKey);
    // Asking winId() of a window that has none would make one.
    return mWindow && mWindow->testAttribute(Qt::WA_WState_Created) ? uint32_t(mWindow->winId()) : 0;
}

QString EngineWindowEntry::Title() const
{
    if (mForeign)
        return mForeignTitle;
    return mWindow ? mWindow->windowTitle() : QString();
}

QString EngineWindowEntry::Description() const
{
    if (IsNull())
        return QStringLiteral("(null)");
    if (mForeign)
        return QStringLiteral("foreign id 0x%1").arg(mKey, 0, 16);
    return QStringLiteral("QVWindow 0x%1 id 0x%2").arg(mKey, 0, 16).arg(WindowId(), 0, 16);
}

namespace
{
struct EngineWindowLists
{
    std::vector<EngineWindowEntry> windows;
    std::vector<EngineWindowEntry> removed;
    std::function<void()> resetFront;
    // The window the user was in when the first of the windows showing opened (the desktop's
    // number for it); 0 when none is known. The program's own main window is not enough: a
    // window switcher or the user may have changed which of its windows comes first since.
    qint64 frontBefore = 0;
    bool installed = false;
};

EngineWindowLists& WindowLists()
{
    static EngineWindowLists lists;
    return lists;
}

void EraseEngineWindow(std::vector<EngineWindowEntry>& list, const EngineWindowEntry& window)
{
    std::erase(list, window);
}

bool ListHoldsEngineWindow(const std::vector<EngineWindowEntry>& list, const EngineWindowEntry& window)
{
    return std::find(list.begin(), list.end(), window) != list.end();
}

void LogEngineWindowLists()
{
    if (!XErrorHandler::MaybeShouldLog("EngineWindowHandling"))
        return;
    const EngineWindowLists& lists = WindowLists();
    QVLog("EngineWindowHandling", "EngineWindowHandling list %lu", (unsigned long)lists.windows.size());
    for (const EngineWindowEntry& entry : lists.windows)
        QVLog("EngineWindowHandling", "EngineWindowHandling window %@ (%@)", entry.Title(), entry.Description());
    QVLog("EngineWindowHandling", "EngineWindowHandling removed list %lu", (unsigned long)lists.removed.size());
}

void CleanEngineWindowLists()
{
    EngineWindowLists& lists = WindowLists();
    const auto gone = [](const EngineWindowEntry& entry) { return entry.IsNull() || entry.IsGone(); };
    std::erase_if(lists.windows, gone);
    std::erase_if(lists.removed, gone);
    QVLog("EngineWindowHandling", "EngineWindowHandling Clean list %lu, removed list %lu",
          (unsigned long)lists.windows.size(), (unsigned long)lists.removed.size());
}

// The X connection Qt draws our windows on; none on other platforms. Requests for our own
// windows go out on it so the server sees them after Qt's own map request.
xcb_connection_t* QtXcbConnection()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return nullptr;
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// _NET_ACTIVE_WINDOW on the connection Qt draws on, interned once.
xcb_atom_t ActiveWindowAtom(xcb_connection_t* connection)
{
    static const xcb_atom_t active = [connection]
    {
        static const char name[] = "_NET_ACTIVE_WINDOW";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }();
    return active;
}

// Qt's X11 platform takes a _NET_ACTIVE_WINDOW message naming one of its windows for that window
// having the keyboard, and it hears its own: the request it sends the window manager when a
// window it was asked to activate maps comes straight back to it. That window then counts as
// active before the window manager has given it the focus (if it ever does), and Qt's check
// after an earlier FocusOut of ours (is a FocusIn coming within 100 ms?) is left running, since
// only a FocusIn ends it: when it runs out, Qt reports that no window is active, and a window
// shown a moment after another of ours closed loses the keyboard it still holds. A request is
// not an answer: without these messages Qt's active window follows the server's FocusIn and
// FocusOut events alone.
class ActivationRequestFilter final : public QAbstractNativeEventFilter
{
public:
    explicit ActivationRequestFilter(xcb_atom_t active) : mActive(active) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        return reinterpret_cast<const xcb_client_message_event_t*>(event)->type == mActive;
    }

private:
    xcb_atom_t mActive;
};

// Asks the window manager to activate `window` as a pager would (source indication 2): a
// program in the background asking for itself (source 1) is what focus-stealing prevention
// refuses.
void RequestActiveWindow(xcb_connection_t* connection, uint32_t window)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen || !window)
        return;
    const xcb_atom_t active = ActiveWindowAtom(connection);
    if (active == XCB_ATOM_NONE)
        return;
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = active;
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// Makes the window key and orders it front. With `activate`, the engine comes forward first,
// whatever program is in front.
void MakeEngineWindowKey(const EngineWindowEntry& entry, bool activate)
{
    xcb_connection_t* connection = QtXcbConnection();
    if (QVWindow* window = entry.Window())
    {
        window->show();
        window->raise();
        if (activate && connection)
            RequestActiveWindow(connection, uint32_t(window->winId()));
        // Keyboard focus: Qt gives it once the window is exposed, or at once where it is.
        window->makeKeyWindow();
        return;
    }
    if (connection && entry.WindowId())
        RequestActiveWindow(connection, entry.WindowId());
}

// Whether the desktop's window `number` is one of ours: a top-level window of this process or
// the window joining the list.
bool IsEngineWindow(qint64 number, const EngineWindowEntry& joining)
{
    if (number == qint64(joining.WindowId()))
        return true;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->testAttribute(Qt::WA_WState_Created) && qint64(widget->internalWinId()) == number)
            return true;
    return false;
}

// As a window joins an empty list: remembers the window the user is in, to give the keyboard
// back to when the last engine window closes. Read before our window asks for the keyboard.
void NoteFrontBeforeEngine(const EngineWindowEntry& joining)
{
    EngineWindowLists& lists = WindowLists();
    if (!lists.windows.empty())
        return;
    lists.frontBefore = 0;
    const QVResult<Platform::DesktopWindow> front = Platform::XDesktop::Current().FrontWindow();
    if (!front || IsEngineWindow(front->windowNumber, joining))
        return;
    lists.frontBefore = front->windowNumber;
    QVLog("EngineWindowHandling", "EngineWindowHandling front window before the engine %@ (0x%@)",
          front->title.value_or(QString()), QString::number(front->windowNumber, 16));
}

// Gives the keyboard back to the window the user was in, or, when that has gone, to the program
// used before the engine.
void ResetEngineFront()
{
    EngineWindowLists& lists = WindowLists();
    const qint64 front = std::exchange(lists.frontBefore, 0);
    // A quitting engine gives nothing back (resetFrontApplicationWindow asks the same).
    if (front != 0 && !XRunningApplicationsList::Stopped())
    {
        const QVResult<void> made = Platform::XDesktop::Current().MakeWindowMain(front);
        if (made)
        {
            QVLog("EngineWindowHandling", "EngineWindowHandling front window given back 0x%@", QString::number(front, 16));
            return;
        }
        QVLog("EngineWindowHandling", "EngineWindowHandling front window 0x%@ not given back: %@",
              QString::number(front, 16), made.error());
    }
    if (lists.resetFront)
        lists.resetFront();
    else
        QVRRunningApplication::resetFrontApplicationWindow();
}

// AddWindow; with `noteFront` the window the user is in is remembered when this is the first
// engine window (ActivateAndMakeKey has done that before asking for the keyboard).
void AddEngineWindow(const EngineWindowEntry& window, bool noteFront)
{
    QVLog("EngineWindowHandling", "EngineWindowHandling:AddWindow add window %@ (%@)", window.Title(),
          window.Description());
    CleanEngineWindowLists();
    EngineWindowLists& lists = WindowLists();
    if (!window.IsNull())
    {
        if (noteFront)
            NoteFrontBeforeEngine(window);
        EraseEngineWindow(lists.windows, window);
        EraseEngineWindow(lists.removed, window);
        lists.windows.push_back(window);
    }
    LogEngineWindowLists();
}
} // namespace

namespace EngineWindowHandling
{
void AddWindow(const EngineWindowEntry& window)
{
    QVAssertMainThread();
    AddEngineWindow(window, true);
}

void ActivateAndMakeKey(const EngineWindowEntry& window)
{
    QVAssertMainThread();
    QVLog("EngineWindowHandling", "EngineWindowHandling:ActivateAndMakeKey add window %@ (%@)", window.Title(),
          window.Description());
    CleanEngineWindowLists();
    if (window.IsNull())
        return;
    NoteFrontBeforeEngine(window);
    MakeEngineWindowKey(window, true);
    AddEngineWindow(window, false);
    EraseEngineWindow(WindowLists().removed, window);
}

void JustRemove(const EngineWindowEntry& window)
{
    QVAssertMainThread();
    QVLog("EngineWindowHandling", "EngineWindowHandling:JustRemove remove window %@ (%@)", window.Title(),
          window.Description());
    CleanEngineWindowLists();
    EngineWindowLists& lists = WindowLists();
    if (!window.IsNull())
    {
        if (!ListHoldsEngineWindow(lists.removed, window))
            lists.removed.push_back(window);
        EraseEngineWindow(lists.windows, window);
    }
    // Nothing is given back now, and the next engine window is a first one again.
    if (lists.windows.empty())
        lists.frontBefore = 0;
    LogEngineWindowLists();
}

void RemoveAndResetFrontWindow(const EngineWindowEntry& window)
{
    QVAssertMainThread();
    QVLog("EngineWindowHandling", "EngineWindowHandling:RemoveAndResetFrontWindow remove window %@ (%@)",
          window.Title(), window.Description());
    CleanEngineWindowLists();
    EngineWindowLists& lists = WindowLists();
    if (!window.IsNull())
    {
        if (ListHoldsEngineWindow(lists.removed, window))
        {
            QVLog("EngineWindowHandling",
                  "EngineWindowHandling:RemoveAndResetFrontWindow already removed and reset window %@ (%@)",
                  window.Title(), window.Description());
            LogEngineWindowLists();
            return;
        }
        lists.removed.push_back(window);
        EraseEngineWindow(lists.windows, window);
    }
    for (;;)
    {
        if (lists.windows.empty())
        {
            QVLog("EngineWindowHandling",
                  "EngineWindowHandling:RemoveAndResetFrontWindow found no windows, resetting the front application");
            ResetEngineFront();
            break;
        }
        const EngineWindowEntry next = lists.windows.back();
        lists.windows.pop_back();
        if (!next.IsGone())
        {
            QVLog("EngineWindowHandling", "EngineWindowHandling:RemoveAndResetFrontWindow found a new front window %@ (%@)",
                  next.Title(), next.Description());
            // The engine is still the active program: key and front are enough.
            MakeEngineWindowKey(next, false);
            break;
        }
    }
    LogEngineWindowLists();
}

void Clear()
{
    QVAssertMainThread();
    QVLog("EngineWindowHandling", "EngineWindowHandling:Clear, clear active window list");
    EngineWindowLists& lists = WindowLists();
    lists.windows.clear();
    lists.removed.clear();
    lists.frontBefore = 0;
    LogEngineWindowLists();
}

bool HoldsKeyboardFocus(QVWindow* window)
{
    QVAssertMainThread();
    xcb_connection_t* connection = QtXcbConnection();
    if (!connection || !window || !window->windowHandle())
        return false;
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool holds = reply && reply->focus == xcb_window_t(window->winId());
    std::free(reply);
    return holds;
}

namespace
{
// Whether `focus` is `top` or a window inside it. GTK programs put the focus on a child of their
// top-level window once the window manager has handed it to them. The walk up ends at the root,
// at a window that has gone, or after a nesting deeper than any program's.
bool FocusInside(xcb_connection_t* connection, xcb_window_t focus, xcb_window_t top)
{
    for (int depth = 0; depth < 32; ++depth)
    {
        if (focus == top)
            return true;
        if (focus == XCB_WINDOW_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT)
            return false;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, focus), nullptr);
        if (!tree)
            return false;
        const xcb_window_t parent = tree->parent;
        const bool atRoot = parent == XCB_WINDOW_NONE || parent == tree->root;
        std::free(tree);
        if (atRoot)
            return false;
        focus = parent;
    }
    return false;
}
} // namespace

bool KeyboardWithAnotherProgram()
{
    QVAssertMainThread();
    xcb_connection_t* connection = QtXcbConnection();
    if (!connection)
        return true;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t activeAtom = ActiveWindowAtom(connection);
    if (!screen || activeAtom == XCB_ATOM_NONE)
        return true;
    const auto activeCookie = xcb_get_property(connection, 0, screen->root, activeAtom, XCB_ATOM_WINDOW, 0, 1);
    const auto focusCookie = xcb_get_input_focus(connection);
    xcb_get_property_reply_t* activeReply = xcb_get_property_reply(connection, activeCookie, nullptr);
    xcb_get_input_focus_reply_t* focusReply = xcb_get_input_focus_reply(connection, focusCookie, nullptr);
    xcb_window_t active = XCB_WINDOW_NONE;
    if (activeReply && activeReply->format == 32 && xcb_get_property_value_length(activeReply) >= 4)
        active = *static_cast<const xcb_window_t*>(xcb_get_property_value(activeReply));
    const xcb_window_t focus = focusReply ? focusReply->focus : xcb_window_t(XCB_WINDOW_NONE);
    std::free(activeReply);
    std::free(focusReply);
    if (active == XCB_WINDOW_NONE || !FocusInside(connection, focus, active))
        return false;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->testAttribute(Qt::WA_WState_Created) && xcb_window_t(widget->internalWinId()) == active)
            return false;
    return true;
}

void OrderFrontAndTakeFocus(QVWindow* window)
{
    QVAssertMainThread();
    if (window)
        MakeEngineWindowKey(EngineWindowEntry(window), true);
}

void Install()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    EngineWindowLists& lists = WindowLists();
    if (!application || lists.installed)
        return;
    lists.installed = true;
    if (xcb_connection_t* connection = QtXcbConnection())
        if (const xcb_atom_t active = ActiveWindowAtom(connection); active != XCB_ATOM_NONE)
            application->installNativeEventFilter(new ActivationRequestFilter(active));
    QObject::connect(application, &QGuiApplication::applicationStateChanged, application,
                     [application](Qt::ApplicationState state)
                     {
                         static Qt::ApplicationState latest = Qt::ApplicationActive;
                         latest = state;
                         if (state == Qt::ApplicationActive)
                             return;
                         // Focus moving between two of our windows passes through "no window
                         // of ours": only a state that lasts past the events already queued
                         // means another program came forward.
                         QMetaObject::invokeMethod(
                             application,
                             []
                             {
                                 if (latest != Qt::ApplicationActive)
                                     Clear();
                             },
                             Qt::QueuedConnection);
                     });
}

void SetResetFrontHook(std::function<void()> hook)
{
    WindowLists().resetFront = std::move(hook);
}

size_t WindowCount()
{
    CleanEngineWindowLists();
    return WindowLists().windows.size();
}

size_t RemovedCount()
{
    CleanEngineWindowLists();
    return WindowLists().removed.size();
}

EngineWindowEntry FrontWindow()
{
    CleanEngineWindowLists();
    const auto& windows = WindowLists().windows;
    return windows.empty() ? EngineWindowEntry() : windows.back();
}
} // namespace EngineWindowHandling
