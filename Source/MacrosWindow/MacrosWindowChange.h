// The record of one committed change to the macro model: what kind of change, who made it,
// which objects it touched and what the committing window selects afterwards. It lives on the
// committer's stack for the one NoteChange call; receivers read it and keep nothing of it.
#pragma once

#include <cstdint>
#include <unordered_set>

class MMacroSerializedObject;

enum MacrosWindowChangeType : int32_t
{
    kMacrosWindowChangeGroupsDeleted = 0,
    kMacrosWindowChangeGroupsAdded = 1,
    kMacrosWindowChangeGroupsChanged = 2,
    kMacrosWindowChangeSmartGroupsDeleted = 3,
    kMacrosWindowChangeSmartGroupsAdded = 4,
    kMacrosWindowChangeSmartGroupsChanged = 5,
    kMacrosWindowChangeSmartGroupSearchChanged = 6,
    kMacrosWindowChangeMacrosDeleted = 7,
    kMacrosWindowChangeMacrosAdded = 8,
    kMacrosWindowChangeMacrosMoved = 9,
    kMacrosWindowChangeMacrosChanged = 10,
    kMacrosWindowChangeThemeChanged = 11,
    kMacrosWindowChangeFavoriteActionsChanged = 12,
};

enum MacrosWindowChangeSelect : int32_t
{
    kMacrosWindowChangeSelectNone = 0,
    kMacrosWindowChangeSelect = 1,
    // As Select, and with exactly one object the source window starts editing its name.
    kMacrosWindowChangeSelectAndEdit = 2,
};

class MacrosWindowChange
{
public:
    using ObjectSet = std::unordered_set<const MMacroSerializedObject*>;
    // The committer's identity (a window controller or detail editor): compared, never
    // dereferenced, so a receiver cannot reach into the committer through the record.
    using Source = const void*;

    explicit MacrosWindowChange(MacrosWindowChangeType type) : mType(type) {}
    MacrosWindowChange(MacrosWindowChangeType type, const MMacroSerializedObject* object)
        : mType(type), mObjects{object}
    {
    }
    MacrosWindowChange(MacrosWindowChangeType type, const ObjectSet& objects) : mType(type), mObjects(objects) {}
    MacrosWindowChange(MacrosWindowChangeType type, Source source) : mType(type), mSource(source) {}
    MacrosWindowChange(MacrosWindowChangeType type, Source source, const MMacroSerializedObject* object)
        : mType(type), mSource(source), mObjects{object}
    {
    }
    MacrosWindowChange(MacrosWindowChangeType type, Source source, const ObjectSet& objects)
        : mType(type), mSource(source), mObjects(objects)
    {
    }
    // Additions and deletions: the receivers rebuild whole lists, so only what the source
    // selects afterwards is named; the content set stays empty.
    MacrosWindowChange(MacrosWindowChangeType type, Source source, MacrosWindowChangeSelect select,
                       const ObjectSet& selectObjects)
        : mType(type), mSource(source), mSelect(select), mSelectObjects(selectObjects)
    {
    }

    MacrosWindowChangeType Type() const { return mType; }
    Source GetSource() const { return mSource; }
    const ObjectSet& Objects() const { return mObjects; }
    MacrosWindowChangeSelect Select() const { return mSelect; }
    const ObjectSet& SelectObjects() const { return mSelectObjects; }

    // Whether a receiver refreshes displayed objects one by one from Objects().
    bool IsContentChange() const
    {
        switch (mType)
        {
        case kMacrosWindowChangeGroupsChanged:
        case kMacrosWindowChangeSmartGroupsChanged:
        case kMacrosWindowChangeSmartGroupSearchChanged:
        case kMacrosWindowChangeMacrosChanged:
        case kMacrosWindowChangeThemeChanged:
            return true;
        default:
            return false;
        }
    }
    // Whether receivers rebuild their lists of groups or of macros.
    bool RebuildsLists() const
    {
        switch (mType)
        {
        case kMacrosWindowChangeGroupsDeleted:
        case kMacrosWindowChangeGroupsAdded:
        case kMacrosWindowChangeGroupsChanged:
        case kMacrosWindowChangeSmartGroupsDeleted:
        case kMacrosWindowChangeSmartGroupsAdded:
        case kMacrosWindowChangeSmartGroupsChanged:
        case kMacrosWindowChangeSmartGroupSearchChanged:
        case kMacrosWindowChangeMacrosDeleted:
        case kMacrosWindowChangeMacrosAdded:
        case kMacrosWindowChangeMacrosMoved:
            return true;
        default:
            return false;
        }
    }
    bool IsDeletion() const
    {
        return mType == kMacrosWindowChangeGroupsDeleted || mType == kMacrosWindowChangeMacrosDeleted;
    }

private:
    MacrosWindowChangeType mType;
    Source mSource = nullptr;
    ObjectSet mObjects;
    MacrosWindowChangeSelect mSelect = kMacrosWindowChangeSelectNone;
    ObjectSet mSelectObjects;
};
