#include <gtest/gtest.h>

#include <set>

#include <QRegularExpression>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/InterfaceControl/AActivateApplication.h"
#include "Actions/InterfaceControl/AApplicationLauncher.h"
#include "Actions/InterfaceControl/AApplyModifiersToApplication.h"
#include "Actions/InterfaceControl/AHideSpecificApplication.h"
#include "Actions/InterfaceControl/AManipulateWindow.h"
#include "Actions/InterfaceControl/AProgramSwitcher.h"
#include "Actions/InterfaceControl/AShowSpecificApplication.h"
#include "Actions/InterfaceControl/AWindowSwitcher.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Macros/MacroSummaries.h"
#include "LogTestSupport.h"
#include "MFramework/XApplicationList.h"

namespace
{
std::unique_ptr<HBaseAction> LoadApplicationAction(const char* type, QVariantMap settings)
{
    settings.insert(QStringLiteral("MacroActionType"), QString::fromLatin1(type));
    return HBaseAction::CreateFromPropertyList(settings);
}

XApplicationIdentifier TailIdentity()
{
    return XApplicationIdentifier(
        QVariant(QVariantMap{{"Name", "Tail"}, {"BundleIdentifier", "org.example.Tail"}}));
}

// The swatch's data URL differs with the colour; the rest of a switcher body is exact.
QString WithoutDataURLs(QString html)
{
    static const QRegularExpression url(QStringLiteral("src=\"data[^\"]*\""));
    return html.replace(url, QStringLiteral("src=URL"));
}

TEST(ApplicationActionSummary, TitlesSayWhetherExcludedApplicationsAreSpared)
{
    struct Case
    {
        const char* type;
        bool honour;
        const char* suffix;
    };
    const Case cases[] = {
        {"QuitAll", true, " Except Excluded Applications"},
        {"QuitOthers", false, " Including Excluded Applications"},
        {"HideAll", true, " Except Excluded Applications"},
        {"HideOthers", false, " Including Excluded Applications"},
        {"HideCurrent", true, ""},
        {"HideCurrent", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + (c.honour ? " honour" : " ignore"));
        const auto action = LoadApplicationAction(c.type, {{"HonorExcluded", c.honour}});
        ASSERT_TRUE(action);
        EXPECT_EQ(HBaseActionDescription::GetActionHTMLDescriptionString(*action),
                  action->GetActionDescriptionString() + QString::fromLatin1(c.suffix));
    }
    const auto hideAll = LoadApplicationAction("HideAll", {{"HonorExcluded", true}});
    EXPECT_EQ(HBaseActionDescription::GetActionHTMLDescriptionString(*hideAll),
              QStringLiteral("Hide All Except Excluded Applications"));
}

TEST(ApplicationActionSummary, ActivationAndLastApplicationBodies)
{
    struct Case
    {
        const char* type;
        QVariantMap settings;
        std::string body;
    };
    const Case cases[] = {
        {"ActivateApplication",
         {{"AllWindows", false}, {"ReopenWindows", false}, {"AlreadyActivatedActionType", "Normal"}},
         "\n \n \n Bring just one window to the front.<br />\n \n"},
        {"ActivateApplication",
         {{"AllWindows", true}, {"ReopenWindows", true}, {"AlreadyActivatedActionType", "SwitchToLast"}},
         "\n Reopen initial windows.<br />\n Bring all windows to the front.<br />\n \n"
         " If already at the front&#44; activate last application.<br />\n"},
        {"ActivateApplication",
         {{"AllWindows", true}, {"AlreadyActivatedActionType", "HideOthers"}},
         "\n \n Bring all windows to the front.<br />\n \n If already at the front&#44; hide other application.<br />\n"},
        {"ActivateApplication",
         {{"AllWindows", true}, {"AlreadyActivatedActionType", "Quit"}},
         "\n \n Bring all windows to the front.<br />\n \n If already at the front&#44; quit the application.<br />\n"},
        {"SwitchToLastApplication", {{"AllWindows", false}, {"ReopenWindows", true}},
         "\n Reopen initial windows.<br />\n Bring just one window to the front.<br />\n"},
        {"SwitchToLastApplication", {{"AllWindows", true}, {"ReopenWindows", false}}, "\n \n \n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        QVariantMap settings = c.settings;
        settings.insert("Application", TailIdentity().CopyToPropertyList());
        const auto action = LoadApplicationAction(c.type, settings);
        ASSERT_TRUE(action);
        EXPECT_EQ(HBaseActionDescription::GetActionExtraHTML(*action).toStdString(), c.body);
    }
    // Every already-active choice has its own line; none for Normal.
    std::set<QString> lines;
    for (int already = 0; already <= 6; ++already)
    {
        AActivateApplication action;
        action.SetAlreadyActivated(AlreadyActivatedActionType(already));
        lines.insert(HBaseActionDescription::GetActionExtraHTML(action));
    }
    EXPECT_EQ(lines.size(), 7u);
}

TEST(ApplicationActionSummary, WindowManipulationsSayHowFarAndWhere)
{
    struct Case
    {
        ManipulateWindowActionType manipulation;
        std::string line;
    };
    const Case cases[] = {
        {kManipulateWindowResizeWindowByPercent, "By: 10 percent horizontally, 20 percent vertically.<br />"},
        {kManipulateWindowResizeWindowBy, "By: 10 horizontally, 20 vertically.<br />"},
        {kManipulateWindowMoveWindowBy, "By: 10 horizontally, 20 vertically.<br />"},
        {kManipulateWindowResizeWindowTo, "To: 10 horizontally, 20 vertically.<br />"},
        {kManipulateWindowMoveWindowTo, "To: 10 horizontally, 20 vertically.<br />"},
        {kManipulateWindowMoveAndResize, "To: (10,20, 30,40)<br />"},
        {kManipulateWindowCenterWindowAt, "At: 10 horizontally, 20 vertically.<br />"},
        {kManipulateWindowCenterWindow, ""},
        {kManipulateWindowCloseWindow, ""},
        {kManipulateWindowSelectWindow, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(kManipulateWindowActionTypeNames[c.manipulation]);
        AManipulateWindow action;
        action.SetAction(c.manipulation);
        action.SetHorizontal("10");
        action.SetVertical("20");
        action.SetWidth("30");
        action.SetHeight("40");
        EXPECT_EQ(HBaseActionDescription::GetActionExtraHTML(action).toStdString(), "\n\n" + c.line + "\n");
    }
    AManipulateWindow inTail;
    inTail.SetAction(kManipulateWindowCenterWindow);
    ApplicationTarget target;
    target.SetKind(kApplicationTargetSpecific);
    target.SetTargetApplication(TailIdentity());
    inTail.SetTarget(target);
    const QString body = HBaseActionDescription::GetActionExtraHTML(inTail);
    EXPECT_TRUE(body.startsWith("\n<span class=\"IconTitle\">In</span> \n<img src=")) << body.toStdString();
    EXPECT_TRUE(body.endsWith("<span class=\"IconTitle\">Tail</span>\n<br />\n\n")) << body.toStdString();
}

TEST(ApplicationActionSummary, OnlyAContainedWindowNameMayBeAPattern)
{
    for (int targeting = 0; targeting <= 6; ++targeting)
    {
        SCOPED_TRACE(kManipulateWindowTargetTypeNames[targeting]);
        AManipulateWindow action;
        action.SetTargeting(ManipulateWindowTargetType(targeting));
        action.SetWindowName("Inbox.*");
        if (targeting == kManipulateWindowWindowNameContaining)
            EXPECT_EQ(action.ActionCouldBeRegExStrings(), QStringList{"Inbox.*"});
        else
            EXPECT_EQ(action.ActionCouldBeRegExStrings(), std::nullopt);
    }
}

TEST(ApplicationActionSummary, SwitcherBodies)
{
    AProgramSwitcher switcher;
    EXPECT_EQ(WithoutDataURLs(HBaseActionDescription::GetActionExtraHTML(switcher)).toStdString(),
              "\n Display in icon grid.<br />\n Icon size: 64<br />\n <span class=\"IconTitle\">Color: </span>"
              "<img src=URL alt=\"Swatch\" width=\"16\" height=\"16\" /><br />\n Sort by use order.<br />\n \n \n"
              " Mouse rollover enabled.<br />\n \n");
    const auto loaded = LoadApplicationAction("ProgramSwitcher", {{"WindowType", "VerticalList"},
                                                 {"SortOrder", "SortAlphabetical"},
                                                 {"SwitcherUnderMouse", true},
                                                 {"HideOthers", true},
                                                 {"MouseRollover", false},
                                                 {"IncludedApplications", QVariantList{TailIdentity().CopyToPropertyList()}}});
    XApplicationList included;
    included.Append(TailIdentity());
    EXPECT_EQ(WithoutDataURLs(HBaseActionDescription::GetActionExtraHTML(*loaded)),
              "\n Display in vertical list.<br />\n Icon size: 64<br />\n <span class=\"IconTitle\">Color: </span>"
              "<img src=URL alt=\"Swatch\" width=\"16\" height=\"16\" /><br />\n Sort alphabetically.<br />\n"
              " Place launcher under mouse.<br />\n Hide other applications when switching.<br />\n \n \n"
              " Always include these applications:<br />\n\t" +
                  WithoutDataURLs(MacroSummaries::ApplicationListDisplayHTML(included)) + "\n \n");

    AWindowSwitcher windows;
    EXPECT_EQ(WithoutDataURLs(HBaseActionDescription::GetActionExtraHTML(windows)).toStdString(),
              "\n <span class=\"IconTitle\">Color: </span><img src=URL alt=\"Swatch\" width=\"16\" height=\"16\" "
              "/><br />\n \n \n Mouse rollover enabled.<br />\n");
}

TEST(ApplicationActionSummary, LauncherNamesWhatItShows)
{
    struct Case
    {
        int mask;
        const char* display;
    };
    const Case cases[] = {
        {15, "applications&#44; utilities&#44; running applications&#44; recently quit applications"},
        {0, "nothing"},
        {1, "applications"},
        {10, "utilities&#44; recently quit applications"},
        {4, "running applications"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        const auto launcher = LoadApplicationAction("ApplicationLauncher", {{"ApplicationMask", c.mask}});
        ASSERT_TRUE(launcher);
        EXPECT_EQ(WithoutDataURLs(HBaseActionDescription::GetActionExtraHTML(*launcher)).toStdString(),
                  std::string("\n <span class=\"IconTitle\">Color: </span><img src=URL alt=\"Swatch\" width=\"16\" "
                              "height=\"16\" /><br />\n \n \n Display ") +
                      c.display + ".<br />\n \n \n");
    }
}

TEST(ApplicationActionSummary, NewTargetsGetTheFileManagerUnlessTheyNameOne)
{
    const XApplicationIdentifier fileManager = XApplicationIdentifier::FinderDefaultApplication();
    const auto check = [&](auto action) {
        SCOPED_TRACE(HActionTypeName(action.GetActionType()).toStdString());
        action.UpdateToDefaultValues(true);
        EXPECT_EQ(action.GetApplication(), fileManager);
        EXPECT_NE(action.GetActionUID(), 0);
        action.SetApplication(TailIdentity());
        action.UpdateToDefaultValues(false);
        EXPECT_EQ(action.GetApplication(), TailIdentity());
        action.UpdateToDefaultValues(true);
        EXPECT_EQ(action.GetApplication(), fileManager);
        action.SetApplication(XApplicationIdentifier());
        action.UpdateToDefaultValues(false);
        EXPECT_EQ(action.GetApplication(), fileManager);
    };
    check(AActivateApplication());
    check(AApplyModifiersToApplication());
    check(AHideSpecificApplication());
    check(AShowSpecificApplication());
}

TEST(ApplicationActionSummary, IconSizesOutsideTheRangeAreRefused)
{
    ScopedLogPreferences log({});
    AProgramSwitcher switcher;
    for (const int16_t size : {int16_t(16), int16_t(128), int16_t(96)})
    {
        switcher.SetIconSize(size);
        EXPECT_EQ(switcher.GetIconSize(), size);
    }
    EXPECT_TRUE(log.Lines().filter("Assertion Failed").isEmpty());
    for (const int16_t size : {int16_t(15), int16_t(129), int16_t(0), int16_t(-16)})
    {
        switcher.SetIconSize(size);
        EXPECT_EQ(switcher.GetIconSize(), 96);
    }
    EXPECT_FALSE(log.Lines().filter("Assertion Failed: ( inSize >= 16 ) && ( inSize <= 128 )").isEmpty());
    // A saved size outside the range keeps the default.
    EXPECT_EQ(static_cast<AProgramSwitcher&>(*LoadApplicationAction("ProgramSwitcher", {{"IconSize", 200}})).GetIconSize(), 64);
}

TEST(ApplicationActionSummary, SwitcherColoursAreKeptAsRGBCopies)
{
    const QColor hsv = QColor::fromHsv(120, 255, 255, 128);
    AProgramSwitcher program;
    AWindowSwitcher windows;
    AApplicationLauncher launcher;
    program.SetSwitcherColor(hsv);
    windows.SetSwitcherColor(hsv);
    launcher.SetSwitcherColor(hsv);
    for (const QColor& kept : {program.GetColour(), windows.GetColour(), launcher.GetColour()})
    {
        EXPECT_EQ(kept.spec(), QColor::Rgb);
        EXPECT_EQ(kept.rgba(), hsv.rgba());
    }
    // No colour: the swatch draws nothing.
    program.SetSwitcherColor(QColor());
    EXPECT_FALSE(program.GetColour().isValid());
    EXPECT_TRUE(HBaseActionDescription::GetActionExtraHTML(program).contains("<img src= alt=\"Swatch\""));
}
} // namespace
