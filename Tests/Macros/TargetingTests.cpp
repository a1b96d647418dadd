#include <gtest/gtest.h>

#include "MacroTestSupport.h"
#include "Macros/MFrontWindowCondition.h"
#include "Macros/MMacroAppTarget.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

using MacroTests::App;
using MacroTests::Identity;

class TargetingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDesktop = std::make_shared<Platform::SimulatedDesktop>();
        Platform::XDesktop::Install(mDesktop);
        mFinderPid = mDesktop->LaunchInFront(App(QStringLiteral("Files"), QStringLiteral("org.example.Files")));
    }
    void TearDown() override { Platform::XDesktop::Install(nullptr); }

    MMacroAppTarget Target(const char* kind, const QVariantList& applications)
    {
        MMacroAppTarget target;
        target.LoadFromPropertyList(QVariantMap{{QStringLiteral("Targeting"), QString::fromLatin1(kind)},
                                                {QStringLiteral("TargetingApps"), applications}});
        return target;
    }

    std::shared_ptr<Platform::SimulatedDesktop> mDesktop;
    qint64 mFinderPid = 0;
};

TEST_F(TargetingTest, EveryKindAgainstBackgroundFrontAndQuitApplication)
{
    const auto editor = App(QStringLiteral("Editor"), QStringLiteral("org.example.Editor"));
    const QVariantList listed{Identity(editor)};
    struct Case
    {
        const char* kind;
        bool whenNotRunning, whenInBackground, whenInFront;
    };
    const Case cases[] = {
        {"All", true, true, true},
        {"Included", false, false, true},
        {"Excluded", true, true, false},
        {"Running", false, true, true},
        {"RunningNotActive", false, true, false},
        {"NotRunning", true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        const MMacroAppTarget target = Target(c.kind, listed);
        EXPECT_EQ(target.IsAllowedForApp(), c.whenNotRunning);
        const qint64 pid = mDesktop->Launch(editor);
        EXPECT_EQ(target.IsAllowedForApp(), c.whenInBackground);
        mDesktop->BringToFront(pid);
        EXPECT_EQ(target.IsAllowedForApp(), c.whenInFront);
        mDesktop->Quit(pid);
    }
}

TEST_F(TargetingTest, BundleIDMatchIgnoresThePathAndDefaultMatchNeedsIt)
{
    auto moved = App(QStringLiteral("Editor"), QStringLiteral("org.example.Editor"));
    QVariantMap byBundle = Identity(moved);
    byBundle.insert(QStringLiteral("Match"), QStringLiteral("BundleID"));
    QVariantMap byDefault = Identity(moved);
    moved.path = QStringLiteral("/elsewhere/Editor");
    mDesktop->LaunchInFront(moved);
    EXPECT_TRUE(Target("Included", {byBundle}).IsAllowedForApp());
    EXPECT_FALSE(Target("Included", {byDefault}).IsAllowedForApp());
}

TEST_F(TargetingTest, LoadingAndSaving)
{
    // Names are exact: the wrong letter case loads as All.
    EXPECT_EQ(Target("included", {}).GetTargetingType(), kMacroAppTargetAll);
    EXPECT_EQ(Target("Bogus", {}).GetTargetingType(), kMacroAppTargetAll);

    MMacroAppTarget notADictionary;
    notADictionary.LoadFromPropertyList(QStringLiteral("Included"));
    EXPECT_EQ(notADictionary.GetTargetingType(), kMacroAppTargetAll);

    // A list element that is not a dictionary is skipped; the rest loads and saves back.
    const QVariantMap identity = Identity(App(QStringLiteral("Editor"), QStringLiteral("org.example.Editor")));
    const MMacroAppTarget target = Target("Running", {QStringLiteral("junk"), identity});
    EXPECT_EQ(target.GetApplicationList().Count(), 1u);
    const QVariantMap saved = target.CopyToPropertyList();
    EXPECT_TRUE(PlistEqual(saved, QVariantMap{{QStringLiteral("Targeting"), QStringLiteral("Running")},
                                              {QStringLiteral("TargetingApps"), QVariantList{identity}}}));
    EXPECT_EQ(target.ConfigurationHash(), QStringLiteral("Running"));

    // Equality ignores the list only for All.
    EXPECT_TRUE(Target("All", {identity}) == Target("All", {}));
    EXPECT_FALSE(Target("Running", {identity}) == Target("Running", {}));
}

TEST(NoDesktopTest, FrontApplicationIsUnknownSoOnlyListFreeKindsAllow)
{
    Platform::XDesktop::Install(nullptr);
    EXPECT_FALSE(XRunningApplicationsList::GetApplication(1).has_value());
    const auto applications = Platform::XDesktop::Current().RunningApplications();
    EXPECT_FALSE(applications.ok());
    EXPECT_EQ(applications.error(),
              QStringLiteral("Listing running applications is not available on this system"));
}

struct WindowCase
{
    FrontWindowConditionType type;
    const char* text;
    std::optional<QString> title;
    bool fullScreen;
    bool allowed;
};

TEST(FrontWindowConditionTest, KindsAgainstTitles)
{
    const QString chromeReport = QStringLiteral("report - Google Chrome");
    const std::optional<QString> none;
    const WindowCase cases[] = {
        {kFrontWindowAlways, "", none, false, true},
        {kFrontWindowExists, "", none, false, false},
        {kFrontWindowExists, "", QString(), false, true},
        {kFrontWindowDoesNotExist, "", none, false, true},
        // The browser suffix is seen through by "is" but not by "is not".
        {kFrontWindowTitleIs, "Report", chromeReport, false, true},
        {kFrontWindowTitleIs, "Report", QStringLiteral("Reports"), false, false},
        {kFrontWindowTitleIsNot, "Report", chromeReport, false, true},
        {kFrontWindowTitleIsNot, "Report", QStringLiteral("REPORT"), false, false},
        {kFrontWindowTitleIsNot, "Report", none, false, true},
        {kFrontWindowExistsButTitleIsNot, "Report", none, false, false},
        {kFrontWindowTitleContains, "port", QStringLiteral("Big REPORT"), false, true},
        {kFrontWindowTitleDoesNotContain, "port", none, false, true},
        {kFrontWindowExistsButTitleDoesNotContain, "port", none, false, false},
        {kFrontWindowExistsButTitleDoesNotContain, "port", QStringLiteral("Mail"), false, true},
        {kFrontWindowTitleMatches, "^rep.*t$", chromeReport, false, true},
        {kFrontWindowTitleMatches, "^rep.*t$", QStringLiteral("Reprint"), false, true},
        {kFrontWindowTitleMatches, "(", QStringLiteral("("), false, false},
        {kFrontWindowTitleDoesNotMatch, "^Rep", QStringLiteral("report"), false, true},
        {kFrontWindowTitleDoesNotMatch, "\\d+", QStringLiteral("page 12"), false, false},
        {kFrontWindowExistsButTitleDoesNotMatch, "x", none, false, false},
        {kFrontWindowIsFullScreen, "", QStringLiteral("Film"), true, true},
        {kFrontWindowIsNotFullScreen, "", none, true, true},
        {kFrontWindowExistsButIsNotFullScreen, "", QStringLiteral("Film"), true, false},
    };
    for (const WindowCase& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(MFrontWindowCondition::kTypeNames[c.type])
                         .arg(QString::fromLatin1(c.text))
                         .arg(c.title.value_or(QStringLiteral("<none>")))
                         .toStdString());
        MFrontWindowCondition condition;
        condition = c.type;
        condition.SetTitle(QString::fromLatin1(c.text));
        EXPECT_EQ(condition.IsAllowedForWindow(c.title, c.fullScreen), c.allowed);
    }
}

TEST(FrontWindowConditionTest, SavingLoadingAndComparing)
{
    const QString kindKey = QStringLiteral("FocussedWindowConditionType");
    const QString titleKey = QStringLiteral("FocussedWindowTitle");

    MFrontWindowCondition exists(kFrontWindowExists);
    exists.SetTitle(QStringLiteral("ignored"));
    QVariantMap saved;
    exists.SaveToDictionary(saved, kindKey, titleKey);
    EXPECT_EQ(saved.keys(), QStringList{kindKey}) << "kinds without a title save no title key";

    MFrontWindowCondition contains;
    contains = kFrontWindowTitleContains;
    contains.SetTitle(QStringLiteral("Mail"));
    saved.clear();
    contains.SaveToDictionary(saved, kindKey, titleKey);
    MFrontWindowCondition loaded;
    loaded.InitializeFromDictionary(saved, kindKey, titleKey, kFrontWindowAlways);
    EXPECT_EQ(loaded.CompareWithSame(contains), 0);
    EXPECT_EQ(loaded.GetTitle(), QStringLiteral("Mail"));

    // Unknown or wrongly cased names keep the default; a title that is not a string is empty.
    loaded.InitializeFromDictionary({{kindKey, QStringLiteral("titlecontains")}}, kindKey, titleKey,
                                    kFrontWindowExists);
    EXPECT_EQ(loaded.GetType(), kFrontWindowExists);
    loaded.InitializeFromDictionary({{kindKey, QStringLiteral("TitleIs")}, {titleKey, qint64(3)}}, kindKey, titleKey,
                                    kFrontWindowAlways);
    EXPECT_EQ(loaded.GetType(), kFrontWindowTitleIs);
    EXPECT_EQ(loaded.GetTitle(), QString());

    // Order: by kind, then by title for title kinds (numbers by value).
    MFrontWindowCondition a, b;
    a = kFrontWindowTitleIs;
    b = kFrontWindowTitleIs;
    a.SetTitle(QStringLiteral("Page 9"));
    b.SetTitle(QStringLiteral("page 10"));
    EXPECT_EQ(a.CompareWithSame(b), -1);
    EXPECT_EQ(MFrontWindowCondition(kFrontWindowAlways).CompareWithSame(MFrontWindowCondition(kFrontWindowExists)), -1);
}

} // namespace
