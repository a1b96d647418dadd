// A dictionary whose text keys ignore letter case and keep the spelling last stored. The
// variable store keeps its password, Local and Instance variables in such dictionaries.
#pragma once

#include <optional>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "Utility/Text/QVCaseFolding.h"
#include "XCAF/XErrorHandler.h"

template <typename T = QVariant>
class CaseInsensitiveMutableDictionary
{
public:
    struct CIMDEntry
    {
        QString name;
        T value;
    };

    void setObject(const T& anObject, const QString& key)
    {
        QVAssertText(!IsNullObject(anObject), "anObject");
        mDictionary.insert(QVCaseFold(key), CIMDEntry{key, anObject});
    }

    std::optional<T> objectForKey(const QString& key) const
    {
        const auto it = mDictionary.constFind(QVCaseFold(key));
        if (it == mDictionary.constEnd())
            return std::nullopt;
        return it->value;
    }
    std::optional<T> operator[](const QString& key) const { return objectForKey(key); }

    void removeObjectForKey(const QString& key) { mDictionary.remove(QVCaseFold(key)); }
    void removeAllObjects() { mDictionary.clear(); }
    qsizetype count() const { return mDictionary.size(); }

    // Each key in the letter case with which it was last stored.
    QStringList allKeys() const
    {
        QStringList keys;
        keys.reserve(mDictionary.size());
        for (const CIMDEntry& entry : mDictionary)
            keys.append(entry.name);
        return keys;
    }

private:
    static bool IsNullObject(const QVariant& value) { return !value.isValid(); }
    template <typename U>
    static bool IsNullObject(const U&)
    {
        return false;
    }

    QHash<QString, CIMDEntry> mDictionary;
};
