// The whole-file undo in the editor program as a user starts it: on a macro file written by
// plistlib, on the private X server; a click from another X client changes a macro, Ctrl+Z
// pressed through xdotool takes it back, and the file on disk (read with plistlib) and the
// engine (asked through its own command line) follow both.
#include <gtest/gtest.h>

#include <QProcess>

#include "AccessibleTestApplication.h"
#include "LogTestSupport.h"
#include "Macros/MMacroPreferenceFile.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{
const char kUndoRunWriteFile[] = R"PY(
import plistlib, sys
def macro(uid, name, action_uid):
    return {"UID": uid, "Name": name, "CreationDate": 788000000.0, "ModificationDate": 788000000.0, "Triggers": [],
            "Actions": [{"MacroActionType": "Comment", "ActionUID": action_uid, "Title": name, "Text": ""}]}
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000101", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "ToggleMacroUID": "0E1D7A11-0000-4000-8000-0000000001C1", "Macros": []},
        {"UID": "0E1D7A11-0000-4000-8000-000000000102", "Name": "Undo Group", "CreationDate": 788000000.0,
         "ToggleMacroUID": "0E1D7A11-0000-4000-8000-0000000001C2", "Macros": [
            macro("0E1D7A11-0000-4000-8000-0000000001B1", "Undone Macro", 301),
            macro("0E1D7A11-0000-4000-8000-0000000001B2", "Kept Macro", 302)]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F101",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// "name=enabled" per macro, as plistlib reads the file.
const char kUndoRunReadFile[] = R"PY(
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
for g in root["MacroGroups"]:
    for m in g.get("Macros", []):
        print("%s=%s" % (m["Name"], m.get("IsActive", True)))
)PY";


QStringList UndoRunFileLines(const QString& path)
{
    return TestSupport::PythonLines(kUndoRunReadFile, {path});
}

// Whether the running engine has a macro of that name (its command line answers for it).
bool UndoRunEngineHas(const QString& name)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUAVREL_TEST_DEBUG"), QStringLiteral("1"));
    return TestSupport::RunToEnd(TestSupport::EngineProgram(),
                                 {QStringLiteral("--open-url"), QStringLiteral("qvtrigger://macro=") + name},
                                 environment)
               .exitCode == 0;
}
} // namespace

TEST(MacrosWindowUndoProgram, CtrlZTakesAClickedChangeBackInTheFileAndTheEngine)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString written = TestSupport::TestRoot() + QStringLiteral("/undo-macros.plist");
    const TestSupport::OutsideRun wrote = TestSupport::RunPython(kUndoRunWriteFile, {written});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();
    const QString macroFile = MMacroPreferenceFile::MacroFilePath();

    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    qint64 engine = 0;
    ASSERT_TRUE(editor.WaitForEngine(engine));
    const qint64 pid = editor.Process().processId();
    // The macro's group chosen lists it.
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, pid, QStringLiteral("Undo Group")));
    std::optional<XAXUIElement> row;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return (row = TestSupport::ElementTitled(pid, QStringLiteral("Undone Macro"))).has_value(); }, 20))
        << "the macro's row never showed";
    const QStringList atStart = {QStringLiteral("Undone Macro=True"), QStringLiteral("Kept Macro=True")};
    ASSERT_EQ(UndoRunFileLines(macroFile), atStart);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return UndoRunEngineHas(QStringLiteral("Undone%20Macro")); }, 10));

    // The window's Enable or Disable Macros button disables the selected macro; the save follows
    // a second later.
    const QStringList disabled = {QStringLiteral("Undone Macro=False"), QStringLiteral("Kept Macro=True")};
    ASSERT_TRUE(TestSupport::SwitchMacroInEditorWindow(display, pid, QStringLiteral("Undone Macro")));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return UndoRunFileLines(macroFile) == disabled; }, 10))
        << UndoRunFileLines(macroFile).join(u' ').toStdString();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return !UndoRunEngineHas(QStringLiteral("Undone%20Macro")); }, 10))
        << "the engine kept the disabled macro";

    // Ctrl+Z from another X client, to the window the clicks focused.
    const TestSupport::OutsideRun key =
        TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xdotool"),
                                  {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+z")});
    ASSERT_EQ(key.exitCode, 0) << key.output.toStdString();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return UndoRunFileLines(macroFile) == atStart; }, 10))
        << UndoRunFileLines(macroFile).join(u' ').toStdString();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return UndoRunEngineHas(QStringLiteral("Undone%20Macro")); }, 10))
        << "the engine did not reload the undone file";
    // The rows were rebuilt from the undone model: the new row shows the macro enabled.
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] {
            const std::optional<XAXUIElement> shown = TestSupport::ElementTitled(pid, QStringLiteral("Undone Macro"));
            return shown && shown->GetAttributeValueAsString(QStringLiteral("AXDescription")) ==
                                QStringLiteral("Macro");
        },
        10));

    editor.Process().terminate();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return editor.Process().state() == QProcess::NotRunning; }, 20));
    EXPECT_EQ(editor.Process().exitCode(), 0);
    TestSupport::QuitEnginesOnThisBus();
}
