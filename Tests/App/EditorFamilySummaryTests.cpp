// The summaries of the variable, text, clipboard, macro-control and engine-control actions as a
// user sees them: the editor started on a macro file written by another program (Python's
// plistlib) with one macro per family, each macro chosen with a click from another X client and
// the pane read over AT-SPI as a screen reader reads it.
#include <gtest/gtest.h>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;
using TestSupport::RunToEnd;

namespace
{
const char kWriteFamilyMacros[] = R"PY(
import plistlib, sys
def macro(n, name, actions):
    return {"UID": "0E1D7A11-0000-4000-8000-0000000003B%d" % n, "Name": name, "CreationDate": 788000000.0,
            "ModificationDate": 788000000.0, "Triggers": [], "Actions": actions}
variables = [
    {"MacroActionType": "SetVariableToText", "Variable": "Log Lines", "Where": "Append", "Text": "next line"},
    {"MacroActionType": "SetVariablesToJSON", "Prefix": "", "ReplaceAllKeys": True, "Text": "payload"},
    {"MacroActionType": "SetDictionaryValue", "Dictionary": "Prices", "Key": "Tea", "Value": "three"},
]
text = [
    {"MacroActionType": "SearchReplace", "Source": "Clipboard", "Destination": "Variable",
     "DestinationVariable": "Out", "Action": "IgnoreCaseString", "Which": "First", "Search": "cats", "Replace": "dogs"},
    {"MacroActionType": "Substring", "Source": "Clipboard", "Destination": "Source", "StringRangeType": "FromTo",
     "First": "3", "Second": "7", "Delete": False},
]
clipboard = [
    {"MacroActionType": "PasteByName", "Sort": False, "AllowMultiple": True, "InitialSearch": "invoice"},
    {"MacroActionType": "RemoveClipboardFlavors", "RemoveMode": "RemoveExcept", "Text": "text/plain"},
]
macro_control = [
    {"MacroActionType": "TriggerByName"},
    {"MacroActionType": "ExecuteMacro", "MacroUID": "0E1D7A11-0000-4000-8000-0000000003B1", "UseParameter": True,
     "Parameter": "from the caller"},
]
engine_control = [
    {"MacroActionType": "ShowPaletteOfMacros"},
    {"MacroActionType": "SetNextEngineWindow", "Action": "CenterWindowAt", "HorizontalExpression": "40",
     "VerticalExpression": "60"},
]
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000301", "Name": "Families", "CreationDate": 788000000.0,
         "Macros": [macro(1, "Variables Family", variables), macro(2, "Text Family", text),
                    macro(3, "Clipboard Family", clipboard), macro(4, "Macro Control Family", macro_control),
                    macro(5, "Engine Control Family", engine_control)]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F301",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";
} // namespace

TEST(EditorFamilySummary, EachFamilysActionsShowTheirTitlesAndBodies)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString written = TestSupport::TestRoot() + QStringLiteral("/family-macros.plist");
    const TestSupport::OutsideRun wrote =
        RunToEnd(OutsideProgram("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kWriteFamilyMacros), written});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();

    QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
    struct Restore
    {
        ~Restore() { QVPreferences::Remove(QVPreferences::kLeaveEngineAloneID); }
    } restore;
    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    const qint64 pid = editor.Process().processId();

    const auto mapped = [&] { return TestSupport::WindowViewable(display, QStringLiteral("Quavrel Editor")); };
    ASSERT_TRUE(RunMainLoopUntil(mapped, 20)) << "the editor's window never mapped";
    std::optional<XAXUIElement> pane;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (pane = TestSupport::ElementTitled(pid, QStringLiteral("Actions"))).has_value(); }, 20))
        << "the editor has no pane named Actions";

    struct Case
    {
        const char* macro;
        std::vector<const char*> shown;
    };
    const Case cases[] = {
        {"Variables Family",
         {"Append Text to Variable \u201CLog Lines\u201D", "next line", "Set Variables with Prefix \u201C\u201D to JSON (Compact)",
          "payload", "Set Dictionary \u201CPrices\u201D Key \u201CTea\u201D", "three"}},
        {"Text Family",
         {"Search the system clipboard for Text (Ignoring Case) and Replace the First", "Search for \u201Ccats\u201D",
          "Replace with \u201Cdogs\u201D", "Save to variable \u201COut\u201D.", "Get the characters from position 3 to position 7."}},
        {"Clipboard Family",
         {"Default search: invoice.", "Allowing multiple selections.", "Remove all flavors except:", "text/plain"}},
        {"Macro Control Family", {"All active macros.", "With parameter: from the caller"}},
        {"Engine Control Family", {"No macros.", "At: 40 horizontally, 60 vertically."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.macro);
        std::optional<XAXUIElement> row;
        ASSERT_TRUE(RunMainLoopUntil([&] { return (row = TestSupport::ElementTitled(pid, QString::fromUtf8(c.macro))).has_value(); }, 20))
            << "no row titled " << c.macro;
        ASSERT_TRUE(TestSupport::ClickOnElement(display, *row, 80));
        QString text;
        const bool shows = RunMainLoopUntil(
            [&] {
                text = pane->GetAttributeValueAsString(QStringLiteral("AXValue"));
                return text.contains(QString::fromUtf8(c.shown.front()));
            },
            20);
        ASSERT_TRUE(shows) << text.toStdString();
        for (const char* wanted : c.shown)
            EXPECT_TRUE(text.contains(QString::fromUtf8(wanted))) << wanted << " missing from: " << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("{{")) || text.contains(QStringLiteral("{%"))) << text.toStdString();
    }

    accessibility.Stop();
    ASSERT_TRUE(editor.Quit());
}
