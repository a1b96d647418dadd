// Persistent dictionaries in the test's own application-support folder.
#include <gtest/gtest.h>

#include "Utility/Tokens/QVDictionary.h"

TEST(QVDictionary, NamesAndKeysIgnoreCaseAndAnEmptyValueDeletes)
{
    QVDictionary::SetValue(QStringLiteral("fruit"), QStringLiteral("Item 10"), QStringLiteral("pear"));
    QVDictionary::SetValue(QStringLiteral("FRUIT"), QStringLiteral("item 2"), QStringLiteral("apple"));
    QVDictionary::SetValue(QStringLiteral(" Fruit "), QStringLiteral("ITEM 2"), QStringLiteral("plum"));
    QVDictionary::SetValue(QStringLiteral("Trees"), QStringLiteral("oak "), QStringLiteral("tall"));
    QVDictionary::SetValue(QStringLiteral("Trees"), QStringLiteral("oak"), QStringLiteral("old"));

    EXPECT_EQ(QVDictionary::Dictionaries().size(), 2);
    // The last write keeps its letter case; digits sort by value.
    EXPECT_EQ(QVDictionary::Keys(QStringLiteral("Fruit")), (QStringList{QStringLiteral("ITEM 2"), QStringLiteral("Item 10")}));
    EXPECT_EQ(QVDictionary::Value(QStringLiteral("fRuIt"), QStringLiteral("Item 2")), QStringLiteral("plum"));
    EXPECT_EQ(QVDictionary::Value(QStringLiteral("Trees"), QStringLiteral("oak ")), QStringLiteral("tall"));

    QVDictionary::SetValue(QStringLiteral("Trees"), QStringLiteral("oak"), QString());
    QVDictionary::SetValue(QStringLiteral("Trees"), QStringLiteral("OAK "), QStringLiteral(""));
    EXPECT_EQ(QVDictionary::Dictionaries(), QStringList{QStringLiteral("fruit")});
    EXPECT_FALSE(QVDictionary::Value(QStringLiteral("Trees"), QStringLiteral("oak")));

    // Names must begin with a letter and hold only letters, digits, spaces and underscores.
    for (const char* name : {"", "  ", "2Fruit", "fruit-salad"})
    {
        EXPECT_FALSE(QVDictionary::ValidDictionaryName(QString::fromUtf8(name))) << name;
        QVDictionary::SetValue(QString::fromUtf8(name), QStringLiteral("k"), QStringLiteral("v"));
        EXPECT_TRUE(QVDictionary::Keys(QString::fromUtf8(name)).isEmpty());
    }
    EXPECT_EQ(QVDictionary::Dictionaries().size(), 1);
}
