// One macro offered in a menu or list (the status menu, the clipboard-filter list): what the
// menu shows of it, and the serial number of the trigger that the chosen item fires.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "MFramework/XIcon.h"
#include "XCAF/XSerialSet.h"

class TBaseTrigger;
class TTriggerOwner;

class TMenuBarListEntry
{
public:
    // From the trigger's macro. The key equivalent is the lower-case character of the macro's
    // first hot key when that key types one with Command held.
    explicit TMenuBarListEntry(const TBaseTrigger& trigger);

    // The lower-case character of the macro's first hot key when that key types one with
    // Command held, and its modifiers (Cocoa form); empty and 0 otherwise.
    static void KeyEquivalentOfMacro(const TTriggerOwner& macro, QString& key, uint64_t& modifiers);

    // One new entry per serial number (ascending) whose trigger still exists; `list` must be
    // empty. Not sorted.
    static void GetTMenuBarList(const XSerialSet<uint32_t>& serials,
                                std::vector<std::unique_ptr<TMenuBarListEntry>>& list);

    // By name, ties by serial number: never equal for two entries. Negative, 0 or positive.
    static int CompareAlphabetically(const TMenuBarListEntry& a, const TMenuBarListEntry& b);
    // By group name, then as CompareAlphabetically.
    static int CompareByGroup(const TMenuBarListEntry& a, const TMenuBarListEntry& b);

    const QString& GetName() const { return mName; }
    const XIcon& GetIcon() const { return mIcon; }
    const QString& GetGroupName() const { return mGroupName; }
    const XIcon& GetGroupIcon() const { return mGroupIcon; }
    const QString& GetMacroUID() const { return mMacroUID; }
    uint32_t GetSerialNumber() const { return mSerialNumber; }
    const QString& GetKeyEquivalent() const { return mKeyEquivalent; }
    uint64_t GetKeyEquivalentModifiers() const { return mKeyEquivalentModifiers; }

private:
    QString mName;
    XIcon mIcon;
    QString mGroupName;
    XIcon mGroupIcon;
    QString mMacroUID;
    uint32_t mSerialNumber = 0;
    QString mKeyEquivalent;
    uint64_t mKeyEquivalentModifiers = 0;
};
