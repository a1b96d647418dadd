#include "MFramework/ThemedPaletteInfo.h"

#include "XCAF/XPropertyList.h"

namespace
{
const QString kUseDefaultInstead = QStringLiteral("UseDefaultInstead");
}

QVariantMap ThemedPaletteInfo::GetPropertyList() const
{
    QVariantMap dictionary = mSettings;
    dictionary.insert(kUseDefaultInstead, false);
    return dictionary;
}

void ThemedPaletteInfo::LoadFromPropertyList(const QVariantMap& dictionary)
{
    mUseDefaultInstead = PlistBool(dictionary.value(kUseDefaultInstead)).value_or(true);
    mSettings = dictionary;
    mSettings.remove(kUseDefaultInstead);
}
