// A set of texts whose membership ignores letter case; a member keeps the spelling it was
// last added with.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "Utility/Collections/CaseInsensitiveMutableDictionary.h"

class CaseInsensitiveMutableSet
{
public:
    CaseInsensitiveMutableSet() = default;

    qsizetype count() const { return i_dictionary.count(); }
    void removeAllObjects() { i_dictionary.removeAllObjects(); }
    void removeObject(const std::optional<QString>& text);
    void addObject(const std::optional<QString>& text);
    void addObjects(const std::optional<QStringList>& texts);
    bool containsObject(const QString& text) const;
    // The members in their stored spelling, in no particular order.
    QStringList allObjects() const { return i_dictionary.allKeys(); }

private:
    CaseInsensitiveMutableDictionary<int> i_dictionary;
};
