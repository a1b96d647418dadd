#include "Utility/Prompts/ByNameWidth.h"

namespace ByNameWidth
{

QString HTMLText(Type type)
{
    switch (type)
    {
    case kAutomatic: return QStringLiteral("Automatic window width");
    case kNarrow: return QStringLiteral("Narrow window");
    case kWide: return QStringLiteral("Wide window");
    case kNormal: break;
    }
    return QString("");
}

int Width(Type type)
{
    switch (type)
    {
    case kNarrow:
        return 300;
    case kNormal:
        return 500;
    case kWide:
        return 750;
    default:
        return 0;
    }
}

void SaveToDictionary(QVariantMap& dictionary, Type type, const QString& key)
{
    if (type == kNormal || type < kAutomatic || type > kWide)
        return;
    dictionary.insert(key, QString::fromLatin1(kNames[type]));
}

Type InitializeFromDictionary(const QVariantMap& dictionary, const QString& key)
{
    const QVariant value = dictionary.value(key);
    if (value.typeId() != QMetaType::QString)
        return kNormal;
    const QString name = value.toString();
    for (int i = 0; i < 4; ++i)
        if (name == QLatin1String(kNames[i]))
            return Type(i);
    return kNormal;
}

} // namespace ByNameWidth
