#include <gtest/gtest.h>

#include "Macros/MacrosAllowed.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kUIDs = QStringLiteral("Macros");
const QString kRule = QStringLiteral("Allowed");

TEST(MacrosAllowedDictionary, SavesUIDsOnceInFirstOrderAndTheRuleOnlyWhenNotNormal)
{
    MacrosAllowed allowed;
    allowed.mUIDs = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")};
    QVariantMap dictionary;
    allowed.SaveToDictionary(dictionary, kUIDs, kRule);
    EXPECT_TRUE(PlistEqual(dictionary.value(kUIDs), QVariantList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_FALSE(dictionary.contains(kRule));

    allowed.mAllowed = kMacrosAllowedIncludeDisabled;
    allowed.mUIDs.clear();
    dictionary.clear();
    allowed.SaveToDictionary(dictionary, kUIDs, kRule);
    EXPECT_FALSE(dictionary.contains(kUIDs));
    EXPECT_EQ(PlistString(dictionary.value(kRule)), QStringLiteral("IncludeDisabled"));
}

TEST(MacrosAllowedDictionary, LoadsTheRuleByExactNameOnly)
{
    const struct
    {
        QVariant stored;
        MacrosAllowedType expected;
    } cases[] = {
        {QVariant(), kMacrosAllowedNormal},
        {QStringLiteral("IncludeInactive"), kMacrosAllowedIncludeInactive},
        {QStringLiteral("IncludeDisabled"), kMacrosAllowedIncludeDisabled},
        {QStringLiteral("includeinactive"), kMacrosAllowedNormal},
        {QStringLiteral("Bogus"), kMacrosAllowedNormal},
        {QVariant(qint64(1)), kMacrosAllowedNormal},
    };
    for (const auto& c : cases)
    {
        QVariantMap dictionary;
        if (c.stored.isValid())
            dictionary.insert(kRule, c.stored);
        MacrosAllowed allowed;
        allowed.mAllowed = kMacrosAllowedIncludeDisabled; // a load replaces what was there
        allowed.LoadFromDictionary(dictionary, kUIDs, kRule);
        EXPECT_EQ(allowed.mAllowed, c.expected) << c.stored.toString().toStdString();
    }
}

TEST(MacrosAllowedDictionary, TakesTheUIDArrayWholeAndAnythingElseAsEmpty)
{
    MacrosAllowed allowed;
    const QVariantList mixed{QStringLiteral("A"), qint64(3), QVariantMap()};
    allowed.LoadFromDictionary({{kUIDs, mixed}}, kUIDs, kRule);
    EXPECT_TRUE(PlistEqual(allowed.mUIDs, mixed));

    allowed.LoadFromDictionary({{kUIDs, QStringLiteral("A")}}, kUIDs, kRule);
    EXPECT_TRUE(allowed.mUIDs.isEmpty());
}

} // namespace
