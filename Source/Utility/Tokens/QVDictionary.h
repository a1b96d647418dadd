// Persistent dictionaries: named sets of key/value texts shared by every macro, kept in
// "Quavrel Dictionaries.sqlite" in the application-support folder and reached through one
// serial queue. A dictionary exists while it has a key; names and keys compare ignoring case.
// Reads wait for the queue (so they see every earlier write of this process); writes return at
// once. Any thread but the queue's own.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

class QVDictionary
{
public:
    // Opens the database once per process; every other operation opens it when needed.
    static void Start();
    // Closes the database; later operations find none (reads give nothing, writes are logged).
    static void Finish();

    // The trimmed name when it is a letter followed by letters, digits, spaces and underscores.
    static std::optional<QString> ValidDictionaryName(const QString& name);

    // Every dictionary's name, once each, in the order a file browser sorts.
    static QStringList Dictionaries();
    // The dictionary's keys in the same order; empty for an invalid name.
    static QStringList Keys(const QString& dictionary);
    static std::optional<QString> Value(const QString& dictionary, const QString& key);
    // Stores the value; an empty value deletes the key.
    static void SetValue(const QString& dictionary, const QString& key, const QString& value);
};
