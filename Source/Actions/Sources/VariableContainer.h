// One variable name held by an action, saved under a key the action chooses. The editor counts
// the names in use (by spelling, case-insensitively grouped) to tell which variables macros use.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "Defines/QVVariables.h"

class CaseInsensitiveMutableSet;

class VariableContainer
{
public:
    explicit VariableContainer(const QString& name = QString(""));
    VariableContainer(const VariableContainer& other);
    VariableContainer(VariableContainer&& other) noexcept;
    VariableContainer& operator=(const VariableContainer& other);
    VariableContainer& operator=(VariableContainer&& other) noexcept;
    // Stores a copy of `name` (the counted name is not changed).
    VariableContainer& operator=(const QString& name);
    ~VariableContainer();

    QString GetName() const { return mRef; }

    // The name, or "" when there is none.
    void SaveToDictionary(QVariantMap& dictionary, const QString& key) const;
    // The string under `key`; `defaultName` when it is missing or not a string.
    void LoadFromDictionary(const QVariantMap& dictionary, const QString& key, const QString& defaultName);

    // Editor build: the spellings in use of the name `name` (letter case ignored).
    static QStringList SpellingsInUse(const QString& name);

    // A new action's field starts with the name the user last chose; a name the user typed
    // (anything but empty or a placeholder) is kept unless `reset`.
    void UpdateToDefaultValues(bool reset);
    // The same rule for a field that keeps its name as plain text.
    static QString DefaultName(const QString& name, bool reset);
    // Adds to `set` the most used spelling of every valid name in use; local and instance
    // names only when asked, as they mean nothing outside their macro.
    static void AddList(CaseInsensitiveMutableSet& set, QVVariables::IncludeLocalVariables includeLocal);

private:
    static void Use(const QString& name);
    static void Unuse(const QString& name);

    QString mRef;
};
