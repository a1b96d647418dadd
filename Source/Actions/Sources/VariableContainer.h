// One variable name held by an action, saved under a key the action chooses. The editor counts
// the names in use (by spelling, case-insensitively grouped) to tell which variables macros use.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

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

private:
    static void Use(const QString& name);
    static void Unuse(const QString& name);

    QString mRef;
};
