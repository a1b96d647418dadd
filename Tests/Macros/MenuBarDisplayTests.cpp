#include <gtest/gtest.h>

#include "MacroTestSupport.h"
#include "Macros/MMacroDisplayInMenuBar.h"
#include "Macros/MMacroGroup.h"
#include "Utility/Text/StringSearchee.h"

namespace
{

MMacroDisplayInMenuBar Loaded(const QVariantMap& dictionary)
{
    MMacroDisplayInMenuBar display;
    display.LoadFromPropertyList(dictionary);
    return display;
}

TEST(MenuBarDisplayTest, DisplayOffReadsNothingElseAndSavesNothing)
{
    for (const QVariantMap& dictionary :
         {QVariantMap{{QStringLiteral("Display"), false}, {QStringLiteral("TitleType"), QStringLiteral("Custom")}},
          QVariantMap{{QStringLiteral("Display"), qint64(1)}, {QStringLiteral("TitleType"), QStringLiteral("Custom")}},
          QVariantMap{{QStringLiteral("TitleType"), QStringLiteral("Custom")}}})
    {
        const MMacroDisplayInMenuBar display = Loaded(dictionary);
        EXPECT_FALSE(display.GetDisplay());
        EXPECT_EQ(display.GetTitleType(), kMacroDisplayInMenuBarTitleNo);
        EXPECT_TRUE(display.CopyToPropertyList().isEmpty());
    }
    MMacroGroup group(QVariantMap{
        {QStringLiteral("Macros"), QVariantList()},
        {QStringLiteral("DisplayInMenuBar"),
         QVariantMap{{QStringLiteral("Display"), false}, {QStringLiteral("TitleType"), QStringLiteral("Custom")}}}});
    EXPECT_FALSE(group.CopyToPropertyList().contains(QStringLiteral("DisplayInMenuBar")));
}

TEST(MenuBarDisplayTest, UnknownNamesAndMissingKeysTakeTheirDefaults)
{
    const MMacroDisplayInMenuBar display = Loaded({{QStringLiteral("Display"), true},
                                                   {QStringLiteral("IconType"), QStringLiteral("Bogus")},
                                                   {QStringLiteral("TitleType"), QStringLiteral("Bogus")}});
    EXPECT_TRUE(display.GetDisplay());
    EXPECT_EQ(display.GetIconType(), kMacroDisplayInMenuBarIconMacroGroup);
    EXPECT_EQ(display.GetTitleType(), kMacroDisplayInMenuBarTitleNo);
    EXPECT_TRUE(display.GetIncludeAllMacros());
    EXPECT_FALSE(display.GetIncludeMacroIcons());

    const MMacroDisplayInMenuBar variable = Loaded({{QStringLiteral("Display"), true},
                                                    {QStringLiteral("TitleType"), QStringLiteral("Variable")},
                                                    {QStringLiteral("TitleVariable"), qint64(4)}});
    EXPECT_EQ(variable.GetTitleVariable(), QStringLiteral("VarName"));
}

TEST(MenuBarDisplayTest, CustomTitleRoundTripsAndIsSearchable)
{
    const QVariantMap dictionary{{QStringLiteral("Display"), true},
                                 {QStringLiteral("IconType"), QStringLiteral("No")},
                                 {QStringLiteral("TitleType"), QStringLiteral("Custom")},
                                 {QStringLiteral("Title"), QStringLiteral("%Variable%Status%")},
                                 {QStringLiteral("TitleRefreshPeriod"), qint64(0)},
                                 {QStringLiteral("IncludeAllMacros"), false},
                                 {QStringLiteral("IncludeMacroIcons"), true}};
    const MMacroDisplayInMenuBar display = Loaded(dictionary);
    EXPECT_EQ(display.GetTitleRefreshPeriod(), 0);
    EXPECT_TRUE(PlistEqual(display.CopyToPropertyList(), dictionary));

    StringSearchee searchee;
    display.AddGroupMatchStrings(searchee);
    EXPECT_EQ(searchee.PlainTexts(), QStringList{"%Variable%Status%"});
}

} // namespace
