// The stored attribute name shared by the two attribute actions.
#pragma once

#include <QString>
#include <QVariantMap>

#include "MFramework/FileAttributes.h"

namespace FileAttributeKey
{
// The attribute must be one this version knows: an action that would act on another attribute
// than the one saved is not loaded (XException).
FileAttributeType Load(const QVariantMap& dictionary);
void Save(FileAttributeType attribute, QVariantMap& dictionary);
} // namespace FileAttributeKey
