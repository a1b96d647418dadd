// What a palette entry does when chosen: its macro runs with the trigger type given (the palettes
// pass "Palette"), the entry's trigger name and the held modifiers as the trigger value, or
// opens in the editor. The macro is looked up by UID at that moment (a loose macro is the one the
// entry holds), so an entry whose macro was deleted does nothing. Main thread only.
#pragma once

#include <cstdint>

#include <QString>

#include "MFramework/MacroPaletteItem.h"

class MMacro;

namespace MacroPaletteItemActions
{
// The entry's macro now, or null when it is gone.
MMacro* GetMacro(const MacroPaletteItem& item);
// Whether the macro ran.
bool XFire(const MacroPaletteItem& item, const QString& triggerType, uint32_t carbonModifiers);
// Whether the macro was sent to the editor.
bool XEdit(const MacroPaletteItem& item);
bool CanEdit(const MacroPaletteItem& item);
} // namespace MacroPaletteItemActions

#include <functional>

#include <QStringList>

namespace MacroPaletteItemActions
{
// Whether the entry takes dropped files: its macro has a registered dragged-file trigger.
bool AcceptDraggedFiles(const MacroPaletteItem& item);
// Hands the paths to the macro's dragged-file trigger, one run per path in order; whether the
// entry took them.
bool AcceptDraggedPaths(const MacroPaletteItem& item, const QStringList& paths);
// Fires the macro's dragged-file trigger for each path while the executor may start more
// macros; the rest wait for a later round 100 ms on, the macro looked up again each round.
void HandleDraggedPaths(const QString& macroUID, const QStringList& paths);
// Tests stand in for the executor's answer; none restores it.
void SetMayStartMoreMacrosForTesting(std::function<bool()> mayStart);
} // namespace MacroPaletteItemActions
