// The base of macros, macro groups and smart groups: the UID (mapped process-wide to the live
// object that holds it), the creation time, the enabled flag, the custom icon, and the keys that
// all three write in the macro file. Main thread only.
#pragma once

#include <utility>

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "MFramework/XIcon.h"

class MMacro;
class MMacroGroup;
class MMacroSmartGroup;
class StringSearchee;

// Why a copy of a macro, group or smart group is made: one that goes into the model is made
// inside a macro insertion and records its source's UID -> its own; one only for showing keeps
// the source's creation times and records nothing.
enum class CloneFor : int32_t
{
    kInsertion = 0,
    kDisplayOnlyReference = 1,
};

class MMacroSerializedObject
{
public:
    MMacroSerializedObject();
    MMacroSerializedObject(const MMacroSerializedObject&) = delete;
    MMacroSerializedObject& operator=(const MMacroSerializedObject&) = delete;
    virtual ~MMacroSerializedObject();

    virtual QString GetName() const = 0;
    virtual void SetName(const QString& name) = 0;
    virtual QString GetUnambiguousName() const = 0;
    virtual double GetModificationTime() const = 0;

    virtual bool HasCustomIcon() const;
    virtual QVariant GetCustomIconData() const;
    virtual void SetCustomIconData(const QVariant& data);
    virtual XIcon GetCustomIcon() const;
    // An icon without image clears the custom icon; any other is stored undimmed in its simple
    // saved form.
    virtual void SetCustomIcon(const XIcon& icon);
    virtual XIcon GetXIcon() const = 0;
    virtual XIcon GetXIconWithDisabledBadge() const;

    virtual QString GetUID() const;
    virtual void RecreateUID();
    // `uid` must be non-empty and held by no other live object (callers check with
    // FindObjectByUID first).
    virtual void SetUID(const QString& uid);
    // Takes the object out of the UID lookups while it still lives (a model being replaced
    // whose objects are freed later): a new object may take its UID.
    void LeaveUIDRegistry();

    virtual void Edit() = 0;

    // Sets the creation time when it is below 1; returns whether it changed.
    virtual bool SetTimesIfNotSet(double time);
    virtual bool SetTimesIfNotSet();

    virtual MMacro* GetAsMacro();
    virtual const MMacro* GetAsMacro() const;
    virtual MMacroGroup* GetAsMacroGroup();
    virtual const MMacroGroup* GetAsMacroGroup() const;
    virtual MMacroSmartGroup* GetAsMacroSmartGroup();
    virtual const MMacroSmartGroup* GetAsMacroSmartGroup() const;

    virtual bool IsActive() const;
    virtual void SetIsActive(bool active);

    virtual bool NameMatches(const QString& text) const;
    virtual bool UIDMatches(const QString& text) const;
    virtual bool NameOrUIDMatches(const QString& text) const;

    virtual void AddMatchStrings(StringSearchee& searchee) const = 0;

    // The common keys: "CreationDate", "IsActive" (only when false), "CustomIconData" (only
    // when set) and "UID".
    virtual QVariantMap CopyToPropertyList() const;
    // Throws XException when `entry` is not a dictionary. A missing, empty or duplicate UID
    // keeps the object's fresh UID and logs why.
    virtual void LoadFromPropertyList(const QVariant& entry);

    // A localised word for the kind ("SOKMacro", "SOKMacroGroup", "SOKSmartGroup").
    virtual QString SerializedObjectKindName() const = 0;

    // Macros keep their search records between searches; anything that may change what
    // other macros' records hold (a name or UID that actions elsewhere show, a macro going)
    // calls this, and every record that showed another object is filled afresh on its next
    // search. The object that changed forgets its own records too.
    static void SearchRecordsChanged() { ++sSearchRecordsGeneration; }
    // A change that shows in this object's own macros' records (an action, a trigger, a date,
    // a name, a group setting): only those are filled afresh, so a search after one edit stays
    // as fast as one while typing.
    virtual void ForgetSearchRecords() {}
    static uint64_t SearchRecordsGeneration() { return sSearchRecordsGeneration; }

    // Sort orders (the context is ignored): -1 puts `lhs` first.
    static int CompareAlphabetically(const MMacroSerializedObject* lhs, const MMacroSerializedObject* rhs,
                                     void* context = nullptr);
    static int CompareByUID(const MMacroSerializedObject* lhs, const MMacroSerializedObject* rhs,
                            void* context = nullptr);
    // The later creation first; ties alphabetically.
    static int CompareByCreation(const MMacroSerializedObject* lhs, const MMacroSerializedObject* rhs,
                                 void* context = nullptr);

    uint32_t SerialNumber() const { return mSerialNumber; }
    double CreationTime() const { return mCreationTime; }

    // Null for an empty UID.
    static MMacroSerializedObject* FindObjectByUID(const QString& uid);
    static MMacro* FindMacroByUID(const QString& uid);
    static MMacroGroup* FindMacroGroupByUID(const QString& uid);
    static MMacroSmartGroup* FindMacroSmartGroupByUID(const QString& uid);
    static QString GetUnknownUnambiguousName();

protected:
    // For an object built to load `entry`: its UID is the entry's when that is usable (a
    // non-empty text no live object holds), else a fresh one, so that loading makes and records
    // no throwaway UIDs (a reload of a large file would otherwise add thousands each time).
    explicit MMacroSerializedObject(const QVariant& entry);
    // The step every clone shares: the active flag and the custom icon; for display the
    // creation time, for insertion the current time and the mapping source UID -> target UID.
    void CloneToSerializeObject(CloneFor what, MMacroSerializedObject& target) const;
    // True once after that constructor: the reset before the first load keeps the UID.
    bool TakeUIDChosenForLoad() { return std::exchange(mUIDChosenForLoad, false); }

private:
    static inline uint64_t sSearchRecordsGeneration = 1;

    uint32_t mSerialNumber;
    QString mUID;
    double mCreationTime = 0;
    bool mIsActive = true;
    QVariant mCustomIconData;
    mutable XIcon mCustomIcon;
    bool mUIDChosenForLoad = false;
};
