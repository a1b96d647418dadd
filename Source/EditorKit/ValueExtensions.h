// Values the editor receives from outside its model (bus replies, stored dictionaries), read as
// the types it expects. Main thread unless said otherwise.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>
#include <QVariant>

namespace qvr
{
// A bus list (`as`, or `av` of texts) as texts, an empty text for each item that is none.
QStringList arrayOfStrings(const QVariant& list);
} // namespace qvr

namespace DictionaryExtensions
{
// The index in `table` (ended by nullptr) of the dictionary's text under `key`; `defaultIndex`
// when it is missing or not a text.
int GetEnumerated(const std::optional<QVariantMap>& dictionary, const QString& key, const char* const* table,
                  int defaultIndex);
} // namespace DictionaryExtensions
