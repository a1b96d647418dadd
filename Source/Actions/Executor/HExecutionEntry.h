// A snapshot of one listed execution, as the status menu, the debugger and the instance tokens
// see it. Made fresh for every snapshot: it holds copies and never points into the executor.
#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>
#include <QUuid>

class HExecutionEntry
{
public:
    QString name;
    QUuid executionGroup;
    // The macro instance of the group's most recently created entry.
    QUuid executionMacroInstance;
    int32_t debugState = 0;
    // For every entry of the group, in creation order, the action it is at.
    QStringList actions;
    uint64_t order = 0;

    // "GROUP:INSTANCE", with "=" standing for a missing part.
    QString Instance() const;
    // By name as the desktop sorts names, then the older first; -1, 0 or 1.
    int Compare(const HExecutionEntry& other) const;
    bool operator==(const HExecutionEntry& other) const { return Compare(other) == 0; }
    uint64_t Hash() const { return order; }
    // Only the part before the first ":" counts, and it must be this group.
    bool MatchesInstance(const QString& instance) const;
    QString Description() const;

    void CancelExecutionGroup() const;
    void EditAction() const;
    void SetExecutionDebugState(int32_t state) const;
};
