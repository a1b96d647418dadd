// Palette settings: the stored form, the four kinds kept in preferences and live edits.
#include <gtest/gtest.h>

#include "Defines/QVPreferences.h"
#include "MFramework/ThemedPaletteInfo.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

// Found by the printer through the value's own (global) namespace.
[[maybe_unused]] static void PrintTo(const ThemedPaletteInfo& info, std::ostream* os)
{
    *os << "{default " << info.mUseDefaultInstead << " title " << info.mUseTitle << " shrink " << info.mShrink
        << " text " << info.mUseText << " icon " << info.mUseIcon << " trigger " << info.mUseTrigger << " centre "
        << info.mCenterText << " size " << info.mSize << " opacity " << info.mOpacity << " theme "
        << info.mTheme.toStdString() << " columns " << info.mColumns << " horizontal " << info.mHorizontalFirst
        << "}";
}

namespace
{
using Kind = ThemedPaletteInfoKinds;

const QString kUseDefault = QStringLiteral("UseDefaultInstead");

std::string Text(const QVariantMap& map)
{
    return PlistToData(map, PlistFormat::XML).value_or(QByteArray("(unwritable)")).toStdString();
}

class ThemedPaletteInfoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto* id : kIDs)
            QVPreferences::Remove(*id);
        ThemedPaletteInfo::ResetKindsForTesting();
    }
    void TearDown() override { SetUp(); }

    static constexpr const QVPreferences::Preference<QVariantMap>* kIDs[] = {
        &QVPreferences::kDefaultMacroPaletteStyleID, &QVPreferences::kGlobalMacroPaletteStyleID,
        &QVPreferences::kConflictMacroPaletteStyleID, &QVPreferences::kApplicationsMacroPaletteStyleID};
};

ThemedPaletteInfo Fresh(bool marked)
{
    ThemedPaletteInfo info;
    info.mUseDefaultInstead = marked;
    return info;
}

TEST_F(ThemedPaletteInfoTest, StoredDictionariesLoadKeyByKey)
{
    // The Default kind differs from the fresh values, so a marked load shows its snapshot.
    QVPreferences::Set(QVPreferences::kDefaultMacroPaletteStyleID,
                       QVariantMap{{kUseDefault, false}, {QStringLiteral("Size"), 24}, {QStringLiteral("Theme"), QStringLiteral("Pink")}});
    ThemedPaletteInfo defaultKind = Fresh(true);
    defaultKind.mSize = 24;
    defaultKind.mTheme = QStringLiteral("Pink");

    ThemedPaletteInfo everything = Fresh(false);
    everything.mUseTitle = false;
    everything.mShrink = true;
    everything.mUseText = false;
    everything.mUseIcon = false;
    everything.mUseTrigger = true;
    everything.mCenterText = true;
    everything.mSize = 32;
    everything.mOpacity = 50;
    everything.mTheme = QStringLiteral("Chart");
    everything.mColumns = 4;
    everything.mHorizontalFirst = true;

    ThemedPaletteInfo textOnly = Fresh(false);
    textOnly.mUseIcon = false;
    textOnly.mCenterText = true; // the computed default

    ThemedPaletteInfo huge = Fresh(false);
    huge.mSize = -5;
    huge.mColumns = 100000;

    struct Case
    {
        const char* name;
        QVariantMap stored;
        ThemedPaletteInfo expected;
    };
    const Case cases[] = {
        {"empty: marked, with the Default kind's values", {}, defaultKind},
        {"a non-boolean mark counts as absent", {{kUseDefault, 0}}, defaultKind},
        {"unmarked with nothing else: the fresh values", {{kUseDefault, false}}, Fresh(false)},
        {"every key",
         {{kUseDefault, false},
          {QStringLiteral("UseTitle"), false},
          {QStringLiteral("Shrink"), true},
          {QStringLiteral("UseText"), false},
          {QStringLiteral("UseIcon"), false},
          {QStringLiteral("UseTrigger"), true},
          {QStringLiteral("CenterText"), true},
          {QStringLiteral("Size"), 32},
          {QStringLiteral("Opacity"), 50},
          {QStringLiteral("Theme"), QStringLiteral("Chart")},
          {QStringLiteral("Columns"), 4},
          {QStringLiteral("HorizontalFirst"), true}},
         everything},
        {"text only: centred unless stored otherwise", {{kUseDefault, false}, {QStringLiteral("UseIcon"), false}}, textOnly},
        {"wrong types give each key's default",
         {{kUseDefault, false},
          {QStringLiteral("UseTitle"), QStringLiteral("NO")},
          {QStringLiteral("Size"), QStringLiteral("32")},
          {QStringLiteral("Opacity"), true},
          {QStringLiteral("Theme"), 7},
          {QStringLiteral("Columns"), QVariantList{3}}},
         Fresh(false)},
        {"integers as stored, without range checks",
         {{kUseDefault, false}, {QStringLiteral("Size"), -5}, {QStringLiteral("Columns"), 100000}},
         huge},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ThemedPaletteInfo(c.stored), c.expected);
        // Loading replaces every field, whatever was there before.
        ThemedPaletteInfo reused = everything;
        reused.LoadFromPropertyList(c.stored);
        EXPECT_EQ(reused, c.expected);
    }
}

TEST_F(ThemedPaletteInfoTest, SavingWritesOnlyWhatDiffersAndLoadsBackTheSame)
{
    ThemedPaletteInfo textOnlyCentred = Fresh(false);
    textOnlyCentred.mUseIcon = false;
    textOnlyCentred.mCenterText = true;
    ThemedPaletteInfo textOnlyLeft = textOnlyCentred;
    textOnlyLeft.mCenterText = false;
    ThemedPaletteInfo iconCentred = Fresh(false);
    iconCentred.mCenterText = true;
    ThemedPaletteInfo caseDiffers = Fresh(false);
    caseDiffers.mTheme = QStringLiteral("traditional");
    ThemedPaletteInfo numbers = Fresh(false);
    numbers.mSize = 20;
    numbers.mOpacity = 100;
    numbers.mColumns = 2;
    numbers.mShrink = true;
    numbers.mHorizontalFirst = true;
    ThemedPaletteInfo markedButChanged = Fresh(true);
    markedButChanged.mSize = 40;

    struct Case
    {
        const char* name;
        ThemedPaletteInfo info;
        QVariantMap expected;
    };
    const Case cases[] = {
        {"fresh values, unmarked", Fresh(false), {{kUseDefault, false}}},
        {"marked", Fresh(true), {}},
        {"marked, whatever the fields say", markedButChanged, {}},
        {"text only, centred", textOnlyCentred, {{kUseDefault, false}, {QStringLiteral("UseIcon"), false}}},
        {"text only, left-aligned",
         textOnlyLeft,
         {{kUseDefault, false}, {QStringLiteral("UseIcon"), false}, {QStringLiteral("CenterText"), false}}},
        {"icon and text, centred", iconCentred, {{kUseDefault, false}, {QStringLiteral("CenterText"), true}}},
        {"a theme name differing only in case",
         caseDiffers,
         {{kUseDefault, false}, {QStringLiteral("Theme"), QStringLiteral("traditional")}}},
        {"numbers and flags",
         numbers,
         {{kUseDefault, false},
          {QStringLiteral("Size"), qint64(20)},
          {QStringLiteral("Opacity"), qint64(100)},
          {QStringLiteral("Columns"), qint64(2)},
          {QStringLiteral("Shrink"), true},
          {QStringLiteral("HorizontalFirst"), true}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QVariantMap saved = c.info.GetPropertyList();
        EXPECT_TRUE(PlistEqual(saved, c.expected)) << Text(saved);
        if (!c.info.mUseDefaultInstead)
        {
            EXPECT_EQ(ThemedPaletteInfo(saved), c.info);
        }
    }
}

TEST_F(ThemedPaletteInfoTest, KindsWithoutPreferencesTakeTheirBuiltInSettings)
{
    ThemedPaletteInfo global = Fresh(false);
    global.mShrink = true;
    ThemedPaletteInfo applications = Fresh(false);
    applications.mUseText = false;
    applications.mSize = 28;
    struct Case
    {
        Kind kind;
        ThemedPaletteInfo expected;
    };
    for (const Case& c : {Case{Kind::kDefault, Fresh(false)}, Case{Kind::kGlobal, global},
                          Case{Kind::kConflict, Fresh(false)}, Case{Kind::kApplications, applications}})
    {
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(ThemedPaletteInfo(c.kind), c.expected);
    }
}

TEST_F(ThemedPaletteInfoTest, StoredKindsLoadUnmarkedAndTheConflictKindNeverShrinks)
{
    QVPreferences::Set(QVPreferences::kConflictMacroPaletteStyleID,
                       QVariantMap{{kUseDefault, false}, {QStringLiteral("Shrink"), true}, {QStringLiteral("Size"), 20}});
    // A stored dictionary is read as stored: absent keys are the fresh values, not the kind's
    // built-in changes.
    QVPreferences::Set(QVPreferences::kApplicationsMacroPaletteStyleID,
                       QVariantMap{{kUseDefault, false}, {QStringLiteral("Columns"), 3}});
    QVPreferences::Set(QVPreferences::kGlobalMacroPaletteStyleID, QVariantMap{{QStringLiteral("Size"), 40}});

    const ThemedPaletteInfo conflict(Kind::kConflict);
    EXPECT_FALSE(conflict.mShrink);
    EXPECT_EQ(conflict.mSize, 20);
    EXPECT_FALSE(conflict.mUseDefaultInstead);

    ThemedPaletteInfo applications = Fresh(false);
    applications.mColumns = 3;
    EXPECT_EQ(ThemedPaletteInfo(Kind::kApplications), applications);

    // Stored marked: the Default kind's values, but a kind itself never stands for the default.
    EXPECT_EQ(ThemedPaletteInfo(Kind::kGlobal), Fresh(false));

    // Read once: a later change of the preference is not seen without the live-edit message.
    QVPreferences::Set(QVPreferences::kConflictMacroPaletteStyleID,
                       QVariantMap{{kUseDefault, false}, {QStringLiteral("Size"), 64}});
    EXPECT_EQ(ThemedPaletteInfo(Kind::kConflict).mSize, 20);
}

TEST_F(ThemedPaletteInfoTest, UIDsAndResolvingTheMark)
{
    EXPECT_EQ(ThemedPaletteInfo::UID(0), QStringLiteral("ThemedPaletteInfo-Default"));
    EXPECT_EQ(ThemedPaletteInfo::UID(1), QStringLiteral("ThemedPaletteInfo-Global"));
    EXPECT_EQ(ThemedPaletteInfo::UID(2), QStringLiteral("ThemedPaletteInfo-Conflict"));
    EXPECT_EQ(ThemedPaletteInfo::UID(3), QStringLiteral("ThemedPaletteInfo-Applications"));
    EXPECT_EQ(ThemedPaletteInfo::UID(7), QStringLiteral("ThemedPaletteInfo-Default"));
    EXPECT_EQ(ThemedPaletteInfo::UID(-1), QStringLiteral("ThemedPaletteInfo-Default"));

    QVPreferences::Set(QVPreferences::kDefaultMacroPaletteStyleID,
                       QVariantMap{{kUseDefault, false}, {QStringLiteral("Opacity"), 60}});
    ThemedPaletteInfo own = Fresh(false);
    own.mSize = 30;
    ThemedPaletteInfo unchanged = own;
    unchanged.UpdateForDefault();
    EXPECT_EQ(unchanged, own);

    ThemedPaletteInfo marked = own;
    marked.mUseDefaultInstead = true;
    marked.UpdateForDefault();
    ThemedPaletteInfo expected = Fresh(false);
    expected.mOpacity = 60;
    EXPECT_EQ(marked, expected);
}

TEST_F(ThemedPaletteInfoTest, LiveEditsReplaceOnlyTheKindTheyName)
{
    ASSERT_TRUE(TestSupport::PrivateBus());
    // The first construction of a kind starts observing.
    ASSERT_EQ(ThemedPaletteInfo(Kind::kGlobal).mShrink, true);
    const QVariantMap value{{kUseDefault, false}, {QStringLiteral("Size"), 48}, {QStringLiteral("Theme"), QStringLiteral("Sunset")}};
    auto post = [](const QVariantMap& userInfo)
    {
        XNotificationCenter::PostNotification(QStringLiteral("QV_ThemeEditorChanged"), userInfo);
        ASSERT_TRUE(TestSupport::DrainBus());
    };

    // A group's UID, and messages missing a key, change no kind.
    post({{QStringLiteral("UID"), QStringLiteral("0C1D2E3F-0000-0000-0000-000000000001")}, {QStringLiteral("Value"), value}});
    post({{QStringLiteral("Value"), value}});
    post({{QStringLiteral("UID"), QStringLiteral("ThemedPaletteInfo-Global")}});
    for (Kind kind : {Kind::kDefault, Kind::kGlobal, Kind::kConflict, Kind::kApplications})
        EXPECT_NE(ThemedPaletteInfo(kind).mSize, 48) << int(kind);

    post({{QStringLiteral("UID"), QStringLiteral("ThemedPaletteInfo-Global")}, {QStringLiteral("Value"), value},
          {kUseDefault, true}});
    ThemedPaletteInfo edited = Fresh(false);
    edited.mSize = 48;
    edited.mTheme = QStringLiteral("Sunset");
    EXPECT_EQ(ThemedPaletteInfo(Kind::kGlobal), edited);
    EXPECT_EQ(ThemedPaletteInfo(Kind::kDefault), Fresh(false));

    // An edit of a kind not read yet counts as its reading: the preference is not read after it.
    QVPreferences::Set(QVPreferences::kApplicationsMacroPaletteStyleID,
                       QVariantMap{{kUseDefault, false}, {QStringLiteral("Size"), 12}});
    ThemedPaletteInfo::ResetKindsForTesting();
    post({{QStringLiteral("UID"), QStringLiteral("ThemedPaletteInfo-Applications")}, {QStringLiteral("Value"), value}});
    EXPECT_EQ(ThemedPaletteInfo(Kind::kApplications), edited);
}
} // namespace
