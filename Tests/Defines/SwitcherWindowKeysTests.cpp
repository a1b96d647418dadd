#include <functional>
#include <optional>
#include <vector>

#include <QFile>

#include <gtest/gtest.h>

#include "Defines/QVPreferences.h"
#include "Defines/QVSwitcherWindowKeys.h"

using namespace QVPreferences;

namespace
{

PreferenceID KeyID(const char* key)
{
    PreferenceID id;
    GetUnifiedCharPreferenceID(&id, QString::fromLatin1(key));
    return id;
}

std::optional<QString> Stored(SwitcherKeyTypes type)
{
    PreferenceID id;
    GetUnifiedCharPreferenceID(&id, QVSwitcherWindowKeys::PreferenceKey(type));
    return Copy(id, std::nullopt);
}

class SwitcherKeys : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        QFile::remove(DomainFilePath(kEngineDomain));
        ResetForTesting();
        QVSwitcherWindowKeys::ResetForTesting();
    }
};

TEST_F(SwitcherKeys, NoPreferencesWritesEveryDefaultAndTheVersion)
{
    EXPECT_TRUE(QVSwitcherWindowKeys::IsAppQuitUniChar(u'q'));
    for (int i = 0; i < kSwitcherKeyTypeCount; ++i)
    {
        const auto type = static_cast<SwitcherKeyTypes>(i);
        EXPECT_EQ(Stored(type), QVSwitcherWindowKeys::DefaultChars(type)) << i;
        EXPECT_EQ(QVSwitcherWindowKeys::CharsInForce(type), QVSwitcherWindowKeys::DefaultChars(type).toUtf8()) << i;
    }
    EXPECT_EQ(Get(kResetUnifiedCharPreferencesID), 5);
}

// The defaults of every command, by its own test.
struct DefaultCase
{
    const char* name;
    std::function<bool(char16_t)> test;
    std::vector<char16_t> yes;
    std::vector<char16_t> no;
};

class SwitcherKeyDefaults : public SwitcherKeys, public ::testing::WithParamInterface<DefaultCase>
{
};

TEST_P(SwitcherKeyDefaults, MatchTheirCharactersInEitherCase)
{
    const DefaultCase& c = GetParam();
    for (char16_t yes : c.yes)
        EXPECT_TRUE(c.test(yes)) << c.name << " " << int(yes);
    for (char16_t no : c.no)
        EXPECT_FALSE(c.test(no)) << c.name << " " << int(no);
}

using K = QVSwitcherWindowKeys;
INSTANTIATE_TEST_SUITE_P(
    Table, SwitcherKeyDefaults,
    ::testing::Values(DefaultCase{"quit", K::IsAppQuitUniChar, {u'q', u'Q', 0x08, 0x7f}, {u'w', u'k', 0}},
                      DefaultCase{"hide", K::IsAppShowHideUniChar, {u's', u'H', u'w'}, {u'q'}},
                      DefaultCase{"launch", K::IsAppLaunchUniChar, {u'z', u'L'}, {u'a'}},
                      DefaultCase{"display", K::IsAppDisplayUniChar, {u'd', u'O'}, {u'q'}},
                      DefaultCase{"close", K::IsWinCloseUniChar, {u'q', u'W', 0x08, 0x7f}, {u's'}},
                      DefaultCase{"minimise", K::IsWinMinimizeUniChar, {u's', u'h', u'M', u'\\', u'/'}, {u'q'}},
                      DefaultCase{"current", K::IsSelectCurrentUniChar, {u'c', u'=', u'+'}, {u'-'}},
                      DefaultCase{"finder", K::IsSelectFinderUniChar, {u'F'}, {u'g'}},
                      DefaultCase{"launchable", K::IsToggleLaunchableUniChar, {u'a'}, {u'b'}},
                      DefaultCase{"excluded", K::IsToggleExcludedUniChar, {u'E'}, {u'f'}},
                      DefaultCase{"recent", K::IsToggleRecentUniChar, {u'j'}, {u'k'}},
                      DefaultCase{"next", K::IsNextUniChar, {}, {u'n', u' ', 0, u'`'}},
                      DefaultCase{"previous", K::IsPreviousUniChar, {u'`'}, {u'~'}},
                      DefaultCase{"force quit", K::IsForceQuitUniChar, {u'K'}, {u'q'}},
                      DefaultCase{"info", K::IsGetInfoUniChar, {u'i'}, {u'j'}},
                      DefaultCase{"reveal", K::IsRevealUniChar, {u'R'}, {u's'}}));

// Stored values and what the quit and launch commands then answer.
struct StoredCase
{
    const char* name;
    std::optional<qint64> version; // the stored defaults version, none when absent
    std::vector<std::pair<const char*, QVariant>> stored;
    QString quitInForce;
    QString launchInForce;
    std::vector<char16_t> quitYes;
    std::vector<char16_t> quitNo;
};

class SwitcherKeyPreferences : public SwitcherKeys, public ::testing::WithParamInterface<StoredCase>
{
};

TEST_P(SwitcherKeyPreferences, DecideTheCharactersInForce)
{
    const StoredCase& c = GetParam();
    if (c.version)
        Set(kResetUnifiedCharPreferencesID, *c.version);
    for (const auto& [key, value] : c.stored)
        Set(KeyID(key), value);

    for (char16_t yes : c.quitYes)
        EXPECT_TRUE(K::IsAppQuitUniChar(yes)) << int(yes);
    for (char16_t no : c.quitNo)
        EXPECT_FALSE(K::IsAppQuitUniChar(no)) << int(no);
    EXPECT_EQ(K::CharsInForce(kSwitcherAppQuit), c.quitInForce.toUtf8());
    EXPECT_EQ(K::CharsInForce(kSwitcherAppLaunch), c.launchInForce.toUtf8());
    // What is in force is also what is stored, for the next start.
    EXPECT_EQ(Stored(kSwitcherAppQuit), c.quitInForce);
    EXPECT_EQ(Stored(kSwitcherAppLaunch), c.launchInForce);
    EXPECT_EQ(Get(kResetUnifiedCharPreferencesID), 5);
}

const QString kQuitDefaults = QString::fromUtf16(u"q\u0008\u007f");

INSTANTIATE_TEST_SUITE_P(
    Table, SwitcherKeyPreferences,
    ::testing::Values(
        StoredCase{"xyz", 5, {{"AppQuitChar", QStringLiteral("xyz")}}, "xyz", "zl", {u'x', u'X', u'y', u'Y', u'z', u'Z'}, {u'q', 0x08}},
        StoredCase{"seven", 5, {{"AppQuitChar", QStringLiteral("abcdefg")}}, kQuitDefaults, "zl", {u'q'}, {u'a', u'g'}},
        StoredCase{"six", 5, {{"AppQuitChar", QStringLiteral("abcdef")}}, "abcdef", "zl", {u'a', u'F'}, {u'q'}},
        StoredCase{"empty", 5, {{"AppQuitChar", QString()}}, kQuitDefaults, "zl", {u'q'}, {u'x'}},
        StoredCase{"not text", 5, {{"AppQuitChar", QVariant(qint64(7))}}, kQuitDefaults, "zl", {u'q'}, {u'7'}},
        StoredCase{"question marks restore", 5,
                   {{"AppQuitChar", QStringLiteral("?")}, {"AppLaunchChar", QStringLiteral("?")}}, kQuitDefaults, "zl", {u'q'}, {u'?'}},
        StoredCase{"one question mark stays", 5, {{"AppQuitChar", QStringLiteral("?")}}, "?", "zl", {u'?'}, {u'q'}},
        StoredCase{"older defaults", 4, {{"AppQuitChar", QStringLiteral("xyz")}, {"AppLaunchChar", QStringLiteral("p")}}, kQuitDefaults, "zl", {u'q'}, {u'x'}},
        StoredCase{"no version", std::nullopt, {{"AppQuitChar", QStringLiteral("xyz")}}, kQuitDefaults, "zl", {u'q'}, {u'x'}},
        StoredCase{"beyond ASCII never matches", 5, {{"AppQuitChar", QStringLiteral("\u00e9x")}}, QStringLiteral("\u00e9x"), "zl", {u'x'}, {0xe9, 0xc3, 0xa9, 0xc9}}),
    [](const ::testing::TestParamInfo<StoredCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(SwitcherKeys, ResetAlsoRewritesEveryOtherCommand)
{
    Set(kResetUnifiedCharPreferencesID, qint64(4));
    Set(KeyID("RevealUniChar"), QStringLiteral("x"));
    Set(KeyID("NextUniChar"), QStringLiteral("n"));
    EXPECT_FALSE(K::IsRevealUniChar(u'x'));
    EXPECT_FALSE(K::IsNextUniChar(u'n'));
    EXPECT_EQ(Stored(kSwitcherReveal), QStringLiteral("r"));
    EXPECT_EQ(Stored(kSwitcherNext), QString());
}

TEST_F(SwitcherKeys, LoadsOncePerProcess)
{
    EXPECT_TRUE(K::IsAppQuitUniChar(u'q'));
    Set(KeyID("AppQuitChar"), QStringLiteral("x"));
    EXPECT_TRUE(K::IsAppQuitUniChar(u'q'));
    EXPECT_FALSE(K::IsAppQuitUniChar(u'x'));
}

TEST_F(SwitcherKeys, AllKeysOfTheDefaults)
{
    const std::set<uint16_t> expected{u'q', 0x08, 0x7f, u's', u'h', u'w', u'z', u'l', u'd', u'o', u'm', u'\\',
                                      u'/', u'c', u'=', u'+', u'f', u'a', u'e', u'j', u'`', u'k', u'i', u'r'};
    EXPECT_EQ(K::AllKeys(), expected);
}

TEST_F(SwitcherKeys, AllKeysLowerCasesStoredCharacters)
{
    Set(kResetUnifiedCharPreferencesID, qint64(5));
    Set(KeyID("NextUniChar"), QStringLiteral("NX"));
    const std::set<uint16_t> keys = K::AllKeys();
    EXPECT_TRUE(keys.count(u'n'));
    EXPECT_TRUE(keys.count(u'x'));
    EXPECT_FALSE(keys.count(u'N'));
}

} // namespace
