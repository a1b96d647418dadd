#include "Collections/CCollectionType.h"

#include "MFramework/TypeTableLookup.h"

const char* const kCollectionTypeNames[kCollectionTypeCount] = {
#define QV_COLLECTION_TYPE(Name, ...) #Name,
#include "Collections/CCollectionTypes.def"
#undef QV_COLLECTION_TYPE
};

namespace
{
const QVIconRegistry kIcons[kCollectionTypeCount] = {
#define QV_COLLECTION_TYPE(Name, Class, Icon, Binding) QVIconRegistry::k##Icon,
#include "Collections/CCollectionTypes.def"
#undef QV_COLLECTION_TYPE
};
} // namespace

std::optional<CollectionType> CollectionTypeFromName(QStringView name)
{
    return TypeTableLookup::FromName<CollectionType>(name, kCollectionTypeNames);
}

QString CollectionTypeName(CollectionType type)
{
    return TypeTableLookup::Name(type, kCollectionTypeNames);
}

QVIconRegistry CollectionTypeIcon(CollectionType type)
{
    return TypeTableLookup::Icon(type, kIcons);
}
