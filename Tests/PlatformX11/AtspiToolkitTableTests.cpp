// One table of menu and button cases run by the engine program, started as a user starts it, on
// the private X server with the accessibility bus, against the GTK 3 test program and the Qt one:
// both have the same menus and buttons, in their toolkits' own accessibility trees (a GTK menu-bar
// entry's items are its own children; Qt puts a menu element between). The macro runs the table
// ten times in a row; every run must give the same answers, and the programs' own output says
// what was pressed.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "AccessibleTestApplication.h"
#include "LogTestSupport.h"
#include "MFramework/XAXApplicationElement.h"
#include "MFramework/XAXMenuItemElement.h"
#include "MFramework/XAXWindowElement.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

using Platform::AccessibleElement;
using TestSupport::AccessibleTestApplication;
using TestSupport::AccessibleToolkit;
using TestSupport::RunMainLoopUntil;

namespace
{

constexpr int kTableRuns = 10;

class ToolkitTableAccessibility
{
public:
    ToolkitTableAccessibility()
    {
        mAccessibility = Platform::AtspiAccessibility::Start();
        Platform::Accessibility::Install(mAccessibility);
    }
    ~ToolkitTableAccessibility() { Platform::Accessibility::Install(nullptr); }
    explicit operator bool() const { return mAccessibility->WaitUntilConnected(30); }

private:
    std::shared_ptr<Platform::AtspiAccessibility> mAccessibility;
};

// Waits until the registry lists the program and its window is the active one.
bool WaitForToolkitProgramInFront(const AccessibleTestApplication& program)
{
    return RunMainLoopUntil(
        [&]
        {
            const XAXWindowElement window = XAXApplicationElement(program.ProcessIdentifier()).GetFocusedOrMainWindow();
            return !window.IsEmpty() &&
                   Platform::Accessibility::Current().FrontProcessIdentifier() == program.ProcessIdentifier() &&
                   !XAXApplicationElement(program.ProcessIdentifier()).GetMenuBar().IsEmpty();
        },
        20);
}

QVariantMap TableLog(const QString& text)
{
    return {{"MacroActionType", "Log"}, {"Text", text}};
}

QVariantMap TableSelect(const QStringList& path)
{
    return {{"MacroActionType", "SelectMenuItem"}, {"Menu", path}, {"TargetingType", "Front"},
            {"TargetApplication", QVariantMap()}, {"StopOnFailure", false}};
}

QVariantMap TablePress(const QString& name)
{
    return {{"MacroActionType", "PressButton"}, {"ButtonName", name}, {"StopOnFailure", false}};
}

QVariantMap TableMenuCondition(const QString& path, const QString& kind)
{
    return {{"ConditionType", "Menu"},
            {"MenuTitle", path},
            {"MenuConditionSelectionType", "Path"},
            {"MenuConditionType", kind}};
}

QVariantMap TableButtonCondition(const QString& name, const QString& selection, const QString& kind)
{
    return {{"ConditionType", "Button"},
            {"ButtonTitle", name},
            {"ButtonConditionSelectionType", selection},
            {"ButtonConditionType", kind}};
}

QVariantMap TableConditions(const QVariantMap& condition)
{
    return {{"ConditionList", QVariantList{condition}}, {"ConditionListMatch", "All"}};
}

// Logs "<label> yes" or "<label> no" by the condition.
QVariantMap TableIf(const QVariantMap& condition, const QString& label)
{
    return {{"MacroActionType", "IfThenElse"},
            {"Conditions", TableConditions(condition)},
            {"ThenActions", QVariantList{TableLog(label + " yes")}},
            {"ElseActions", QVariantList{TableLog(label + " no")}}};
}

// Waits (at most 5 s, going on afterwards) until the condition holds: a pressed control changes
// once its program has handled the press, which toolkits do after answering it.
QVariantMap TablePauseUntil(const QVariantMap& condition)
{
    return {{"MacroActionType", "PauseUntil"},
            {"Conditions", TableConditions(condition)},
            {"ReduceCPUUsage", false},
            {"TimeOutPeriod", 5.0},
            {"TimeOutAbortsMacro", false},
            {"NotifyOnTimeOut", false}};
}

// The parts of the table, each a test of its own so that each stays well inside a test's time
// on a loaded machine (the Qt bridge answers slowly: its buttons once took most of a minute).
enum class TablePart
{
    Menus,
    Buttons,
    Toggles,
};

// The table, as one run of the macro's loop. Each entry's program line, log line or failure is
// expected once per run.
QVariantList ToolkitTableActions(TablePart part)
{
    const QVariantMap lateDisabled = TableMenuCondition("View > Late Item", "ExistsButIsNotEnabled");
    const QVariantMap wrapMarked = TableMenuCondition("View > Word Wrap", "IsMarked");
    const QVariantMap wrapUnmarked = TableMenuCondition("View > Word Wrap", "IsNotMarked");
    if (part == TablePart::Menus)
        return {
        TableIf(lateDisabled, "late item disabled"),
        // Paths of two, three and four titles; an ellipsis written as three full stops;
        // alternatives of which the second is there.
        TableSelect({"File", "New"}),
        TableSelect({"File", "Open Recent", "Beta"}),
        TableSelect({"File", "Open Recent", "Deeper", "Gamma"}),
        TableSelect({"File", "Open..."}),
        TableSelect({"View", "Zoom Out|Zoom In"}),
        TableSelect({"File", "Revert"}),
        TableSelect({"File", "Nothing"}),
        // A check item toggled, and its mark read after each change.
        TableSelect({"View", "Word Wrap"}),
        TablePauseUntil(wrapMarked),
        TableIf(wrapMarked, "wrap marked"),
        TableSelect({"View", "Word Wrap"}),
        TablePauseUntil(wrapUnmarked),
        TableIf(wrapMarked, "wrap marked"),
        // An item enabled a moment after it is armed, waited for and chosen.
        TableSelect({"View", "Arm Late Item"}),
        TablePauseUntil(TableMenuCondition("View > Late Item", "IsEnabled")),
        TableSelect({"View", "Late Item"}),
        TableIf(TableMenuCondition("File > Revert", "ExistsButIsNotEnabled"), "revert disabled"),
        TableIf(TableMenuCondition("File > Open Recent > Deeper > Gamma", "IsEnabled"), "gamma enabled"),
    };
    if (part == TablePart::Buttons)
        return {
            // Buttons: the second of two named alike, a plain one, a disabled one.
            TablePress("OK[2]"),
            TablePress("Cancel"),
            TablePress("Don't Save"),
            TableIf(TableButtonCondition("OK[2]", "VaguelyEqual", "IsEnabled"), "second OK enabled"),
            TableIf(TableButtonCondition("Don't Save", "Is", "ExistsButIsNotEnabled"), "don't save disabled"),
            TableIf(TableButtonCondition("Cancel", "Is", "IsEnabled"), "cancel enabled"),
        };
    return {
        // A toggle, a check box and radio buttons pressed, their state read after each press.
        TablePress("Pin"),
        TablePauseUntil(TableButtonCondition("Pin", "Is", "IsOn")),
        TableIf(TableButtonCondition("Pin", "Is", "IsOn"), "pin on"),
        TablePress("Pin"),
        TablePauseUntil(TableButtonCondition("Pin", "Is", "IsOff")),
        TableIf(TableButtonCondition("Pin", "Is", "IsOff"), "pin off"),
        TablePress("Remember me"),
        TablePauseUntil(TableButtonCondition("Remember me", "Is", "IsOn")),
        TableIf(TableButtonCondition("Remember me", "Is", "IsOn"), "remember on"),
        TablePress("Remember me"),
        TablePauseUntil(TableButtonCondition("Remember me", "Is", "IsOff")),
        TableIf(TableButtonCondition("Remember me", "Is", "IsOff"), "remember off"),
        TablePress("Large"),
        TablePauseUntil(TableButtonCondition("Large", "Is", "IsOn")),
        TableIf(TableButtonCondition("Small", "Is", "IsOff"), "small off"),
        TablePress("Small"),
        TablePauseUntil(TableButtonCondition("Small", "Is", "IsOn")),
        TableIf(TableButtonCondition("Large", "Is", "IsOff"), "large off"),
    };
}

class AtspiToolkitTable : public ::testing::TestWithParam<AccessibleToolkit>
{
};

class AtspiToolkitTableRuns : public ::testing::TestWithParam<std::tuple<AccessibleToolkit, TablePart>>
{
};

TEST_P(AtspiToolkitTableRuns, TheEngineAnswersAlikeEveryRun)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const auto [toolkit, part] = GetParam();
    if (toolkit == AccessibleToolkit::Gtk)
    {
        QV_REQUIRE_GTK_TEST_PROGRAM();
    }
    ToolkitTableAccessibility accessibility;
    ASSERT_TRUE(accessibility);
    AccessibleTestApplication program(display, {}, toolkit);
    ASSERT_TRUE(program.WaitUntilReady());
    ASSERT_TRUE(WaitForToolkitProgramInFront(program)) << "the registry never listed the program's window";

    const QString uid = QStringLiteral("5A1E4B00-0000-4000-8000-0000000A1301");
    const QVariantMap loop{{"MacroActionType", "Repeat"},
                           {"CountExpression", QString::number(kTableRuns)},
                           {"Actions", ToolkitTableActions(part)}};
    const QVariantMap macro{{"Name", "Toolkit Table"},
                            {"UID", uid},
                            {"Triggers", QVariantList()},
                            {"Actions", QVariantList{loop, TableLog("Toolkit table done")}}};
    const QVariantMap root{
        {"MacroDefaultsVersion", qint64(1)},
        {"MacroPreferencesVersion", qint64(1)},
        {"PreferenceSaveUUID", "5A1E4B00-0000-4000-8000-00000000A130"},
        {"PreferenceSavedDate", "2026_12_18"},
        {"MacroGroups", QVariantList{QVariantMap{{"Name", "Toolkit Table"},
                                                {"UID", "5A1E4B00-0000-4000-8000-0000000A1300"},
                                                {"Macros", QVariantList{macro}}}}},
    };
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = root}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    TestSupport::EngineMacroRuns runs;
    const qsizetype before = TestSupport::LogLines().size();
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), uid}});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Toolkit Table")));
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::LogLines().contains("Log: Toolkit table done"); }, 50))
        << TestSupport::LogLines().mid(before).join('\n').toStdString();
    const QStringList lines = TestSupport::LogLines().mid(before);

    // Every answer, every run: the same.
    const QStringList answers =
        part == TablePart::Menus
            ? QStringList{"late item disabled yes", "wrap marked yes", "wrap marked no", "revert disabled yes",
                          "gamma enabled yes"}
        : part == TablePart::Buttons
            ? QStringList{"second OK enabled yes", "don't save disabled yes", "cancel enabled yes"}
            : QStringList{"pin on yes", "pin off yes", "remember on yes", "remember off yes", "small off yes",
                          "large off yes"};
    QStringList logged;
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("Log: ")) && line != QLatin1String("Log: Toolkit table done"))
            logged << line.mid(5);
    QStringList expected;
    for (int run = 0; run < kTableRuns; ++run)
        expected << answers;
    EXPECT_EQ(logged, expected) << lines.join('\n').toStdString();

    // Only what must fail failed, every run. (The program's name is its desktop's: the GTK one is
    // named after its interpreter.)
    QStringList failed;
    const QRegularExpression programName(QStringLiteral("failed: .* has no such menu item"));
    for (const QString& line : lines)
        if (line.startsWith("Action ") && line.contains(" failed: "))
            failed << line.mid(line.indexOf(" failed: ") + 9)
                          .replace(programName, QStringLiteral("failed: <program> has no such menu item"));
    QStringList expectedFailures;
    for (int run = 0; run < kTableRuns; ++run)
        if (part == TablePart::Menus)
            expectedFailures
                << QStringLiteral("Select Menu Item “File➤Revert” failed: the menu item is disabled (error -2)")
                << QStringLiteral("Select Menu Item “File➤Nothing” failed: <program> has no such menu item (error -2)");
        else if (part == TablePart::Buttons)
            expectedFailures << QStringLiteral("Press Button “Don't Save” failed: the button is disabled");
    EXPECT_EQ(failed, expectedFailures);

    // The program's own word for what was pressed, once per run.
    const QStringList pressed =
        part == TablePart::Menus
            ? QStringList{"menu File > New", "menu File > Open Recent > Beta", "menu File > Open Recent > Deeper > Gamma",
                          "menu File > Open…", "menu View > Zoom In", "menu View > Arm Late Item", "late item enabled",
                          "menu View > Late Item"}
        : part == TablePart::Buttons
            ? QStringList{"click OK 2", "click Cancel"}
            : QStringList{"toggle Pin 1", "toggle Pin 0", "check Remember me 1", "check Remember me 0",
                          "radio Large 1", "radio Small 1"};
    for (const QString& line : pressed)
    {
        // The program tells of a press once it has handled it, which may be after the engine has
        // read the control's new state and gone on.
        RunMainLoopUntil([&] { return program.Count(line) >= kTableRuns; }, 10);
        EXPECT_EQ(program.Count(line), kTableRuns) << line.toStdString();
    }
    EXPECT_EQ(program.Count(QStringLiteral("menu View > Word Wrap")), part == TablePart::Menus ? 2 * kTableRuns : 0);
    for (const char* line : {"click OK 1", "click Don't Save", "menu File > Revert"})
        EXPECT_EQ(program.Count(QString::fromUtf8(line)), 0) << line;
    EXPECT_TRUE(engine.Quit());
}

INSTANTIATE_TEST_SUITE_P(Toolkits, AtspiToolkitTableRuns,
                         ::testing::Combine(::testing::Values(AccessibleToolkit::Gtk, AccessibleToolkit::Qt),
                                            ::testing::Values(TablePart::Menus, TablePart::Buttons, TablePart::Toggles)),
                         [](const ::testing::TestParamInfo<std::tuple<AccessibleToolkit, TablePart>>& info)
                         {
                             const TablePart part = std::get<1>(info.param);
                             return std::string(TestSupport::ToolkitName(std::get<0>(info.param))) +
                                    (part == TablePart::Menus     ? "Menus"
                                     : part == TablePart::Buttons ? "Buttons"
                                                                  : "Toggles");
                         });
INSTANTIATE_TEST_SUITE_P(Toolkits, AtspiToolkitTable, ::testing::Values(AccessibleToolkit::Gtk, AccessibleToolkit::Qt),
                         [](const ::testing::TestParamInfo<AccessibleToolkit>& info)
                         { return std::string(TestSupport::ToolkitName(info.param)); });

} // namespace

namespace
{
// Menus and controls of both programs read in this process: the menu searches see one shape (GTK's
// entries have a menu of their own, as Qt's do).
TEST_P(AtspiToolkitTable, MenuSearchesSeeOneShape)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    if (GetParam() == AccessibleToolkit::Gtk)
    {
        QV_REQUIRE_GTK_TEST_PROGRAM();
    }
    ToolkitTableAccessibility accessibility;
    ASSERT_TRUE(accessibility);
    AccessibleTestApplication program(display, {}, GetParam());
    ASSERT_TRUE(program.WaitUntilReady());
    ASSERT_TRUE(WaitForToolkitProgramInFront(program));
    const XAXMenuBar menuBar = XAXApplicationElement(program.ProcessIdentifier()).GetMenuBar();
    ASSERT_FALSE(menuBar.IsEmpty());

    QStringList joined;
    for (const QStringList& path : menuBar.FindAllMenuPaths().value_or(QList<QStringList>()))
        if (path.first() != QLatin1String("Format"))
            joined << path.join('>');
    EXPECT_EQ(joined, (QStringList{"File>New", "File>Open…", "File>Open Recent>Alpha", "File>Open Recent>Beta",
                                   "File>Open Recent>Deeper>Gamma", "File>Close", "View>Zoom In", "View>Word Wrap",
                                   "View>Arm Late Item"}));
    const QStringList gammaPath{"File", "Open Recent", "Deeper", "Gamma"};
    const XAXMenuItemElement gamma(menuBar.CopyMenuItemWithPath(gammaPath));
    ASSERT_FALSE(gamma.IsEmpty());
    EXPECT_EQ(gamma.CopyPath(), gammaPath) << "a recorded path finds its item again";
    EXPECT_TRUE(gamma.IsEqual(menuBar.CopyMenuItemWithTitle(QStringLiteral("Gamma"))));
    EXPECT_TRUE(menuBar.CopyMenuItemWithTitle(QStringLiteral("Deeper")).IsEmpty()) << "an item with a menu is no leaf";
    EXPECT_TRUE(menuBar.CopyMenuItemWithPath(QStringList{"File", "New", "More"}).IsEmpty());
    uint32_t modifiers = 0;
    char16_t character = 0;
    const XAXMenuItemElement close(menuBar.CopyMenuItemWithPath(QStringList{"File", "Close"}));
    EXPECT_TRUE(close.GetMenuKeyCommand(modifiers, character));
    EXPECT_EQ(QChar(character).toUpper(), QChar(u'W'));
    EXPECT_EQ(modifiers, 0x0300u);

    const XAXUIElement revert(menuBar.CopyMenuItemWithPath(QStringList{"File", "Revert"}));
    ASSERT_FALSE(revert.IsEmpty());
    const QVResult<bool> revertEnabled = revert.ReadIsEnabled(true);
    ASSERT_TRUE(revertEnabled);
    EXPECT_FALSE(*revertEnabled);

}

} // namespace
