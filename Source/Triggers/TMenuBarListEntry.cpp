#include "Triggers/TMenuBarListEntry.h"

#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/THotKeyTrigger.h"
#include "Triggers/TTriggerOwner.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

TMenuBarListEntry::TMenuBarListEntry(const TBaseTrigger& trigger) : mSerialNumber(trigger.GetSerialNumber())
{
    TTriggerOwner* macro = trigger.GetMacro();
    if (!macro)
        return;
    mName = macro->GetName();
    mIcon = macro->GetXIconSeenMacros(nullptr);
    macro->GetOwningGroupNameAndXIcon(mGroupName, mGroupIcon);
    mMacroUID = macro->GetUID();
    KeyEquivalentOfMacro(*macro, mKeyEquivalent, mKeyEquivalentModifiers);
}

void TMenuBarListEntry::KeyEquivalentOfMacro(const TTriggerOwner& macro, QString& key, uint64_t& modifiers)
{
    key.clear();
    modifiers = 0;
    const THotKeyTrigger* hotKey = macro.GetHotKeyTriggerFromMacro();
    if (!hotKey || hotKey->GetKeyCode() == kNoKeyCode)
        return;
    const char16_t c = SystemDefinedKeys::GetCommandUniCharFromKeyCode(hotKey->GetKeyCode(), 0);
    if (!c)
        return;
    key = QString(QChar(c)).toLower();
    modifiers = Modifiers::CarbonToCocoa(hotKey->GetModifiers(), ModifiersWithoutAlpha, ModifiersWithoutExtras);
}

void TMenuBarListEntry::GetTMenuBarList(const XSerialSet<uint32_t>& serials,
                                        std::vector<std::unique_ptr<TMenuBarListEntry>>& list)
{
    QVAssertText(list.empty(), "list.empty()");
    for (const uint32_t serialNumber : serials)
        if (const TBaseTrigger* trigger = TBaseTriggerTypeManager::GetTriggerBySerialNumber(serialNumber))
            list.push_back(std::make_unique<TMenuBarListEntry>(*trigger));
}

int TMenuBarListEntry::CompareAlphabetically(const TMenuBarListEntry& a, const TMenuBarListEntry& b)
{
    if (&a == &b)
        return 0;
    if (const int byName = QVLocalizedStandardCompare(a.mName, b.mName))
        return byName;
    return a.mSerialNumber < b.mSerialNumber ? -1 : 1;
}

int TMenuBarListEntry::CompareByGroup(const TMenuBarListEntry& a, const TMenuBarListEntry& b)
{
    if (&a == &b)
        return 0;
    if (const int byGroup = QVLocalizedStandardCompare(a.mGroupName, b.mGroupName))
        return byGroup;
    return CompareAlphabetically(a, b);
}
