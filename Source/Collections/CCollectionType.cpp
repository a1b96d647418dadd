#include "Collections/CCollectionType.h"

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
    for (int32_t i = 0; i < kCollectionTypeCount; ++i)
        if (name == QLatin1StringView(kCollectionTypeNames[i]))
            return CollectionType(i);
    return std::nullopt;
}

QString CollectionTypeName(CollectionType type)
{
    const auto index = int32_t(type);
    return CollectionTypeIsValid(index) ? QString::fromLatin1(kCollectionTypeNames[index]) : QString("");
}

QVIconRegistry CollectionTypeIcon(CollectionType type)
{
    const auto index = int32_t(type);
    return CollectionTypeIsValid(index) ? kIcons[index] : QVIconRegistry::kGenericDocument;
}
