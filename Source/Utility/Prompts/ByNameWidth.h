// The width setting of the pick-by-name windows: its kinds, their widths and their stored names.
#pragma once

#include <cstdint>

#include <QString>
#include <QVariantMap>

#include "XCAF/XPlistFields.h"

namespace ByNameWidth
{

enum Type : int32_t
{
    kAutomatic = 0, // the window's own width
    kNarrow = 1,
    kNormal = 2,
    kWide = 3,
};
inline constexpr const char* kNames[] = {"Automatic", "Narrow", "Normal", "Wide"};
// For declarative keys: the stored names, Normal for missing or unknown ones.
inline constexpr PlistEnum<Type> kTypes{kNames, kNormal};

// Points for Narrow, Normal and Wide; 0 for Automatic and anything outside the table.
int Width(Type type);
// What an action's summary says of the kind; "" for Normal, which needs no mention.
QString HTMLText(Type type);
// The kind's name under `key`, except for Normal, which is not written.
void SaveToDictionary(QVariantMap& dictionary, Type type, const QString& key);
// The kind named under `key` (exact names); Normal when missing, not a string or unknown.
Type InitializeFromDictionary(const QVariantMap& dictionary, const QString& key);

} // namespace ByNameWidth
