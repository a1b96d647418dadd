// Scripting actions and triggers in the editor program as a user starts it, on the private X
// server and bus: a script in another process (gdbus) makes a log action from XML that plistlib
// wrote, and the saved file (read with plistlib) and the engine run it; it duplicates a macro's
// hot-key trigger into another macro, and a key pressed from another X client runs that macro;
// it moves the first action of a group action to the end of the macro and reads the order back;
// it selects actions nested in collapsed containers in the Macros window and reads them back.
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
const char kNestedRunGroupUID[] = "5C41C000-0000-4000-8000-000000000102";
const char kNestedRunHelloUID[] = "5C41C000-0000-4000-8000-0000000001B1";
const char kNestedRunOtherUID[] = "5C41C000-0000-4000-8000-0000000001B2";
const char kNestedRunFoldedUID[] = "5C41C000-0000-4000-8000-0000000001B3";

// Hello: Control+Alt+K, a group of two log actions (711, 712). Other: no trigger, one log action.
// Folded: a collapsed group (751) holding 752, and an if action (761) whose collapsed then list
// holds 762 and 763.
const char kNestedRunWriteFile[] = R"PY(
import plistlib, sys
def log(uid, text):
    return {"MacroActionType": "Log", "ActionUID": uid, "Text": text}
hello = {"UID": "5C41C000-0000-4000-8000-0000000001B1", "Name": "Hello", "CreationDate": 788000000.0,
         "ModificationDate": 788000000.0,
         "Triggers": [{"MacroTriggerType": "HotKey", "KeyCode": 40, "Modifiers": 0x100 | 0x800, "FireType": "Pressed"}],
         "Actions": [{"MacroActionType": "Group", "ActionUID": 701,
                      "Actions": [log(711, "grouped one"), log(712, "grouped two")]}]}
other = {"UID": "5C41C000-0000-4000-8000-0000000001B2", "Name": "Other", "CreationDate": 788000000.0,
         "ModificationDate": 788000000.0, "Triggers": [], "Actions": [log(721, "other ran")]}
folded = {"UID": "5C41C000-0000-4000-8000-0000000001B3", "Name": "Folded", "CreationDate": 788000000.0,
          "ModificationDate": 788000000.0, "Triggers": [],
          "Actions": [{"MacroActionType": "Group", "ActionUID": 751, "IsDisclosed": False, "ActionListDisclosed": False,
                       "Actions": [log(752, "in the group")]},
                      {"MacroActionType": "IfThenElse", "ActionUID": 761, "ThenActionListDisclosed": False,
                       "Conditions": {"ConditionList": [], "ConditionListMatch": "All"},
                       "ThenActions": [log(762, "then one"), log(763, "then two")], "ElseActions": []}]}
root = {
    "MacroGroups": [
        {"UID": "5C41C000-0000-4000-8000-000000000101", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "ToggleMacroUID": "5C41C000-0000-4000-8000-0000000001C1", "Macros": []},
        {"UID": "5C41C000-0000-4000-8000-000000000102", "Name": "Scripted", "CreationDate": 788000000.0,
         "ToggleMacroUID": "5C41C000-0000-4000-8000-0000000001C2", "Macros": [hello, other, folded]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "5C41C000-0000-4000-8000-00000000F101",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// A log action's XML as plistlib writes it, as a GVariant text literal for gdbus.
const char kNestedRunLogXML[] = R"PY(
import plistlib, sys
xml = plistlib.dumps({"MacroActionType": "Log", "Text": sys.argv[1]}, fmt=plistlib.FMT_XML).decode()
print("'" + xml.replace("\\", "\\\\").replace("'", "\\'").replace("\n", "\\n") + "'")
)PY";

// Per macro "name: triggers | action, action": each action as its type and text, nested ones in
// brackets.
const char kNestedRunReadFile[] = R"PY(
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
def show(a):
    inner = a.get("Actions")
    return a["MacroActionType"] + ("(" + a.get("Text", "") + ")" if "Text" in a else "") + \
        ("[" + ", ".join(show(i) for i in inner) + "]" if inner is not None else "")
for g in root["MacroGroups"]:
    for m in g.get("Macros", []):
        print("%s: %s | %s" % (m["Name"], ", ".join(t["MacroTriggerType"] for t in m.get("Triggers", [])),
                              ", ".join(show(a) for a in m.get("Actions", []))))
)PY";


QStringList NestedRunFileLines(const QString& path)
{
    return TestSupport::PythonLines(kNestedRunReadFile, {path});
}


QString NestedRunMacro(const char* uid)
{
    return QStringLiteral("<{'key': <'macros'>, 'uniqueID': <'%1'>, 'container': <{'key': <'macroGroups'>, 'uniqueID': <'%2'>}>}>")
        .arg(QString::fromLatin1(uid), QString::fromLatin1(kNestedRunGroupUID));
}

// The unique IDs of the objects a reply names, in order (their containers' are left out: only
// the objects themselves carry a name beside the unique ID).
QStringList NestedRunUIDs(const QString& output)
{
    QStringList uids;
    static const QRegularExpression uid(QStringLiteral("'name': <'[^']*'>, 'uniqueID': <'([0-9A-F-]+)'>"));
    for (const QRegularExpressionMatch& match : uid.globalMatch(output))
        uids << match.captured(1);
    return uids;
}

// How many times the engine has logged `text` from a log action.
qsizetype NestedRunLogged(const QString& text)
{
    return TestSupport::EngineLogLines().filter(QStringLiteral("Log: ") + text).size();
}

// Asks the running engine over the bus to run Hello until a run logs `text`: the engine reloads
// the saved file when the editor tells it, and a run before that has the old actions.
bool NestedRunHelloLogs(const QString& text)
{
    return TestSupport::RunMainLoopUntil(
        [&] {
            if (NestedRunLogged(text) > 0)
                return true;
            TestSupport::RunToEnd(TestSupport::OutsideProgram("gdbus"),
                                  {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                   QStringLiteral("com.tollmere.quavrel.engine"), QStringLiteral("--object-path"),
                                   QStringLiteral("/com/tollmere/quavrel/engine"), QStringLiteral("--method"),
                                   QStringLiteral("com.tollmere.quavrel.engine.OpenURL"),
                                   QStringLiteral("{'direct': <'qvtrigger://macro=Hello'>}")});
            return TestSupport::RunMainLoopUntil([&] { return NestedRunLogged(text) > 0; }, 1);
        },
        20);
}
} // namespace

TEST(EditorNestedScriptingProgram, ScriptedActionsAndTriggersReachTheFileAndTheEngine)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString written = TestSupport::TestRoot() + QStringLiteral("/nested-macros.plist");
    const TestSupport::OutsideRun wrote = TestSupport::RunPython(kNestedRunWriteFile, {written});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();
    const QString macroFile = MMacroPreferenceFile::MacroFilePath();

    // The engine runs first, as after a login, and the editor finds it: the editor then does not
    // launch one of its own. (A launch from the editor, forked from its many threads, now and then
    // stalled for over half a minute on a loaded machine before the engine program started.)
    TestSupport::EngineMacroRuns runs;
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = written}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [] { return !TestSupport::EditorLogLines().filter(QStringLiteral("Engine is already running")).isEmpty(); },
        30))
        << "the editor did not find the running engine";
    ASSERT_EQ(TestSupport::EnginesOnThisBus().size(), 1u);

    // Hello's hot key duplicated into Other, before the log action is made: a file the engine
    // runs the log action from holds the trigger change too.
    const TestSupport::OutsideRun copied = TestSupport::EditorBusCall(
        QStringLiteral("Duplicate"),
        QStringLiteral("{'direct': <{'key': <'triggers'>, 'index': <0>, 'container': %1}>, "
                       "'ToLocation': <{'key': <'triggers'>, 'position': <'end'>, 'container': %2}>}")
            .arg(NestedRunMacro(kNestedRunHelloUID), NestedRunMacro(kNestedRunOtherUID)));
    ASSERT_EQ(copied.exitCode, 0) << copied.output.toStdString();
    EXPECT_TRUE(copied.output.contains(QStringLiteral("'key': <'triggers'>"))) << copied.output.toStdString();
    // Hello lets go of the key, so that pressing it runs Other alone rather than offering both.
    const TestSupport::OutsideRun dropped = TestSupport::EditorBusCall(
        QStringLiteral("Delete"), QStringLiteral("{'direct': <{'key': <'triggers'>, 'index': <0>, 'container': %1}>}")
                                      .arg(NestedRunMacro(kNestedRunHelloUID)));
    ASSERT_EQ(dropped.exitCode, 0) << dropped.output.toStdString();

    // A log action made from plistlib's XML at the end of Hello.
    const TestSupport::OutsideRun xml = TestSupport::RunPython(kNestedRunLogXML, {QStringLiteral("made by a script")});
    ASSERT_EQ(xml.exitCode, 0) << xml.output.toStdString();
    const TestSupport::OutsideRun made = TestSupport::EditorBusCall(
        QStringLiteral("Make"), QStringLiteral("{'new': <'action'>, 'at': <{'key': <'actions'>, 'position': <'end'>, 'container': %1}>, "
                                               "'withProperties': <{'xml': <%2>}>}")
                                    .arg(NestedRunMacro(kNestedRunHelloUID), xml.output.trimmed()));
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    const QString withLog = QStringLiteral("Hello:  | Group[Log(grouped one), Log(grouped two)], Log(made by a script)");
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] {
            const QStringList lines = NestedRunFileLines(macroFile);
            return lines.contains(withLog) && lines.contains(QStringLiteral("Other: HotKey | Log(other ran)"));
        },
        10))
        << NestedRunFileLines(macroFile).join(u'\n').toStdString();
    ASSERT_TRUE(NestedRunHelloLogs(QStringLiteral("made by a script"))) << "the engine never ran the new action";
    // And as a user runs it from a terminal.
    const qsizetype before = NestedRunLogged(QStringLiteral("made by a script"));
    const TestSupport::OutsideRun opened = TestSupport::RunToEnd(
        TestSupport::EngineProgram(), {QStringLiteral("--open-url"), QStringLiteral("qvtrigger://macro=Hello")},
        TestSupport::EngineStartEnvironment());
    EXPECT_EQ(opened.exitCode, 0) << opened.output.toStdString();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return NestedRunLogged(QStringLiteral("made by a script")) > before; }, 10));

    // The engine has the duplicated trigger by now: the key runs Other too.
    ASSERT_EQ(TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xdotool"),
                                        {QStringLiteral("key"), QStringLiteral("ctrl+alt+k")})
                  .exitCode,
              0);
    EXPECT_TRUE(runs.WaitFor(QStringLiteral("Other"))) << runs.Names().join(u' ').toStdString();


    // The group's first action to the end of the macro, and the order read back.
    const TestSupport::OutsideRun moved = TestSupport::EditorBusCall(
        QStringLiteral("Move"),
        QStringLiteral("{'direct': <{'key': <'actions'>, 'uniqueID': <'711'>, 'container': <{'key': <'actions'>, 'uniqueID': <'701'>, "
                       "'container': %1}>}>, 'ToLocation': <{'key': <'actions'>, 'position': <'end'>, 'container': %1}>}")
            .arg(NestedRunMacro(kNestedRunHelloUID)));
    ASSERT_EQ(moved.exitCode, 0) << moved.output.toStdString();
    EXPECT_EQ(NestedRunUIDs(moved.output).value(0), QStringLiteral("711")) << moved.output.toStdString();
    const TestSupport::OutsideRun listed = TestSupport::EditorBusCall(
        QStringLiteral("Elements"), QStringLiteral("{'direct': %1, 'key': <'actions'>}").arg(NestedRunMacro(kNestedRunHelloUID)));
    ASSERT_EQ(listed.exitCode, 0) << listed.output.toStdString();
    const QStringList order = NestedRunUIDs(listed.output);
    ASSERT_EQ(order.size(), 3) << listed.output.toStdString();
    EXPECT_EQ(order.front(), QStringLiteral("701"));
    EXPECT_EQ(order.back(), QStringLiteral("711"));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] {
            return NestedRunFileLines(macroFile).contains(
                QStringLiteral("Hello:  | Group[Log(grouped two)], Log(made by a script), Log(grouped one)"));
        },
        10))
        << NestedRunFileLines(macroFile).join(u'\n').toStdString();

    // Two actions nested in collapsed containers selected in the Macros window: it opens their
    // macro, discloses what holds them and selects their rows; reading the selection gives them
    // back, top to bottom.
    const QString inGroup =
        QStringLiteral("<{'key': <'actions'>, 'uniqueID': <'752'>, 'container': <{'key': <'actions'>, 'uniqueID': <'751'>, "
                       "'container': %1}>}>")
            .arg(NestedRunMacro(kNestedRunFoldedUID));
    const QString inThen = QStringLiteral("<{'key': <'actions'>, 'uniqueID': <'763'>, 'container': <{'key': <'thenactions'>, "
                                          "'container': <{'key': <'actions'>, 'uniqueID': <'761'>, 'container': %1}>}>}>")
                               .arg(NestedRunMacro(kNestedRunFoldedUID));
    const TestSupport::OutsideRun selected = TestSupport::EditorBusCall(
        QStringLiteral("Set"), QStringLiteral("{'property': <'selection'>, 'to': <[%1, %2]>}").arg(inThen, inGroup));
    ASSERT_EQ(selected.exitCode, 0) << selected.output.toStdString();
    const TestSupport::OutsideRun selection = TestSupport::EditorBusCall(QStringLiteral("Get"), QStringLiteral("{'property': <'selection'>}"));
    ASSERT_EQ(selection.exitCode, 0) << selection.output.toStdString();
    EXPECT_EQ(NestedRunUIDs(selection.output), (QStringList{QStringLiteral("752"), QStringLiteral("763")}))
        << selection.output.toStdString();
    // Each comes back under the containers that hold it.
    EXPECT_TRUE(selection.output.contains(QStringLiteral("'key': <'thenactions'>"))) << selection.output.toStdString();
    // Actions of two macros at once are refused: the window edits one macro.
    const QString inOther = QStringLiteral("<{'key': <'actions'>, 'uniqueID': <'721'>, 'container': %1}>")
                                .arg(NestedRunMacro(kNestedRunOtherUID));
    const TestSupport::OutsideRun refused = TestSupport::EditorBusCall(
        QStringLiteral("Set"), QStringLiteral("{'property': <'selection'>, 'to': <[%1, %2]>}").arg(inGroup, inOther));
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.output.contains(QStringLiteral("several macros"))) << refused.output.toStdString();

    ASSERT_TRUE(editor.Quit());
    ASSERT_TRUE(engine.Quit());
}
