#include "Macros/MacroPaletteItemActions.h"

#include "Macros/MMacro.h"
#include "Macros/MMacroSerializedObject.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"

namespace MacroPaletteItemActions
{
MMacro* GetMacro(const MacroPaletteItem& item)
{
    if (item.looseMacro)
        return item.looseMacro.get();
    return MMacroSerializedObject::FindMacroByUID(item.macroUID);
}

bool XFire(const MacroPaletteItem& item, const QString& triggerType, uint32_t carbonModifiers)
{
    MMacro* macro = GetMacro(item);
    if (!macro)
        return false;
    macro->DoActionList(kDisplayInList, triggerType, item.triggerName,
                        SystemDefinedKeys::GetModifierText(carbonModifiers));
    return true;
}

bool XEdit(const MacroPaletteItem& item)
{
    MMacro* macro = GetMacro(item);
    if (!macro)
        return false;
    macro->Edit();
    return true;
}

bool CanEdit(const MacroPaletteItem&)
{
    // Every entry a palette makes today names a macro.
    return true;
}
} // namespace MacroPaletteItemActions
