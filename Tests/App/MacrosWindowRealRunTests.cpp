// The three-column Macros window as a user meets it: the editor started on a macro file that
// another program (Python's plistlib) writes, the window's lists read over AT-SPI as a screen
// reader reads them, groups and macros chosen with clicks and the search typed from another X
// client, the window's title read from the X server.
#include <gtest/gtest.h>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{
const char kMwRealWriteMacros[] = R"PY(
import plistlib, sys
def macro(n, name):
    return {"UID": "0E1D7A11-0000-4000-8000-0000000005B%d" % n, "Name": name, "CreationDate": 788000000.0,
            "ModificationDate": 788000000.0, "Triggers": [],
            "Actions": [{"MacroActionType": "Comment", "ActionUID": 500 + n, "Title": "Step of " + name, "Text": ""}]}
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000501", "Name": "Fruit", "CreationDate": 788000000.0,
         "Macros": [macro(1, "Apple Pie"), macro(2, "Apricot Jam")]},
        {"UID": "0E1D7A11-0000-4000-8000-000000000502", "Name": "Tools", "CreationDate": 788000000.0,
         "Macros": [macro(3, "Hammer Time")]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F501",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// Whether the program has an element titled `title` that the screen reader is told it shows.
bool MwRealShowing(qint64 pid, const QString& title)
{
    const std::optional<XAXUIElement> element = TestSupport::ElementTitled(pid, title);
    QSizeF size;
    return element && element->GetSize(size) && size.width() > 0 && size.height() > 0;
}
} // namespace

TEST(MacrosWindowRealRun, GroupsChooseTheMacrosTheSearchFiltersThemAndTheTitleFollows)
{
    using TestSupport::RunMainLoopUntil;
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString written = TestSupport::TestRoot() + QStringLiteral("/three-columns.plist");
    const TestSupport::OutsideRun wrote = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kMwRealWriteMacros), written});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();

    // The window is the editor's alone: it neither launches nor quits an engine.
    QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
    struct Restore
    {
        ~Restore() { QVPreferences::Remove(QVPreferences::kLeaveEngineAloneID); }
    } restore;
    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
    ASSERT_TRUE(editor.WaitUntilLaunched()) << TestSupport::EditorLogLines().join(u'\n').right(4000).toStdString();
    const qint64 pid = editor.Process().processId();

    // A new window: the group list takes the focus and chooses its first row, whose macros the
    // macro list shows.
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::WindowViewable(display, TestSupport::EditorWindowTitle(QStringLiteral("Fruit"))); }, 20))
        << "the Macros window never mapped with its first group chosen; the windows: "
        << TestSupport::RunToEnd(TestSupport::OutsideProgram("xwininfo"),
                                 {QStringLiteral("-display"), display, QStringLiteral("-root"), QStringLiteral("-tree")})
               .output.toStdString();
    for (const char* row : {"Global Macro Group", "Fruit", "Tools", "Apple Pie", "Apricot Jam"})
        EXPECT_TRUE(RunMainLoopUntil([&] { return MwRealShowing(pid, QString::fromUtf8(row)); }, 20)) << "no row " << row;
    EXPECT_FALSE(MwRealShowing(pid, QStringLiteral("Hammer Time")));

    const struct
    {
        const char* click;
        std::vector<const char*> shown;
        std::vector<const char*> gone;
    } groups[] = {
        {"Tools", {"Hammer Time"}, {"Apple Pie", "Apricot Jam"}},
        {"Fruit", {"Apple Pie", "Apricot Jam"}, {"Hammer Time"}},
    };
    for (const auto& c : groups)
    {
        SCOPED_TRACE(c.click);
        std::optional<XAXUIElement> row = TestSupport::ElementTitled(pid, QString::fromUtf8(c.click));
        ASSERT_TRUE(row.has_value());
        ASSERT_TRUE(TestSupport::ClickOnElement(display, *row, 60));
        // The click rebuilds the macro list; the title names the chosen group.
        EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::WindowViewable(display, TestSupport::EditorWindowTitle(QString::fromUtf8(c.click))); }, 20));
        for (const char* name : c.shown)
            EXPECT_TRUE(RunMainLoopUntil([&] { return MwRealShowing(pid, QString::fromUtf8(name)); }, 20)) << name;
        for (const char* name : c.gone)
            EXPECT_TRUE(RunMainLoopUntil([&] { return !MwRealShowing(pid, QString::fromUtf8(name)); }, 20)) << name;
    }

    // A macro chosen: the title and the detail area follow it.
    std::optional<XAXUIElement> apricot = TestSupport::ElementTitled(pid, QStringLiteral("Apricot Jam"));
    ASSERT_TRUE(apricot.has_value());
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *apricot, 60));
    EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::WindowViewable(display, TestSupport::EditorWindowTitle(QStringLiteral("Apricot Jam"))); }, 20));
    std::optional<XAXUIElement> details;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (details = TestSupport::ElementTitled(pid, QStringLiteral("Details"))).has_value(); }, 20))
        << "the window has no area named Details";
    QString text;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            text = details->GetAttributeValueAsString(QStringLiteral("AXValue"));
            return text.contains(QStringLiteral("Step of Apricot Jam"));
        },
        20))
        << text.toStdString();

    // Typed into the search field: the macro that does not match goes behind the holder row.
    std::optional<XAXUIElement> search = TestSupport::ElementTitled(pid, QStringLiteral("Search Macros"));
    ASSERT_TRUE(search.has_value());
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *search));
    const TestSupport::OutsideRun typed = TestSupport::RunOnDisplay(
        display, TestSupport::OutsideProgram("xdotool"),
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("pie")});
    ASSERT_EQ(typed.exitCode, 0) << typed.output.toStdString();
    EXPECT_TRUE(RunMainLoopUntil([&] { return MwRealShowing(pid, QStringLiteral("1 Hidden Macro")); }, 20));
    EXPECT_TRUE(RunMainLoopUntil([&] { return !MwRealShowing(pid, QStringLiteral("Apricot Jam")); }, 20));
    EXPECT_TRUE(MwRealShowing(pid, QStringLiteral("Apple Pie")));
}
