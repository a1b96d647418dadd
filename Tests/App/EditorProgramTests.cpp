// The editor program as a user starts it: on a macro file written by another program (Python's
// plistlib), on the private X server with openbox and the private session and accessibility
// buses. It launches the real engine itself; its window is found on the X server, read over
// AT-SPI as a screen reader reads it, and clicked with xdotool; the saved file is read back with
// plistlib, and the engine is asked for the macro through its own command line.
#include <gtest/gtest.h>

#include <csignal>

#include <QElapsedTimer>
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

using Platform::AccessibleElement;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;
using TestSupport::RunToEnd;

namespace
{
using ProgramRun = TestSupport::OutsideRun;

const QString kHelloUID = QStringLiteral("0E1D7A11-0000-4000-8000-0000000000B1");

// Three groups, the default one among them, and Hello with two other macros; every object has its
// creation time and every action its UID, so loading it changes nothing and saves nothing.
const char kWriteMacroFile[] = R"PY(
import plistlib, sys
def macro(uid, name, title, action_uid):
    return {"UID": uid, "Name": name, "CreationDate": 788000000.0, "ModificationDate": 788000000.0, "Triggers": [],
            "Actions": [{"MacroActionType": "Comment", "ActionUID": action_uid, "Title": title, "Text": ""}]}
def group(uid, name, toggle_uid, macros):
    return {"UID": uid, "Name": name, "CreationDate": 788000000.0, "ToggleMacroUID": toggle_uid, "Macros": macros}
root = {
    "MacroGroups": [
        group("0E1D7A11-0000-4000-8000-000000000001", "Global Macro Group", "0E1D7A11-0000-4000-8000-0000000000C1", []),
        group("0E1D7A11-0000-4000-8000-000000000002", "Greetings", "0E1D7A11-0000-4000-8000-0000000000C2", [
            macro(sys.argv[2], "Hello", "Say hello to everyone", 201),
            macro("0E1D7A11-0000-4000-8000-0000000000B2", "Good Bye", "Wave good bye", 202)]),
        group("0E1D7A11-0000-4000-8000-000000000003", "Work", "0E1D7A11-0000-4000-8000-0000000000C3", [
            macro("0E1D7A11-0000-4000-8000-0000000000B3", "Build", "Build the project", 203)]),
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F001",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// Prints the save's UUID and, per macro, "name=enabled" as plistlib reads the file.
const char kReadMacroFile[] = R"PY(
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
print(root["PreferenceSaveUUID"])
for g in root["MacroGroups"]:
    for m in g.get("Macros", []):
        print("%s=%s" % (m["Name"], m.get("IsActive", True)))
)PY";

ProgramRun EditorPython(const char* script, const QStringList& arguments)
{
    return RunToEnd(OutsideProgram("/usr/bin/python3"),
                      QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
}

// The engine's command line hands the link to the running engine and exits with its answer.
ProgramRun EngineOpensLink(const QString& link)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUAVREL_TEST_DEBUG"), QStringLiteral("1"));
    return RunToEnd(TestSupport::EngineProgram(), {QStringLiteral("--open-url"), link}, environment);
}

QStringList ElementTitles(const QList<std::pair<QString, XAXUIElement>>& elements)
{
    QStringList titles;
    for (const auto& [title, element] : elements)
        if (!title.isEmpty())
            titles << title;
    return titles;
}
} // namespace

TEST(EditorProgram, AMacroDisabledInTheWindowIsSavedForTheEngineWhichOutlivesTheEditor)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    // As a screen reader does: programs are asked to expose their interfaces.
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString written = TestSupport::TestRoot() + QStringLiteral("/editor-macros.plist");
    const ProgramRun wrote = EditorPython(kWriteMacroFile, {written, kHelloUID});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();
    const QString macroFile = MMacroPreferenceFile::MacroFilePath();

    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    qint64 engine = 0;
    ASSERT_TRUE(editor.WaitForEngine(engine));
    EXPECT_EQ(TestSupport::EnginesOnThisBus(), std::vector<qint64>{engine});
    EXPECT_FALSE(TestSupport::EditorLogLines().contains(QStringLiteral("Loading made changes, initiating immediate save")))
        << "loading a sound file saved it";

    // The window as the X server has it, its first group chosen.
    const auto mapped = [&] {
        return TestSupport::WindowViewable(display, TestSupport::EditorWindowTitle(QStringLiteral("Global Macro Group")));
    };
    ASSERT_TRUE(RunMainLoopUntil(mapped, 20)) << "the editor's window never mapped";
    EXPECT_EQ(EngineOpensLink(QStringLiteral("qvtrigger://macro=Hello")).exitCode, 0);

    // The window as a screen reader has it: the groups, and the macros of the group chosen, by
    // name.
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, editor.Process().processId(), QStringLiteral("Greetings")));
    QList<std::pair<QString, XAXUIElement>> elements;
    const QStringList names = {QStringLiteral("Global Macro Group"), QStringLiteral("Greetings"),
                               QStringLiteral("Hello"), QStringLiteral("Good Bye"), QStringLiteral("Work")};
    RunMainLoopUntil(
        [&] {
            elements.clear();
            TestSupport::WalkElements(XAXApplicationElement(editor.Process().processId()), 0, elements);
            const QStringList titles = ElementTitles(elements);
            return std::all_of(names.begin(), names.end(), [&](const QString& name) { return titles.contains(name); });
        },
        20);
    const QStringList titles = ElementTitles(elements);
    for (const QString& name : names)
        EXPECT_TRUE(titles.contains(name)) << name.toStdString() << " is not among "
                                           << titles.join(QStringLiteral(", ")).toStdString();
    const auto hello = std::find_if(elements.begin(), elements.end(),
                                    [](const auto& entry) { return entry.first == QStringLiteral("Hello"); });
    ASSERT_NE(hello, elements.end());
    EXPECT_EQ(hello->second.GetAttributeValueAsString(QStringLiteral("AXDescription")), QStringLiteral("Macro"));

    // Hello selected, then the window's Enable or Disable Macros button clicked, from another X
    // client.
    const QByteArray beforeBytes = TestSupport::ReadFile(macroFile);
    const ProgramRun before = EditorPython(kReadMacroFile, {macroFile});
    ASSERT_EQ(before.exitCode, 0) << before.output.toStdString();
    const QString beforeUUID = before.output.section(u'\n', 0, 0);
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, editor.Process().processId(), QStringLiteral("Hello")));
    const std::optional<XAXUIElement> toggle =
        TestSupport::ElementTitled(editor.Process().processId(), QStringLiteral("Enable or Disable Macros"));
    ASSERT_TRUE(toggle.has_value()) << "the window has no Enable or Disable Macros button";
    const ::testing::AssertionResult clicked = TestSupport::ClickOnElement(display, *toggle);
    QElapsedTimer sinceClick;
    sinceClick.start();
    ASSERT_TRUE(clicked);

    // The save follows the change a second later; the file is replaced in one step.
    const bool saved = RunMainLoopUntil(
        [&] { return TestSupport::ReadFile(macroFile) != beforeBytes; }, 1.5 - double(sinceClick.elapsed()) / 1000);
    ASSERT_TRUE(saved) << "the file was not saved within 1.5 s of the click";
    const ProgramRun after = EditorPython(kReadMacroFile, {macroFile});
    ASSERT_EQ(after.exitCode, 0) << after.output.toStdString();
    const QStringList lines = after.output.trimmed().split(u'\n');
    EXPECT_NE(lines.value(0), beforeUUID);
    EXPECT_FALSE(lines.value(0).isEmpty());
    EXPECT_EQ(lines.mid(1), (QStringList{QStringLiteral("Hello=False"), QStringLiteral("Good Bye=True"),
                                         QStringLiteral("Build=True")}));
    const std::optional<XAXUIElement> shownHello = TestSupport::ElementTitled(editor.Process().processId(), QStringLiteral("Hello"));
    ASSERT_TRUE(shownHello.has_value());
    EXPECT_EQ(shownHello->GetAttributeValueAsString(QStringLiteral("AXDescription")), QStringLiteral("Disabled Macro"));

    // The engine reloads on the editor's word and no longer has Hello; the others stay.
    ProgramRun refused;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            refused = EngineOpensLink(QStringLiteral("qvtrigger://macro=Hello"));
            return refused.exitCode != 0;
        },
        10))
        << refused.output.toStdString();
    EXPECT_TRUE(refused.output.contains(QStringLiteral("no macro found"))) << refused.output.toStdString();
    EXPECT_EQ(EngineOpensLink(QStringLiteral("qvtrigger://macro=Good%20Bye")).exitCode, 0);

    // A second start hands over to the first and ends.
    const qsizetype logBefore = TestSupport::EditorLogLines().size();
    const ProgramRun second = RunToEnd(TestSupport::EditorProgram(), {QStringLiteral("--desktop=x11")},
                                  editor.Environment());
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_TRUE(TestSupport::EditorLogLines().mid(logBefore).contains(
        QStringLiteral("Activated by another start of the editor")));
    EXPECT_EQ(editor.Process().state(), QProcess::Running);

    // Quitting the editor leaves the engine running and answering.
    editor.Process().terminate();
    ASSERT_TRUE(RunMainLoopUntil([&] { return editor.Process().state() == QProcess::NotRunning; }, 20));
    EXPECT_EQ(editor.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.Process().exitCode(), 0);
    EXPECT_EQ(TestSupport::EnginesOnThisBus(), std::vector<qint64>{engine});
    EXPECT_EQ(EngineOpensLink(QStringLiteral("qvtrigger://macro=Good%20Bye")).exitCode, 0);
}

namespace
{
// As the generator of large test files writes them, incomplete: groups without creation times and
// macros without modification times, so loading completes the file and the editor saves it.
const char kWriteIncompleteMacroFile[] = R"PY(
import plistlib, sys
def macro(uid, name, title, action_uid):
    return {"UID": uid, "Name": name, "CreationDate": 788000000.0, "Triggers": [],
            "Actions": [{"MacroActionType": "Comment", "ActionUID": action_uid, "Title": title, "Text": ""}]}
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000011", "Name": "Global Macro Group", "Macros": []},
        {"UID": "0E1D7A11-0000-4000-8000-000000000012", "Name": "Greetings", "Macros": [
            macro("0E1D7A11-0000-4000-8000-0000000000D1", "Hello", "Say hello to everyone", 301),
            macro("0E1D7A11-0000-4000-8000-0000000000D2", "Good Bye", "Wave good bye", 302)]},
    ],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F011",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// The content as plistlib reads it, one line per group and macro, then "complete" when every
// group has its creation time and every macro its modification time.
const char kReadMacroContent[] = R"PY(
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
print(root["PreferenceSaveUUID"])
complete = True
for g in root["MacroGroups"]:
    print("group %s %s" % (g["UID"], g["Name"]))
    complete = complete and "CreationDate" in g
    for m in g.get("Macros", []):
        titles = ",".join(a.get("Title", "") for a in m.get("Actions", []))
        print("macro %s %s %s %s" % (m["UID"], m["Name"], m.get("IsActive", True), titles))
        complete = complete and "ModificationDate" in m
print("complete" if complete else "incomplete")
)PY";
} // namespace

// The save that loading asks for comes once the window is up, and writes what was loaded.
TEST(EditorProgram, AFileThatLoadingCompletesIsSavedAfterTheWindowMaps)
{
    QV_PRIVATE_X_SERVER(display, true);
    const QString written = TestSupport::TestRoot() + QStringLiteral("/incomplete-macros.plist");
    const ProgramRun wrote = EditorPython(kWriteIncompleteMacroFile, {written});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();
    const ProgramRun before = EditorPython(kReadMacroContent, {written});
    ASSERT_EQ(before.exitCode, 0) << before.output.toStdString();
    const QStringList beforeLines = before.output.trimmed().split(u'\n');
    ASSERT_EQ(beforeLines.value(beforeLines.size() - 1), QStringLiteral("incomplete"));

    const QString macroFile = MMacroPreferenceFile::MacroFilePath();
    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
    const auto mapped = [&] {
        return TestSupport::WindowViewable(display, TestSupport::EditorWindowTitle(QStringLiteral("Global Macro Group")));
    };
    ASSERT_TRUE(RunMainLoopUntil(mapped, 20)) << "the editor's window never mapped";
    ProgramRun after;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            after = EditorPython(kReadMacroContent, {macroFile});
            return after.exitCode == 0 && after.output.trimmed().endsWith(QStringLiteral("complete")) &&
                   !after.output.trimmed().endsWith(QStringLiteral("incomplete"));
        },
        20))
        << "the start-up save never came: " << after.output.toStdString();
    EXPECT_TRUE(TestSupport::EditorLogLines().contains(QStringLiteral("Loading made changes, initiating immediate save")));
    const QStringList afterLines = after.output.trimmed().split(u'\n');
    EXPECT_NE(afterLines.value(0), beforeLines.value(0)) << "the save has no new PreferenceSaveUUID";
    EXPECT_EQ(afterLines.mid(1, afterLines.size() - 2), beforeLines.mid(1, beforeLines.size() - 2));
    EXPECT_TRUE(editor.Quit());
    TestSupport::QuitEnginesOnThisBus();
}

namespace
{
// An exchange file of two groups as another program writes it: "Greetings" joins the loaded
// group of that name, "Imported" comes in as a new group. Hello Again takes Hello's UID and
// action UID, so both clash with the loaded file; Caller runs Hello Again by that UID, which
// logs that it ran.
const char kWriteTwoGroups[] = R"PY(
import plistlib, sys
hello_uid = sys.argv[2]
items = [
    {"UID": "0E1D7A11-0000-4000-8000-000000000002", "Name": "Greetings", "Macros": [
        {"UID": hello_uid, "Name": "Hello Again", "Triggers": [],
         "Actions": [{"MacroActionType": "Log", "ActionUID": 201, "Text": "Hello Again ran for its caller"}]}]},
    {"UID": "0E1D7A11-0000-4000-8000-000000000003", "Name": "Imported", "Macros": [
        {"UID": "0E1D7A11-0000-4000-8000-0000000000B2", "Name": "Caller", "Triggers": [],
         "Actions": [{"MacroActionType": "ExecuteMacro", "ActionUID": 202, "MacroUID": hello_uid}]}]},
]
with open(sys.argv[1], "wb") as f:
    plistlib.dump(items, f)
)PY";

// "name uid" per macro, with " calls UID" for an Execute Macro action, then the groups' names.
const char kReadImported[] = R"PY(
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
for g in root["MacroGroups"]:
    for m in g.get("Macros", []):
        calls = [a["MacroUID"] for a in m["Actions"] if a.get("MacroActionType") == "ExecuteMacro"]
        uids = sorted(a.get("ActionUID", 0) for a in m["Actions"])
        active = g.get("IsActive", True) and m.get("IsActive", True)
        print("%s|%s|%s|%s|%s|%s" % (g["Name"], m["Name"], m["UID"], ",".join(calls), ",".join(map(str, uids)),
                                     active))
)PY";
} // namespace

// A macro file opened while the editor runs, with Alt alone held, comes in enabled under new UIDs,
// and the engine runs it.
TEST(EditorProgram, AnOpenedMacroFileIsImportedUnderNewUIDs)
{
    QV_PRIVATE_X_SERVER(display, true);
    const QString written = TestSupport::TestRoot() + QStringLiteral("/editor-macros.plist");
    ASSERT_EQ(EditorPython(kWriteMacroFile, {written, kHelloUID}).exitCode, 0);
    const QString exchange = TestSupport::TestRoot() + QStringLiteral("/two-groups.qvmacros");
    const ProgramRun wrote = EditorPython(kWriteTwoGroups, {exchange, kHelloUID});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();

    const QString macroFile = MMacroPreferenceFile::MacroFilePath();
    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    qint64 engine = 0;
    ASSERT_TRUE(editor.WaitForEngine(engine));

    // Opened as a user opens a file with the editor: a second start hands it over. An opened file
    // comes in disabled unless Option (Alt) alone is held, so Alt is held down meanwhile, from
    // another X client.
    const auto alt = [&](const char* upOrDown) {
        return TestSupport::RunOnDisplay(display, OutsideProgram("xdotool"),
                                         {QString::fromLatin1(upOrDown), QStringLiteral("Alt_L")})
            .exitCode;
    };
    ASSERT_EQ(alt("keydown"), 0);
    const ProgramRun opened = RunToEnd(
        TestSupport::EditorProgram(), {QStringLiteral("--desktop=x11"), QStringLiteral("--open-file"), exchange},
        editor.Environment());
    ASSERT_TRUE(opened.finished);
    EXPECT_EQ(opened.exitCode, 0) << opened.output.toStdString();

    ProgramRun read;
    QStringList macros;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            read = EditorPython(kReadImported, {macroFile});
            macros = read.output.trimmed().split(u'\n');
            return read.exitCode == 0 && read.output.contains(QStringLiteral("|Caller|"));
        },
        20))
        << "the import was never saved: " << read.output.toStdString();
    EXPECT_EQ(alt("keyup"), 0);
    QMap<QString, QStringList> byName;
    for (const QString& line : macros)
        byName.insert(line.section(u'|', 1, 1), line.split(u'|'));
    ASSERT_TRUE(byName.contains(QStringLiteral("Hello Again"))) << read.output.toStdString();
    const QStringList again = byName.value(QStringLiteral("Hello Again"));
    const QStringList caller = byName.value(QStringLiteral("Caller"));
    EXPECT_EQ(again.value(0), QStringLiteral("Greetings")) << "joined the loaded group of that name";
    EXPECT_EQ(caller.value(0), QStringLiteral("Imported"));
    EXPECT_NE(again.value(2), kHelloUID);
    EXPECT_EQ(byName.value(QStringLiteral("Hello")).value(2), kHelloUID) << "the loaded macro keeps its UID";
    EXPECT_NE(caller.value(2), QStringLiteral("0E1D7A11-0000-4000-8000-0000000000B2"));
    EXPECT_EQ(caller.value(3), again.value(2)) << "the reference follows the imported macro";
    EXPECT_NE(again.value(4), QStringLiteral("201")) << "the action UID clashed with Hello's";
    EXPECT_NE(caller.value(4), QStringLiteral("202"));
    EXPECT_EQ(caller.value(5), QStringLiteral("True")) << "opened with Alt alone held, it comes in enabled";
    EXPECT_EQ(again.value(5), QStringLiteral("True"));
    for (const QString& line : TestSupport::EditorLogLines())
        EXPECT_FALSE(line.startsWith(QStringLiteral("Assertion Failed")) &&
                     (line.contains(QStringLiteral("uid")) || line.contains(QStringLiteral("Inserting")) ||
                      line.contains(QStringLiteral("UIDMap"))))
            << line.toStdString();

    // The engine reloads on the editor's word and runs the imported macro by its new UID.
    ProgramRun ran;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            ran = EngineOpensLink(QStringLiteral("qvtrigger://macro=") + caller.value(2));
            return ran.exitCode == 0;
        },
        15))
        << ran.output.toStdString();
    // Caller ran, and through the re-pointed reference ran the imported Hello Again.
    EXPECT_TRUE(RunMainLoopUntil(
        [] { return TestSupport::EngineLogLines().contains(QStringLiteral("Log: Hello Again ran for its caller")); }, 15))
        << TestSupport::EngineLogLines().join(u'\n').toStdString();
    EXPECT_TRUE(editor.Quit());
    TestSupport::QuitEnginesOnThisBus();
}
