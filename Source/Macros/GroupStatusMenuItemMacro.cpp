#include "Macros/GroupStatusMenuItemMacro.h"

#include "Macros/MMacro.h"
#include "Macros/MMacroSerializedObject.h"
#include "Macros/MMacroText.h"
#include "Macros/MacroMarks.h"
#include "Triggers/TGroupStatusMenuTrigger.h"
#include "Triggers/TMenuBarListEntry.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "XCAF/XErrorHandler.h"

namespace GroupStatusMenuItemMacro
{
GroupStatusMenuItem Make(const MMacro* macro, const TGroupStatusMenuTrigger* trigger)
{
    GroupStatusMenuItem item;
    QVAssertMessage(macro, "macro");
    if (!macro)
        return item;
    item.macroUID = macro->GetUID();
    item.runOnOpen = trigger && trigger->GetAutoRun();
    item.name = macro->GetName();
    item.displayText = trigger && !trigger->GetDisplay().isEmpty() ? trigger->GetDisplay()
                                                                   : MMacroText::WithoutSortingCharacters(item.name);
    item.icon = macro->GetXIcon();
    TMenuBarListEntry::KeyEquivalentOfMacro(*macro, item.keyEquivalent, item.modifierMask);
    return item;
}

bool IsMarked(const GroupStatusMenuItem& item)
{
    return MacroMarks::GetMarked(item.macroUID);
}

bool XFire(const GroupStatusMenuItem& item, const QString& base, const QString& trippedName, uint64_t cocoaModifiers)
{
    MMacro* macro = MMacroSerializedObject::FindMacroByUID(item.macroUID);
    if (!macro)
        return false;
    // No modifiers give an empty value, never a missing one.
    QString glyphs = SystemDefinedKeys::GetModifierText(
        Modifiers::CocoaToCarbon(cocoaModifiers, ModifiersWithoutAlpha, ModifiersWithoutExtras));
    if (glyphs.isNull())
        glyphs = QLatin1String("");
    macro->DoActionList(kDisplayInList, base, trippedName, glyphs);
    return true;
}

bool XEdit(const GroupStatusMenuItem& item)
{
    MMacro* macro = MMacroSerializedObject::FindMacroByUID(item.macroUID);
    if (!macro)
        return false;
    macro->Edit(0);
    return true;
}
} // namespace GroupStatusMenuItemMacro
