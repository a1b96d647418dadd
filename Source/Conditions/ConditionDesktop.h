// What the window, menu, button and input conditions read of the desktop. Each read answers a
// value or a failure; a failure means the desktop cannot be read at all (no desktop, no
// permission), which is not the same as "no such window": the condition is then false and
// logs why, so that a DoesNotExist kind is never true by accident.
#pragma once

#include <optional>
#include <vector>

#include "Platform/Desktop.h"

class XApplicationIdentifier;

namespace ConditionDesktop
{

// The front application's process; nullopt when no foreground application runs.
QVResult<std::optional<qint64>> FrontProcess();
// The process a window condition reads: the front application's, or the chosen application's
// running instance (background-only ones count as not running). Nullopt when that
// application is not running: its window is absent, whatever the front application shows.
QVResult<std::optional<qint64>> TargetProcess(bool frontApplication,
                                              const XApplicationIdentifier& application);
// The process's focused, else main window; nullopt when it has neither.
QVResult<std::optional<Platform::DesktopWindow>> FocusedOrMainWindow(qint64 processIdentifier);
// The process's windows without a subrole or with a standard, dialog, system-dialog or sheet
// subrole, in the application's order.
QVResult<std::vector<Platform::DesktopWindow>> GoodWindows(qint64 processIdentifier);
// Logs (category "always") that `condition` cannot read the desktop and is false.
void LogUnreadable(const char* condition, const QString& message);

} // namespace ConditionDesktop
