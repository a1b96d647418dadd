// What a desktop without its own protocol for other applications' menus and buttons (X11)
// answers through the accessibility layer: an application's menu bar, and the button-like
// controls of one of its windows. Bounded as the button search is: at most 100 children of an
// element (500 of a menu) and a depth of 100 (10 for menus).
#pragma once

#include <optional>
#include <vector>

#include "Platform/Desktop.h"

namespace Platform
{

QVResult<std::vector<DesktopMenuItem>> AccessibleMenuBar(qint64 processIdentifier);
// The window of the process whose title is `title` (any window for nullopt).
QVResult<std::vector<DesktopControl>> AccessibleControls(qint64 processIdentifier, const std::optional<QString>& title);

} // namespace Platform
