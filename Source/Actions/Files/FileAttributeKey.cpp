#include "Actions/Files/FileAttributeKey.h"

#include "XCAF/XErrorHandler.h"

namespace
{
const QString kAttributeKey = QStringLiteral("Attribute");
} // namespace

FileAttributeType FileAttributeKey::Load(const QVariantMap& dictionary)
{
    const std::optional<FileAttributeType> attribute = kFileAttributeTypes.Find(dictionary.value(kAttributeKey));
    if (!attribute)
        QVThrow(QStringLiteral("good"));
    return *attribute;
}

void FileAttributeKey::Save(FileAttributeType attribute, QVariantMap& dictionary)
{
    dictionary.insert(kAttributeKey, kFileAttributeTypes.StoredName(attribute));
}
