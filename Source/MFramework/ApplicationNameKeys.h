// The collation keys of application names, for sorting many at once: keys compare as
// XApplicationIdentifier::CompareAlphabetically compares the names.
#pragma once

#include <QCollator>
#include <QString>

// Whether the keys order as the names compare in this thread's collation (not in the C locale).
bool ApplicationNameSortKeysCompareAsNames();
// Kept by name between calls, on each thread.
QCollatorSortKey ApplicationNameSortKey(const QString& name);
