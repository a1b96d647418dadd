// The few string services the model needs from the string extensions: localised texts by key,
// new UUID texts and case-insensitive equality. They forward to one place so that the model
// switches to the shared string extensions in one edit once those exist.
#pragma once

#include <QString>

namespace MModelStrings
{

// The localised text for `key` from the application's tables; a missing key gives the key.
QString Localized(const QString& key);
// A new random UUID as 36 upper-case hexadecimal digits and hyphens.
QString NewUUIDString();
// Equality ignoring letter case (full case folding).
bool CaseInsensitiveEqual(const QString& a, const QString& b);

} // namespace MModelStrings
