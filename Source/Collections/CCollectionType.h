// The collection types. Values are the indices of kCollectionTypeNames, the names stored under
// "CollectionType" in the macro file.
#pragma once

#include "MFramework/QVIconRegistry.h"

#include <cstdint>
#include <optional>

#include <QString>

enum class CollectionType : int32_t
{
#define QV_COLLECTION_TYPE(Name, ...) Name,
#include "Collections/CCollectionTypes.def"
#undef QV_COLLECTION_TYPE
};

constexpr int32_t kCollectionTypeCount = 0
#define QV_COLLECTION_TYPE(Name, ...) +1
#include "Collections/CCollectionTypes.def"
#undef QV_COLLECTION_TYPE
    ;
static_assert(kCollectionTypeCount == 13);

extern const char* const kCollectionTypeNames[kCollectionTypeCount];

inline bool CollectionTypeIsValid(int32_t type)
{
    return type >= 0 && type < kCollectionTypeCount;
}

// The type stored exactly (letter case included) as `name`; nullopt for any other text.
std::optional<CollectionType> CollectionTypeFromName(QStringView name);
// The stored name; "" for a value that is not a type.
QString CollectionTypeName(CollectionType type);
// The registry name of the type's icon.
QVIconRegistry CollectionTypeIcon(CollectionType type);
