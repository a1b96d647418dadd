#include "HIFramework/EngineWindowKind.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include "Platform/Desktop.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr const char* kJoinsAllSpaces = "qvJoinsAllSpaces";

void AskForAllDesktops(QWidget* window)
{
    const qint64 id = qint64(window->winId());
    if (auto joined = Platform::XDesktop::Current().SetWindowOnAllDesktops(id, true); !joined)
        QVLog("EngineWindows", "%@", joined.error());
    else
        QVLog("EngineWindows", "Window 0x%llx joins all desktops", (unsigned long long)id);
}

// Asks once more when the window is first exposed: by then the window manager has taken it in
// and takes the request, whatever Qt wrote over the state while mapping it.
class AllDesktopsOnExpose : public QObject
{
public:
    explicit AllDesktopsOnExpose(QWidget* window) : QObject(window->windowHandle()), mWindow(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && mWindow && mWindow->windowHandle() == watched &&
            mWindow->windowHandle()->isExposed())
        {
            AskForAllDesktops(mWindow);
            deleteLater();
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    QPointer<QWidget> mWindow;
};
} // namespace

namespace EngineWindowKind
{
void SetWindowFlagsKeepingPlace(QWidget* window, Qt::WindowFlags flags)
{
    if (!window || window->windowFlags() == flags)
        return;
    const QRect place = window->geometry();
    window->setWindowFlags(flags);
    if (window->isWindow())
        window->setGeometry(place);
}

void SetFloatingPanel(QWidget* window, int level, bool takesKeyboard, bool framed)
{
    if (!window)
        return;
    // Every level above normal is the window manager's "above" layer.
    Qt::WindowFlags flags = Qt::Tool;
    if (!framed)
        flags |= Qt::FramelessWindowHint;
    if (level > 0)
        flags |= Qt::WindowStaysOnTopHint;
    if (!takesKeyboard)
        flags |= Qt::WindowDoesNotAcceptFocus;
    SetWindowFlagsKeepingPlace(window, flags);
    window->setAttribute(Qt::WA_ShowWithoutActivating, !takesKeyboard);
    window->setWindowModality(Qt::NonModal);
}

void SetJoinsAllSpaces(QWidget* window, bool joins)
{
    if (!window)
        return;
    window->setProperty(kJoinsAllSpaces, joins);
}

bool JoinsAllSpaces(const QWidget* window)
{
    return window && window->property(kJoinsAllSpaces).toBool();
}

void OrderFront(QWidget* window)
{
    if (!window)
        return;
    if (JoinsAllSpaces(window))
    {
        // The state goes on the native window before it maps: the window manager reads it then,
        // and a request for a window it has not managed yet would be lost.
        AskForAllDesktops(window);
        if (!window->isVisible() && window->windowHandle())
            window->windowHandle()->installEventFilter(new AllDesktopsOnExpose(window));
    }
    window->show();
    window->raise();
}
} // namespace EngineWindowKind

bool EngineWindowKind::CompositingManagerRuns()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    int screenNumber = 0;
    // The screen Qt connected to, as the display name gives it ("host:0.1" is screen 1).
    if (const char* display = std::getenv("DISPLAY"))
        if (const char* colon = std::strrchr(display, ':'))
            if (const char* dot = std::strchr(colon, '.'))
                screenNumber = std::clamp(std::atoi(dot + 1), 0, 255);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    auto* atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()),
                                       nullptr);
    const xcb_atom_t selection = atom ? atom->atom : XCB_ATOM_NONE;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    auto* owner = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}

bool EngineWindowKind::TranslucencyShows()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return CompositingManagerRuns();
}
