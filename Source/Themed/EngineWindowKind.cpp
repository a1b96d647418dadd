#include "Themed/EngineWindowKind.h"

#include <QWidget>

#include "Platform/Desktop.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr const char* kJoinsAllSpaces = "qvJoinsAllSpaces";
} // namespace

namespace EngineWindowKind
{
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
    window->setWindowFlags(flags);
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
        const qint64 id = qint64(window->winId());
        if (auto joined = Platform::XDesktop::Current().SetWindowOnAllDesktops(id, true); !joined)
            QVLog("EngineWindows", "%@", joined.error());
    }
    window->show();
    window->raise();
}
} // namespace EngineWindowKind
