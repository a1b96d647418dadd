// Persistent dictionaries: named sets of key/value texts shared by every macro, kept in
// "Quavrel Dictionaries.sqlite" in the application-support folder and reached through one
// serial queue. A dictionary exists while it has a key; names and keys compare ignoring case.
// Reads wait for the queue (so they see every earlier write of this process); writes return at
// once. Any thread but the queue's own.
//
// Only a file that SQLite calls damaged or no database is renamed aside (with a time stamp) and
// replaced by an empty one; when the file cannot be opened for any other reason (permissions, a
// full disk) it stays where it is, the failure is logged, and opening is tried again by a later
// operation.
#pragma once

#include <functional>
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
    // Closes the database and spends no start: the next operation opens it again (tests that
    // put a file in its place).
    static void RestartForTesting();

    // The trimmed name when it is a letter followed by letters, digits, spaces and underscores.
    static std::optional<QString> ValidDictionaryName(const QString& name);

    // Every dictionary's name, once each, in the order a file browser sorts.
    static QStringList Dictionaries();
    // The dictionary's keys in the same order; empty for an invalid name.
    static QStringList Keys(const QString& dictionary);
    static std::optional<QString> Value(const QString& dictionary, const QString& key);
    // Called on the main thread once the queued write has run: true when it was stored (or the
    // key deleted), false when it failed (the failure is logged under "always" as well).
    using WriteCompletion = std::function<void(bool stored)>;

    // Stores the value; an empty value deletes the key. Returns at once; the write runs later
    // on the queue, in call order. False (and nothing queued) for an invalid name.
    static bool SetValue(const QString& dictionary, const QString& key, const QString& value,
                         WriteCompletion done = {});
};
