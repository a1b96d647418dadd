#include "Macros/MacrosAllowed.h"

#include <QSet>

#include "XCAF/XPropertyList.h"

const char* const MacrosAllowed::kMacrosAllowedTypeNames[kTypeCount] = {"Normal", "IncludeInactive",
                                                                         "IncludeDisabled"};

void MacrosAllowed::SaveToDictionary(QVariantMap& dictionary, const QString& uidsKey, const QString& ruleKey) const
{
    if (mAllowed != kMacrosAllowedNormal && mAllowed >= 0 && mAllowed < kTypeCount)
        dictionary.insert(ruleKey, QString::fromLatin1(kMacrosAllowedTypeNames[mAllowed]));

    QVariantList unique;
    QSet<QString> seenStrings;
    for (const QVariant& uid : mUIDs)
    {
        // Strings are compared as stored; anything else is kept once by deep equality.
        if (const auto text = PlistString(uid))
        {
            if (seenStrings.contains(*text))
                continue;
            seenStrings.insert(*text);
        }
        else if (std::any_of(unique.begin(), unique.end(), [&](const QVariant& kept) { return PlistEqual(kept, uid); }))
            continue;
        unique.append(uid);
    }
    if (!unique.isEmpty())
        dictionary.insert(uidsKey, unique);
}

void MacrosAllowed::LoadFromDictionary(const QVariantMap& dictionary, const QString& uidsKey, const QString& ruleKey)
{
    mAllowed = kMacrosAllowedNormal;
    if (const auto name = PlistString(dictionary.value(ruleKey)))
    {
        for (int i = 0; i < kTypeCount; ++i)
            if (*name == QLatin1String(kMacrosAllowedTypeNames[i]))
                mAllowed = static_cast<MacrosAllowedType>(i);
    }
    mUIDs = PlistArray(dictionary.value(uidsKey)).value_or(QVariantList());
}
