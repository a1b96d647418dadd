// Lookups in a family's type table (conditions, collections): the stored names and the icons in
// the table's order, indexed by the type's number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include "MFramework/QVIconRegistry.h"

namespace TypeTableLookup
{
// The type stored under `name`. The tables hold a few dozen short names: a linear search costs
// less than hashing the name.
template <typename Type, size_t kCount>
std::optional<Type> FromName(QStringView name, const char* const (&names)[kCount])
{
    for (size_t i = 0; i < kCount; ++i)
        if (name == QLatin1StringView(names[i]))
            return Type(i);
    return std::nullopt;
}

// The stored name of `type`; "" outside the table.
template <typename Type, size_t kCount>
QString Name(Type type, const char* const (&names)[kCount])
{
    const auto index = int64_t(type);
    return index >= 0 && index < int64_t(kCount) ? QString::fromLatin1(names[index]) : QString("");
}

// The icon of `type`; a generic document outside the table.
template <typename Type, size_t kCount>
QVIconRegistry Icon(Type type, const QVIconRegistry (&icons)[kCount])
{
    const auto index = int64_t(type);
    return index >= 0 && index < int64_t(kCount) ? icons[index] : QVIconRegistry::kGenericDocument;
}
} // namespace TypeTableLookup
