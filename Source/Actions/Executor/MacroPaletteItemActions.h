// What a palette entry is and does, asked of the object it names at the moment of asking: a
// macro by UID (a loose macro is the one the entry holds), a macro-palette trigger by serial
// number, a group by UID, a running application by identity. An entry whose object is gone is
// named "None", shows no trigger, no icon and no mark, and does nothing when chosen. Main thread
// only.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>
#include <QStringList>

#include "MFramework/MacroPaletteItem.h"
#include "MFramework/XIcon.h"

class MMacro;
class MMacroSerializedObject;

namespace MacroPaletteItemActions
{
// The entry's macro now (kinds macro and trigger), or null when it is gone.
MMacro* GetMacro(const MacroPaletteItem& item);
// The macro, trigger's macro or group now; null for applications and gone objects.
MMacroSerializedObject* GetMMacroSerializedObject(const MacroPaletteItem& item);

// An application's name without ".app" then ".xpc"; the object's name; "None" when it is gone.
QString GetSortName(const MacroPaletteItem& item);
// The sort name, a sorting prefix such as "01)" removed for every kind but groups.
QString GetDisplayName(const MacroPaletteItem& item);
// The short description of the macro's display trigger (palette triggers only when
// `includesPalette`); empty for groups, applications, gone objects.
QString GetTrigger(const MacroPaletteItem& item, bool includesPalette);
XIcon GetXIcon(const MacroPaletteItem& item);
// An application while it is the front one; a macro while it carries a mark.
bool IsMarked(const MacroPaletteItem& item);
bool CanEdit(const MacroPaletteItem& item);
// The order of every sorted palette list: sort names, localised standard comparison.
bool Less(const MacroPaletteItem& a, const MacroPaletteItem& b);

// Whether something was done: the macro ran, the trigger fired, the group opened in the editor,
// the application was acted on as the modifiers (a Carbon mask) choose.
bool XFire(const MacroPaletteItem& item, const QString& triggerType, uint32_t carbonModifiers);
// Applies a click's result to an application entry's running copy (its identity when that copy
// has quit); whether something was done.
bool ApplyToApplication(const MacroPaletteItem& item, ApplyModifiersToApplicationResult result);
// Whether the object was sent to the editor.
bool XEdit(const MacroPaletteItem& item);

// Applications take dropped files; a macro or trigger entry when its macro has a registered
// dragged-file trigger; groups never.
bool AcceptDraggedFiles(const MacroPaletteItem& item);
// An application opens the paths (as arguments, never through a shell); a macro's dragged-file
// trigger runs once per path in order. Whether the entry took them.
bool AcceptDraggedPaths(const MacroPaletteItem& item, const QStringList& paths);
// Fires the macro's dragged-file trigger for each path while the executor may start more
// macros; the rest wait for a later round 100 ms on, the macro looked up again each round.
void HandleDraggedPaths(const QString& macroUID, const QStringList& paths);
// Tests stand in for the executor's answer; none restores it.
void SetMayStartMoreMacrosForTesting(std::function<bool()> mayStart);
} // namespace MacroPaletteItemActions
