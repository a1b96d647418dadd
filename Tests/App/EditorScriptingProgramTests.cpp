// The editor's scripting interface in the editor program as a user starts it, on the private X
// server and bus: a script in another process (gdbus) disables a macro, and the macro file (read
// with plistlib) and the engine follow; it makes a macro group with properties, finds it among
// the elements, duplicates it and deletes the copy.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "LogTestSupport.h"
#include "Macros/MMacroPreferenceFile.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{
const char kScriptRunWriteFile[] = R"PY(
import plistlib, sys
def macro(uid, name, action_uid):
    return {"UID": uid, "Name": name, "CreationDate": 788000000.0, "ModificationDate": 788000000.0, "Triggers": [],
            "Actions": [{"MacroActionType": "Comment", "ActionUID": action_uid, "Title": name, "Text": ""}]}
root = {
    "MacroGroups": [
        {"UID": "5C41B000-0000-4000-8000-000000000101", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "ToggleMacroUID": "5C41B000-0000-4000-8000-0000000001C1", "Macros": []},
        {"UID": "5C41B000-0000-4000-8000-000000000102", "Name": "Scripted", "CreationDate": 788000000.0,
         "ToggleMacroUID": "5C41B000-0000-4000-8000-0000000001C2", "Macros": [
            macro("5C41B000-0000-4000-8000-0000000001B1", "Hello", 401),
            macro("5C41B000-0000-4000-8000-0000000001B2", "Goodbye", 402)]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "5C41B000-0000-4000-8000-00000000F101",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// "macro:name=enabled" per macro and "group:name=enabled" per group, as plistlib reads the file.
const char kScriptRunReadFile[] = R"PY(
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
for g in root["MacroGroups"]:
    print("group:%s=%s" % (g["Name"], g.get("IsActive", True)))
    for m in g.get("Macros", []):
        print("macro:%s=%s" % (m["Name"], m.get("IsActive", True)))
)PY";


QStringList ScriptRunFileLines(const QString& path)
{
    return TestSupport::PythonLines(kScriptRunReadFile, {path});
}

// Whether the running engine has an enabled macro of that name: it runs it when asked over the
// bus, and answers "no macro found" otherwise.
bool ScriptRunEngineHas(const QString& name)
{
    return TestSupport::RunToEnd(TestSupport::OutsideProgram("gdbus"),
                                 {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                  QStringLiteral("com.tollmere.quavrel.engine"), QStringLiteral("--object-path"),
                                  QStringLiteral("/com/tollmere/quavrel/engine"), QStringLiteral("--method"),
                                  QStringLiteral("com.tollmere.quavrel.engine.OpenURL"),
                                  QStringLiteral("{'direct': <'qvtrigger://macro=%1'>}").arg(name)})
               .exitCode == 0;
}

// A script's call from another process: gdbus with the a{sv} in GVariant text.

// The unique IDs a reply names, in order.
QStringList ScriptRunUIDs(const QString& output)
{
    QStringList uids;
    static const QRegularExpression uid(QStringLiteral("'uniqueID': <'([0-9A-F-]+)'>"));
    for (const QRegularExpressionMatch& match : uid.globalMatch(output))
        uids << match.captured(1);
    return uids;
}
} // namespace

TEST(EditorScriptingProgram, AScriptFromAnotherProcessChangesTheFileAndTheEngine)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString written = TestSupport::TestRoot() + QStringLiteral("/scripted-macros.plist");
    const TestSupport::OutsideRun wrote = TestSupport::RunPython(kScriptRunWriteFile, {written});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();
    const QString macroFile = MMacroPreferenceFile::MacroFilePath();

    // The engine runs first, as after a login, and the editor finds it rather than launching one
    // (an engine launched from the editor, forked from its many threads, now and then stalled for
    // over half a minute on a loaded machine before it started).
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = written}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [] { return !TestSupport::EditorLogLines().filter(QStringLiteral("Engine is already running")).isEmpty(); }, TestSupport::kColdStartSeconds))
        << "the editor did not find the running engine";
    ASSERT_TRUE(ScriptRunEngineHas(QStringLiteral("Hello")));

    const TestSupport::OutsideRun disable =
        TestSupport::EditorBusCall(QStringLiteral("SetMacroEnable"), QStringLiteral("{'direct': <'Hello'>, 'enable': <false>}"));
    ASSERT_EQ(disable.exitCode, 0) << disable.output.toStdString();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return ScriptRunFileLines(macroFile).contains(QStringLiteral("macro:Hello=False")); }, 10))
        << ScriptRunFileLines(macroFile).join(u' ').toStdString();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return !ScriptRunEngineHas(QStringLiteral("Hello")); }, 10))
        << "the engine kept the disabled macro";
    EXPECT_TRUE(ScriptRunEngineHas(QStringLiteral("Goodbye")));

    const TestSupport::OutsideRun made = TestSupport::EditorBusCall(
        QStringLiteral("Make"), QStringLiteral("{'new': <'macroGroup'>, 'withProperties': <{'name': <'From Script'>, "
                                               "'enabled': <false>}>}"));
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    const QStringList madeUIDs = ScriptRunUIDs(made.output);
    ASSERT_EQ(madeUIDs.size(), 1) << made.output.toStdString();
    const TestSupport::OutsideRun listed = TestSupport::EditorBusCall(QStringLiteral("Elements"), QStringLiteral("{'key': <'macroGroups'>}"));
    ASSERT_EQ(listed.exitCode, 0) << listed.output.toStdString();
    EXPECT_TRUE(listed.output.contains(QStringLiteral("'name': <'From Script'>"))) << listed.output.toStdString();
    EXPECT_TRUE(ScriptRunUIDs(listed.output).contains(madeUIDs.front())) << listed.output.toStdString();

    const QString group = QStringLiteral("<{'key': <'macroGroups'>, 'uniqueID': <'%1'>}>");
    const TestSupport::OutsideRun copied =
        TestSupport::EditorBusCall(QStringLiteral("Duplicate"), QStringLiteral("{'direct': %1}").arg(group.arg(madeUIDs.front())));
    ASSERT_EQ(copied.exitCode, 0) << copied.output.toStdString();
    const QStringList copyUIDs = ScriptRunUIDs(copied.output);
    ASSERT_EQ(copyUIDs.size(), 1) << copied.output.toStdString();
    EXPECT_NE(copyUIDs.front(), madeUIDs.front());
    const QStringList withCopy = {QStringLiteral("group:Global Macro Group=True"), QStringLiteral("group:Scripted=True"),
                                  QStringLiteral("macro:Hello=False"), QStringLiteral("macro:Goodbye=True"),
                                  QStringLiteral("group:From Script=False"), QStringLiteral("group:From Script=False")};
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] {
            QStringList lines = ScriptRunFileLines(macroFile);
            QStringList expected = withCopy;
            lines.sort();
            expected.sort();
            return lines == expected;
        },
        10))
        << ScriptRunFileLines(macroFile).join(u' ').toStdString();

    const TestSupport::OutsideRun deleted =
        TestSupport::EditorBusCall(QStringLiteral("Delete"), QStringLiteral("{'direct': %1}").arg(group.arg(copyUIDs.front())));
    ASSERT_EQ(deleted.exitCode, 0) << deleted.output.toStdString();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return ScriptRunFileLines(macroFile).count(QStringLiteral("group:From Script=False")) == 1; }, 10))
        << ScriptRunFileLines(macroFile).join(u' ').toStdString();
    // A failure reaches the script as the interface's error.
    const TestSupport::OutsideRun refused = TestSupport::EditorBusCall(QStringLiteral("SelectAction"), QStringLiteral("{'direct': <'x'>}"));
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.output.contains(QStringLiteral("com.tollmere.quavrel.Error: -1: actiou id integer required")))
        << refused.output.toStdString();

    ASSERT_TRUE(editor.Quit());
    ASSERT_TRUE(engine.Quit());
}
