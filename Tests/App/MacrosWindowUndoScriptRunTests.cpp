// A script's rename undone from the keyboard, in the editor program as a user starts it on the
// private X server and bus: a script in another process (gdbus) renames a macro while two Macros
// windows are open; the macro file (read with plistlib) holds the new name a second later, the
// engine reloads it, and both windows show it; Ctrl+Z pressed through xdotool puts the old name
// back in the file, and the engine reloads again; started again, the editor opens both windows.
#include <gtest/gtest.h>

#include <QProcess>

#include "AccessibleTestApplication.h"
#include "LogTestSupport.h"
#include "MFramework/XAXApplicationElement.h"
#include "Macros/MMacroPreferenceFile.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{
const char kRenameRunMacroUID[] = "0E1D7A11-0000-4000-8000-0000000005B1";

const char kRenameRunWriteFile[] = R"PY(
import plistlib, sys
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000501", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "ToggleMacroUID": "0E1D7A11-0000-4000-8000-0000000005C1", "Macros": []},
        {"UID": "0E1D7A11-0000-4000-8000-000000000502", "Name": "Rename Group", "CreationDate": 788000000.0,
         "ToggleMacroUID": "0E1D7A11-0000-4000-8000-0000000005C2", "Macros": [
            {"UID": sys.argv[2], "Name": "Old Name", "CreationDate": 788000000.0,
             "ModificationDate": 788000000.0, "Triggers": [],
             "Actions": [{"MacroActionType": "Comment", "ActionUID": 501, "Title": "note", "Text": ""}]}]},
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

// The names of the macros, as plistlib reads the file.
const char kRenameRunReadFile[] = R"PY(
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
for g in root["MacroGroups"]:
    for m in g.get("Macros", []):
        print(m["Name"])
)PY";


QStringList RenameRunFileNames(const QString& path)
{
    return TestSupport::PythonLines(kRenameRunReadFile, {path});
}

TestSupport::OutsideRun RenameRunBus(const QString& destination, const QString& method, const QString& arguments)
{
    return TestSupport::RunToEnd(TestSupport::OutsideProgram("gdbus"),
                                 {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                  QStringLiteral("com.tollmere.quavrel.") + destination, QStringLiteral("--object-path"),
                                  QStringLiteral("/com/tollmere/quavrel/") + destination, QStringLiteral("--method"),
                                  QStringLiteral("com.tollmere.quavrel.%1.%2").arg(destination, method), arguments});
}

// Whether the engine has a macro of that name: it runs it when asked, and refuses otherwise.
bool RenameRunEngineHas(const QString& name)
{
    return RenameRunBus(QStringLiteral("engine"), QStringLiteral("OpenURL"),
                        QStringLiteral("{'direct': <'qvtrigger://macro=%1'>}").arg(name))
               .exitCode == 0;
}

int RenameRunEngineReloads()
{
    return int(TestSupport::EngineLogLines().filter(QStringLiteral("Reload times (us)")).size());
}

// The rows titled `name` that the editor's windows show to a screen reader.
int RenameRunRows(qint64 pid, const QString& name)
{
    QList<std::pair<QString, XAXUIElement>> elements;
    TestSupport::WalkElements(XAXApplicationElement(pid), 0, elements);
    int rows = 0;
    for (const auto& [title, element] : elements)
        if (title == name || title.startsWith(name + QStringLiteral(". ")))
            ++rows;
    return rows;
}

// The editor's Macros windows the X server shows.
int RenameRunWindows(const QString& display)
{
    const TestSupport::OutsideRun found =
        TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xdotool"),
                                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                   QStringLiteral("^Quavrel Editor( \u2014 |$)")});
    return found.exitCode == 0 ? int(found.output.split(u'\n', Qt::SkipEmptyParts).size()) : 0;
}

::testing::AssertionResult RenameRunKey(const QString& display, const QString& keys)
{
    const TestSupport::OutsideRun key = TestSupport::RunOnDisplay(
        display, TestSupport::OutsideProgram("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
    if (key.exitCode != 0)
        return ::testing::AssertionFailure() << "xdotool: " << key.output.toStdString();
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(MacrosWindowUndoScriptRun, AScriptsRenameIsSavedForTheEngineAndCtrlZTakesItBack)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    const QString written = TestSupport::TestRoot() + QStringLiteral("/rename-macros.plist");
    const TestSupport::OutsideRun wrote =
        TestSupport::RunPython(kRenameRunWriteFile, {written, QString::fromLatin1(kRenameRunMacroUID)});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();
    const QString macroFile = MMacroPreferenceFile::MacroFilePath();

    // The engine runs first, as after a login, and logs each reload of the macro file.
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = written}, QStringLiteral("ReloadTiming")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [] { return !TestSupport::EditorLogLines().filter(QStringLiteral("Engine is already running")).isEmpty(); }, TestSupport::kColdStartSeconds))
        << "the editor did not find the running engine";
    const qint64 pid = editor.Process().processId();
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, pid, QStringLiteral("Rename Group")));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return RenameRunRows(pid, QStringLiteral("Old Name")) == 1; }, 20));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return RenameRunEngineHas(QStringLiteral("Old%20Name")); }, 10));

    // A second window from the New Editor Window command's keys (Command-Option-N); it opens as
    // the first one was and is key.
    ASSERT_TRUE(RenameRunKey(display, QStringLiteral("ctrl+alt+n")));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return RenameRunWindows(display) == 2; }, 20));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return RenameRunRows(pid, QStringLiteral("Old Name")) == 2; }, 20))
        << "the new window does not list the macro";

    const int reloadsBefore = RenameRunEngineReloads();
    const TestSupport::OutsideRun renamed = RenameRunBus(
        QStringLiteral("editor"), QStringLiteral("Set"),
        QStringLiteral("{'direct': <{'key': <'macros'>, 'uniqueID': <'%1'>}>, 'property': <'name'>, 'to': <'New Name'>}")
            .arg(QString::fromLatin1(kRenameRunMacroUID)));
    ASSERT_EQ(renamed.exitCode, 0) << renamed.output.toStdString();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return RenameRunFileNames(macroFile) == QStringList{QStringLiteral("New Name")}; }, 10))
        << RenameRunFileNames(macroFile).join(u' ').toStdString();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return RenameRunEngineReloads() > reloadsBefore; }, 10))
        << "the engine logged no reload";
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return RenameRunEngineHas(QStringLiteral("New%20Name")); }, 10));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return RenameRunRows(pid, QStringLiteral("New Name")) == 2; }, 20))
        << "not both windows show the new name";

    // Ctrl+Z from another X client, to the key window.
    const int reloadsAfterRename = RenameRunEngineReloads();
    ASSERT_TRUE(RenameRunKey(display, QStringLiteral("ctrl+z")));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return RenameRunFileNames(macroFile) == QStringList{QStringLiteral("Old Name")}; }, 10))
        << RenameRunFileNames(macroFile).join(u' ').toStdString();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return RenameRunEngineReloads() > reloadsAfterRename; }, 10))
        << "the engine logged no reload of the undone file";
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return RenameRunEngineHas(QStringLiteral("Old%20Name")); }, 10));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return RenameRunRows(pid, QStringLiteral("Old Name")) == 2; }, 20));

    // Started again, the editor opens both windows.
    ASSERT_TRUE(editor.Quit());
    TestSupport::EditorOnX11 again;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(again, {.path = written}));
    ASSERT_TRUE(again.WaitUntilLaunched());
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return RenameRunWindows(display) == 2; }, 20))
        << RenameRunWindows(display) << " windows came back";
    ASSERT_TRUE(again.Quit());
    ASSERT_TRUE(engine.Quit());
}
