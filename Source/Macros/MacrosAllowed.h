// A user's pick of macros: UIDs of macros, macro groups and smart groups in the order chosen,
// and how strictly inactive macros are left out. Used by the actions that offer a list or a
// palette of macros.
#pragma once

#include <cstdint>
#include <vector>

#include <QStringList>
#include <QVariantMap>

class MMacro;
class StringSearchee;

enum MacrosAllowedType : int32_t
{
    kMacrosAllowedNormal = 0,
    kMacrosAllowedIncludeInactive = 1,
    kMacrosAllowedIncludeDisabled = 2,
};

// What an empty selection offers.
enum MacrosAllowedDefault : int32_t
{
    kMacrosAllowedDefaultNone = 0,
    kMacrosAllowedDefaultAll = 1,
};

struct MacrosAllowed
{
    static constexpr int kTypeCount = 3;
    static const char* const kMacrosAllowedTypeNames[kTypeCount];

    MacrosAllowedType mAllowed = kMacrosAllowedNormal;
    // As loaded: the elements are not checked until they are used.
    QVariantList mUIDs;

    // The rule under `ruleKey` only when not Normal; the UIDs without duplicates (first kept)
    // under `uidsKey` only when not empty.
    void SaveToDictionary(QVariantMap& dictionary, const QString& uidsKey, const QString& ruleKey) const;
    // An unknown, missing or mistyped rule is Normal; a missing or mistyped UID list is empty.
    void LoadFromDictionary(const QVariantMap& dictionary, const QString& uidsKey, const QString& ruleKey);

    // Each UID and, when it names an object of the domain, that object's name.
    void AddMatchStrings(StringSearchee& searchee) const;
    // The macros the selection offers, in the order taken, each once. The pointers stay valid
    // while the macro domain is unchanged.
    std::vector<MMacro*> GetMatchingMacros(MacrosAllowedDefault whenEmpty) const;
};
