// Stand-in: condition lists. This keeps a list's conditions as their dictionaries and its match
// rule, so that actions can be made, saved and loaded with their conditions; testing conditions
// arrives with the condition classes.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class CConditionList
{
public:
    enum Match : int32_t
    {
        kAny = 0,
        kAll,
        kNone,
        kNotAll,
    };

    // Empty, "All".
    CConditionList() = default;

    // Reads "ConditionList" and "ConditionListMatch"; an unknown match name gives "All".
    void LoadFromPropertyList(const QVariant& dictionary);
    QVariantMap CopyToPropertyList() const;

    Match GetMatch() const { return mMatch; }
    const QVariantList& Conditions() const { return mConditions; }

private:
    QVariantList mConditions;
    Match mMatch = kAll;
};
