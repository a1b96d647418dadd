// The ordered, owning list of actions that a macro and every container action hold. Stored as
// a property-list array of action dictionaries; one element that cannot be understood costs
// only that element.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "Actions/Framework/HBaseAction.h"

class StringSearchee;

// The array key and the disclosed key under which a container stores one of its lists.
struct HActionListKeys
{
    QString arrayKey;
    QString disclosedKey;

    static const HActionListKeys& Actions();      // group, for each, while, until, repeat, switch case
    static const HActionListKeys& TryActions();   // try/catch
    static const HActionListKeys& CatchActions();
    static const HActionListKeys& ThenActions();  // if-then-else
    static const HActionListKeys& ElseActions();
};

class HActionList
{
public:
    // A vector: every execution clones its list and drops the clone when it ends, so one block
    // for the list (rather than one per action) halves that work, and reaching an action by
    // index takes no walk.
    using Storage = std::vector<std::unique_ptr<HBaseAction>>;
    using iterator = Storage::iterator;
    using const_iterator = Storage::const_iterator;

    HActionList() = default;
    // Throws XException when `actions` is not an array (nothing is kept then).
    explicit HActionList(const QVariant& actions);
    HActionList(const HActionList&) = delete;
    HActionList& operator=(const HActionList&) = delete;
    ~HActionList();

    // Appends the actions of an array; throws XException when `actions` is not an array.
    // Elements that cannot be understood are logged and skipped.
    void LoadActionsFromPropertyList(const QVariant& actions);
    QVariantList CopyActionsToPropertyList() const;
    // Writes the array under the array key, and false under the disclosed key only when the
    // list is collapsed.
    void SaveToDictionary(QVariantMap& dictionary, bool disclosed, const HActionListKeys& keys) const;
    // Loads the array when present (a non-array throws); `disclosed` is the boolean under the
    // disclosed key, true when missing or mistyped.
    void LoadActionsFromDictionary(const QVariantMap& dictionary, bool& disclosed, const HActionListKeys& keys);

    // A deep copy; identities are kept.
    std::unique_ptr<HActionList> Clone() const;

    qsizetype Count() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }

    void AppendAction(std::unique_ptr<HBaseAction> action);
    // Inserts before the action at `index`; `index` = Count() appends.
    void InsertActionAt(qsizetype index, std::unique_ptr<HBaseAction> action);
    // Replaces (and deletes) the action at `index` < Count().
    void SetActionAtIndex(qsizetype index, std::unique_ptr<HBaseAction> action);
    // Null for `index` = Count().
    HBaseAction* GetAction(qsizetype index) const;
    iterator IteratorForIndex(qsizetype index);
    const_iterator IteratorForIndex(qsizetype index) const;
    // Deletes this list's actions and moves all of `other`'s here, leaving `other` empty.
    void ReplaceWithActionsTakenFrom(HActionList& other);
    void Clear();

    iterator begin() { return mActionList.begin(); }
    iterator end() { return mActionList.end(); }
    const_iterator begin() const { return mActionList.begin(); }
    const_iterator end() const { return mActionList.end(); }

    // A pre-order walk of every action and the actions nested in it.
    void DoForEveryActionAndSubAction(const HBaseAction::Block& block) const;
    XIcon GetXIconSeenMacros(HMacroSeenSet& seen) const;
    void AddMatchStrings(StringSearchee& searchee, bool includeExtraNewSearchStrings) const;
    // Whether the first action asks the status menu not to turn its icon.
    bool DontRotateStatusMenu() const;

    // ---- Editing in the editor.
    // Destroys every action.
    void Empty();
    bool AnyEnabled() const;
    // Whether `action` is an element or lies inside one.
    bool ContainsNestedAction(const HBaseAction* action) const;
    // Appends the actions of an array of action dictionaries; elements that do not make an
    // action are skipped silently, and anything but an array appends nothing.
    void AppendActionsFromPList(const QVariant& actions);
    // Moves the element at `from` so that it ends at `to`.
    void RelocateActionToIndex(qsizetype from, qsizetype to);
    void RemoveActionAtIndex(qsizetype index);
    std::unique_ptr<HBaseAction> ExtractAndRemoveAction(qsizetype index);
    // The largest signed 64-bit number when `action` is not an element.
    int64_t IndexOfAction(const HBaseAction* action) const;
    // The list's own actions in order, not the nested ones.
    void DoForEveryAction(const HBaseAction::Block& block) const;

    // Asking the engine to run actions: as a trial, or hidden.
    void TryActions() const;
    static void TryAction(const HBaseAction& action);
    static void DoActionQuietly(const HBaseAction& action);
    void PrivateExecute(bool trying) const;

private:
    Storage mActionList;
    qsizetype mCount = 0;
};
