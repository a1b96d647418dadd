#include "Views/MacroObjectByNameEntry.h"

#include "MFramework/XIcon.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroSerializedObject.h"
#include "Triggers/TBaseTrigger.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"

MacroObjectByNameEntry::MacroObjectByNameEntry(const MMacroSerializedObject& object)
    : mUID(object.GetUID()), mName(qvr::stringWithoutSortingCharacters(object.GetName()))
{
}

MMacroSerializedObject* MacroObjectByNameEntry::macroObject() const
{
    return MMacroSerializedObject::FindObjectByUID(mUID);
}

bool MacroObjectByNameEntry::matches(const StringSearcher& searcher) const
{
    const MMacroSerializedObject* object = macroObject();
    if (!object)
        return false;
    StringSearchee searchee;
    object->AddMatchStrings(searchee);
    return searcher.Matches(searchee);
}

std::optional<QString> MacroObjectByNameEntry::triggerText() const
{
    const auto* macro = dynamic_cast<const MMacro*>(macroObject());
    if (!macro)
        return QString();
    const TBaseTrigger* trigger = macro->GetDisplayTriggerFromMacro(true);
    return trigger ? trigger->GetShortDescription() : QString();
}

std::optional<QVImage> MacroObjectByNameEntry::image() const
{
    const MMacroSerializedObject* object = macroObject();
    if (!object)
        return std::nullopt;
    XIcon icon = object->GetXIconWithDisabledBadge();
    if (!object->IsActive())
        icon = icon.DimmedIcon();
    return icon.GetImageForDisplay();
}
