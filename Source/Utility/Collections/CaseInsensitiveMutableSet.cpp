#include "Utility/Collections/CaseInsensitiveMutableSet.h"

void CaseInsensitiveMutableSet::removeObject(const std::optional<QString>& text)
{
    QVAssert(text.has_value());
    if (text)
        i_dictionary.removeObjectForKey(*text);
}

void CaseInsensitiveMutableSet::addObject(const std::optional<QString>& text)
{
    QVAssert(text.has_value());
    if (text)
        i_dictionary.setObject(1, *text);
}

void CaseInsensitiveMutableSet::addObjects(const std::optional<QStringList>& texts)
{
    QVAssert(texts.has_value());
    if (!texts)
        return;
    for (const QString& text : *texts)
        i_dictionary.setObject(1, text);
}

bool CaseInsensitiveMutableSet::containsObject(const QString& text) const
{
    return i_dictionary.objectForKey(text).has_value();
}
