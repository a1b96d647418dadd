// What the desktop reports of one process's windows, the way the window monitor asks for it:
// "AXFocusedWindowChanged" for the process as a whole; "AXTitleChanged", "AXUIElementDestroyed",
// "AXWindowMoved" and "AXWindowResized" for one window of it. Windows are named by their numbers
// (DesktopWindow::windowNumber). Main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "Platform/QVResult.h"

namespace Platform
{

class XWindowObserver
{
public:
    // The window concerned: for a focus change the newly focused window, 0 for none.
    using Handler = std::function<void(qint64 windowNumber, const QString& notification)>;

    virtual ~XWindowObserver() = default;
    // False when the desktop cannot report it now (the process is gone, or its windows cannot
    // be watched yet).
    virtual bool AddApplicationNotification(const QString& notification) = 0;
    virtual void RemoveApplicationNotification(const QString& notification) = 0;
    virtual bool AddWindowNotification(qint64 windowNumber, const QString& notification) = 0;
    virtual void RemoveWindowNotification(qint64 windowNumber, const QString& notification) = 0;
    // The process's focused window, else its main one; 0 when it has none.
    virtual qint64 FocusedWindow() = 0;
    // Whether the window exists and is a normal or dialog window.
    virtual bool IsStandardWindow(qint64 windowNumber) = 0;
    // nullopt when the window has no title or is gone.
    virtual std::optional<QString> WindowTitle(qint64 windowNumber) = 0;

    // An observer of the windows of `processIdentifier` on the current desktop, reporting through
    // `handler` until destroyed; a failure where the desktop cannot watch windows.
    static QVResult<std::unique_ptr<XWindowObserver>> Create(qint64 processIdentifier, Handler handler);
};

} // namespace Platform
