// The summary of a whole macro and of a group in the editor as a user sees them: the editor
// started on a macro file written by another program (Python's plistlib), the macro and then its
// group chosen with a click from another X client, and the pane read over AT-SPI as a screen
// reader reads it.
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
// A macro with three triggers and an If holding a Switch and a For Each.
const char kWriteNestedMacroFile[] = R"PY(
import plistlib, sys
def comment(title):
    return {"MacroActionType": "Comment", "Title": title, "Text": ""}
calculation = {"ConditionList": [{"ConditionType": "Calculation", "Text": "2 > 1"}], "ConditionListMatch": "All"}
switch = {"MacroActionType": "Switch", "Source": "Text", "Text": "apple pie",
          "CaseEntries": [{"ConditionType": "Contains", "TestValue": "apple", "Actions": [comment("Fruit")]},
                          {"ConditionType": "Otherwise", "TestValue": "", "Actions": []}]}
loop = {"MacroActionType": "For", "Variable": "Item",
        "Collections": {"CollectionList": [{"CollectionType": "Range", "StartExpression": "1", "EndExpression": "3"}]},
        "Actions": [comment("Counted")]}
actions = [{"MacroActionType": "IfThenElse", "Conditions": calculation, "ThenActions": [switch, loop],
            "ElseActions": [comment("Never")]}]
triggers = [
    {"MacroTriggerType": "HotKey", "KeyCode": 0, "Modifiers": 256, "FireType": "Pressed"},
    {"MacroTriggerType": "TypedString", "TypedString": ";sig", "Case": "Remember", "SimulateDeletes": True},
    {"MacroTriggerType": "Folder", "Interest": {"Path": sys.argv[2], "UID2": "0E1D7A11-0000-4000-8000-0000000002F1",
                                                 "Observe": "Both", "ObserveWhen": "WaitCompletion"}},
]
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000201", "Name": "Summaries", "CreationDate": 788000000.0,
         "ToggleMacroUID": "0E1D7A11-0000-4000-8000-0000000002C1", "Activate": "WithPalette",
         "Macros": [
            {"UID": "0E1D7A11-0000-4000-8000-0000000002B1", "Name": "Nested", "CreationDate": 788000000.0,
             "ModificationDate": 788000000.0, "Triggers": triggers, "Actions": actions}]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F201",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";
} // namespace

TEST(EditorMacroSummary, ShowsTriggersNestedHeadingsAndTheGroupsBlocks)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString written = TestSupport::TestRoot() + QStringLiteral("/nested-macros.plist");
    const TestSupport::OutsideRun wrote =
        RunToEnd(OutsideProgram("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kWriteNestedMacroFile), written,
                                                      TestSupport::TestRoot() + QStringLiteral("/Watched")});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();

    // The pane is the editor's alone: the editor neither launches nor quits an engine.
    QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
    struct Restore
    {
        ~Restore() { QVPreferences::Remove(QVPreferences::kLeaveEngineAloneID); }
    } restore;
    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    const qint64 pid = editor.Process().processId();

    std::optional<XAXUIElement> pane;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (pane = TestSupport::ElementTitled(pid, QStringLiteral("Details"))).has_value(); }, 20))
        << "the editor has no area named Details";
    QString text;
    const auto paneShows = [&](const QString& wanted) {
        return RunMainLoopUntil(
            [&] {
                text = pane->GetAttributeValueAsString(QStringLiteral("AXValue"));
                return text.contains(wanted);
            },
            20);
    };

    // The group, chosen with a click on its name, lists its macro; the area shows the group's
    // palette activation block.
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, pid, QStringLiteral("Summaries")));
    ASSERT_TRUE(paneShows(QStringLiteral("Manually activated by an action."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Available in all applications."))) << text.toStdString();

    // The macro, chosen with a click on its name.
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, pid, QStringLiteral("Nested")));
    ASSERT_TRUE(paneShows(QStringLiteral("Triggered by any of the following:"))) << text.toStdString();
    for (const char* heading : {"Will execute the following actions:", "If all of the following are true",
                                "Execute the Following Actions:", "Otherwise, Execute the Following Actions:",
                                "If text contains \u201Capple\u201D, Execute the Following Actions:",
                                "Otherwise, Do Nothing.", "For Each Item in the Collection", "The numbers from 1 up to 3",
                                "Counted"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << heading << " missing from: " << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("{{")) || text.contains(QStringLiteral("{%"))) << text.toStdString();

    accessibility.Stop();
    ASSERT_TRUE(editor.Quit());
}
