#include "EditorKit/ValueExtensions.h"

#include <QDBusArgument>
#include <QDBusVariant>

#include "Utility/Collections/QVCollectionExtension.h"
#include "XCAF/XErrorHandler.h"

namespace qvr
{
QStringList arrayOfStrings(const QVariant& list)
{
    QVariantList items;
    if (list.typeId() == QMetaType::QStringList)
        return list.toStringList();
    if (list.canConvert<QDBusArgument>())
    {
        const QDBusArgument argument = list.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::ArrayType)
            argument >> items;
    }
    else if (list.typeId() == QMetaType::QVariantList)
        items = list.toList();
    QStringList texts;
    texts.reserve(items.size());
    for (QVariant item : items)
    {
        if (item.canConvert<QDBusVariant>() && item.typeId() == qMetaTypeId<QDBusVariant>())
            item = item.value<QDBusVariant>().variant();
        texts << (item.typeId() == QMetaType::QString ? item.toString() : QString());
    }
    return texts;
}
} // namespace qvr

namespace DictionaryExtensions
{
int GetEnumerated(const std::optional<QVariantMap>& dictionary, const QString& key, const char* const* table,
                  int defaultIndex)
{
    if (!dictionary)
    {
        QVAssertFailed("dictionary");
        return defaultIndex;
    }
    if (key.isEmpty())
    {
        QVAssertFailed("inKey");
        return defaultIndex;
    }
    const QVariant value = dictionary->value(key);
    if (value.typeId() != QMetaType::QString)
        return defaultIndex;
    return GetEnumeratedValue(value.toString(), table, defaultIndex);
}
} // namespace DictionaryExtensions
