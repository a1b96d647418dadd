// The action objects of one nested list as a scripting object lists them: built once from the
// model list, then kept in step by the holder's own inserts and removals (a commit drops the
// holder, and a script that asks again gets a fresh array). Shared by the holders below a macro:
// actions that hold a list, the then, else, try and catch lists, and the cases of a switch.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "App/Scripting/QVASScriptingObject.h"

class HActionList;
class HBaseAction;
class QVASAction;

class QVASActionArray
{
public:
    bool IsBuilt() const { return mObjects.has_value(); }
    // Once: one object per action of `list` (none for a null list), attached by unique ID under
    // "actions" of `holder`.
    void Build(const std::shared_ptr<const HActionList>& list, const QVASObjectPtr& holder);
    void Reset() { mObjects.reset(); }
    qsizetype Count() const { return mObjects ? qsizetype(mObjects->size()) : 0; }
    QVASObjectList Objects() const;
    // The first object whose unique ID is `uid`; null for an empty ID.
    QVASObjectPtr WithUniqueID(const QString& uid) const;

    // -1 (also sent as a 32-bit all-ones index) stands for the end. None after -2700 "action
    // index too large, which should never happen" for an index past the end.
    std::optional<qint64> InsertionIndex(qint64 index) const;
    // `index` from InsertionIndex.
    void Insert(const std::shared_ptr<QVASAction>& object, qint64 index, const QVASObjectPtr& holder);
    // False after -2700: an index past the end, or no array built yet.
    bool RemoveAt(qint64 index);
    // None after -2700 "action change, but action not found".
    std::optional<qsizetype> IndexOf(const QVASAction& object) const;

    // The model halves: the action made from `object` goes into `list` at `index` (null when
    // none was made); the action at `index` is replaced by one made from `object`, which is
    // bound to it (false when nothing changed).
    static HBaseAction* InsertMadeAction(HActionList& list, QVASAction& object, qint64 index);
    static bool ReplaceWithMadeAction(HActionList& list, QVASAction& object, qsizetype index);

private:
    std::optional<std::vector<std::shared_ptr<QVASAction>>> mObjects;
};
