// The text action panes in the editor program as a user meets them: the editor started on a
// macro file Python's plistlib writes, the Insert Text, Search and Replace and Search using
// Regular Expression panes opened from another X client, read over AT-SPI by the names a
// screen reader reads (the capture rows "All:", "1:", "2:" among them), typed into with xdotool,
// the saved file read back with plistlib, and the engine running the saved macros: it types into
// the accessible test programs (Qt, then GTK), and its variables, read over the engine's bus
// with gdbus, hold the replaced and the captured texts.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "AccessibleTestApplication.h"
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
using TestSupport::RunMainLoopUntil;

const char kTextRunWrite[] = R"PY(
import plistlib, sys
def action(uid, **keys):
    return dict({"ActionUID": uid, "IsDisclosed": False}, **keys)
replace = [action(972, MacroActionType="SearchReplace", ActionName="Replace In Doc", Source="Variable", Variable="Doc",
                  Destination="Source", Action="CaseSensitiveString", Which="All", Search="", Replace="")]
capture = [action(973, MacroActionType="SearchRegEx", ActionName="Capture Words", Source="Variable", Variable="Doc",
                  Action="CaseSensitiveRegEx", Search="", Captures=[""])]
typing = [action(974, MacroActionType="InsertText", ActionName="Type Greeting", Action="ByTyping", Text="")]
# The editor's action list shows the rows of a short macro only in part: pauses of no time
# after the pane's action keep its row in sight.
def macro(uid, name, actions):
    pauses = [{"MacroActionType": "Pause", "ActionUID": 980 + 10 * int(uid) + i, "Time": "0",
               "TimeOutAbortsMacro": True} for i in range(3)]
    return {"UID": "0E1D7A11-0000-4000-8000-0000000009E" + uid, "Name": name, "CreationDate": 788000000.0,
            "ModificationDate": 788000000.0, "Triggers": [], "Actions": actions + pauses}
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000971", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "Macros": []},
        {"UID": "0E1D7A11-0000-4000-8000-000000000972", "Name": "Text Run", "CreationDate": 788000000.0,
         "Macros": [macro("1", "Replace Steps", replace), macro("2", "Capture Steps", capture),
                    macro("3", "Type Steps", typing)]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F971",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// The edited values as plistlib reads the saved file.
const char kTextRunRead[] = R"PY(
import json, plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
first = {}
for g in root["MacroGroups"]:
    for m in g.get("Macros", []):
        if m["Actions"]:
            first[m["Name"]] = m["Actions"][0]
r, c, t = first["Replace Steps"], first["Capture Steps"], first["Type Steps"]
print(json.dumps({"search": r.get("Search"), "replace": r.get("Replace"), "pattern": c.get("Search"),
                  "captures": c.get("Captures"), "typed": t.get("Text"), "kind": t.get("Action")}))
)PY";

QJsonObject TextRunSaved()
{
    const TestSupport::OutsideRun read =
        TestSupport::RunToEnd(TestSupport::OutsideProgram("/usr/bin/python3"),
                              {QStringLiteral("-c"), QString::fromUtf8(kTextRunRead), MMacroPreferenceFile::MacroFilePath()});
    return read.exitCode == 0 ? QJsonDocument::fromJson(read.output.toUtf8()).object() : QJsonObject();
}

// The engine's variable, read by another process over the engine's scripting interface.
QString TextRunEngineVariable(const QString& name)
{
    const TestSupport::OutsideRun run = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("gdbus"),
        {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), QStringLiteral("com.tollmere.quavrel.engine"),
         QStringLiteral("--object-path"), QStringLiteral("/com/tollmere/quavrel/engine"), QStringLiteral("--method"),
         QStringLiteral("com.tollmere.quavrel.engine.GetVariable"), QStringLiteral("{'direct': <'%1'>}").arg(name)});
    return run.exitCode == 0 ? run.output.trimmed() : QString();
}

// Clicks the field named `name` and types `text` over what it holds.
::testing::AssertionResult TextRunTypeInto(const QString& display, qint64 pid, const QString& name, const QString& text)
{
    std::optional<XAXUIElement> field;
    if (!RunMainLoopUntil([&] { return (field = TestSupport::ElementTitledDeep(pid, name)).has_value(); }, 30))
        return ::testing::AssertionFailure() << "no field named " << name.toStdString();
    QPointF place;
    QSizeF extent;
    if (!TestSupport::ElementSettled(*field, place, extent))
        return ::testing::AssertionFailure() << name.toStdString() << " has no place";
    if (auto clicked = TestSupport::ClickOnElement(display, *field); !clicked)
        return clicked;
    if (auto all = TestSupport::Xdotool(display, {u"key"_qs, u"--clearmodifiers"_qs, u"ctrl+a"_qs}); !all)
        return all;
    return TestSupport::Xdotool(display, {u"type"_qs, u"--delay"_qs, u"20"_qs, text});
}

// The macro chosen in the Macros window and its actions opened for editing.
::testing::AssertionResult TextRunEditMacro(const QString& display, qint64 pid, const QString& macro)
{
    if (auto chosen = TestSupport::ChooseInEditorWindow(display, pid, macro); !chosen)
        return chosen;
    return TestSupport::Xdotool(display, {u"key"_qs, u"--clearmodifiers"_qs, u"ctrl+e"_qs});
}

// Double-clicks the row titled `title`, which opens or closes its pane, and waits until the field
// named `field` shows (opening) or has gone (closing).
::testing::AssertionResult TextRunDisclose(const QString& display, qint64 pid, const QString& title, const QString& field,
                                           bool open)
{
    // An open row holds its pane below its title; a closed row is its title alone (a closed
    // pane's fields stay in the tree, hidden).
    const auto done = [&](const XAXUIElement& row) {
        if (open)
            return TestSupport::ElementTitledDeep(pid, field).has_value();
        QPointF where;
        QSizeF size;
        return TestSupport::ElementSettled(row, where, size) && size.height() < 40;
    };
    // A double-click that lands while the list still moves from the last change misses its
    // row: the row is looked up and clicked again then.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        std::optional<XAXUIElement> row;
        if (!RunMainLoopUntil([&] { return (row = TestSupport::ActionRowTitled(pid, title)).has_value(); }, 30))
            return ::testing::AssertionFailure() << "no row " << title.toStdString();
        if (auto clicked = TestSupport::DoubleClickElement(display, *row); !clicked)
            return clicked;
        if (RunMainLoopUntil([&] { return done(*row); }, 10))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the pane of " << title.toStdString() << (open ? " shows no " : " still shows ")
                                         << field.toStdString();
}
} // namespace

TEST(TextPanesRun, PanesTypedIntoAreSavedAndTheEngineRunsWhatTheySay)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    TestSupport::EditorOnX11 editor;
    qint64 pid = 0;
    ASSERT_TRUE(TestSupport::OpenMacroForEditingOnX11(display, editor, kTextRunWrite, u"Text Run"_qs, u"Replace Steps"_qs, pid));

    // Each pane is the one action of its macro.
    // Search and Replace on the variable Doc: its chooser and fields read by their names.
    ASSERT_TRUE(TextRunDisclose(display, pid, u"Replace In Doc"_qs, u"Search For"_qs, true));
    for (const char* name : {"Search", "Search Variable", "Replace With", "to", "Search Kind"})
        EXPECT_TRUE(TestSupport::ElementTitledDeep(pid, QString::fromLatin1(name)).has_value()) << name;
    ASSERT_TRUE(TextRunTypeInto(display, pid, u"Search For"_qs, u"cat"_qs));
    ASSERT_TRUE(TextRunTypeInto(display, pid, u"Replace With"_qs, u"dog"_qs));

    // Search using Regular Expression: two groups give the rows All:, 1:, 2:.
    ASSERT_TRUE(TextRunEditMacro(display, pid, u"Capture Steps"_qs));
    ASSERT_TRUE(TextRunDisclose(display, pid, u"Capture Words"_qs, u"Regular Expression"_qs, true));
    ASSERT_TRUE(TextRunTypeInto(display, pid, u"Regular Expression"_qs, u"(\\w+) (\\w+)"_qs));
    for (const char* label : {"All:", "1:", "2:"})
        EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::ElementTitledDeep(pid, QString::fromLatin1(label)).has_value(); }, 30))
            << label;
    ASSERT_TRUE(TextRunTypeInto(display, pid, u"Capture 1 Variable"_qs, u"First"_qs));
    ASSERT_TRUE(TextRunTypeInto(display, pid, u"Capture 2 Variable"_qs, u"Second"_qs));

    // Insert Text by typing.
    ASSERT_TRUE(TextRunEditMacro(display, pid, u"Type Steps"_qs));
    ASSERT_TRUE(TextRunDisclose(display, pid, u"Type Greeting"_qs, u"Insert Method"_qs, true));
    ASSERT_TRUE(TextRunTypeInto(display, pid, u"Text"_qs, u"hello"_qs));

    QJsonObject saved;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            saved = TextRunSaved();
            return saved.value(u"search"_qs) == u"cat"_qs && saved.value(u"replace"_qs) == u"dog"_qs &&
                   saved.value(u"pattern"_qs) == u"(\\w+) (\\w+)"_qs &&
                   saved.value(u"captures"_qs).toArray() == QJsonArray{u""_qs, u"First"_qs, u"Second"_qs} &&
                   saved.value(u"typed"_qs) == u"hello"_qs;
        },
        30))
        << QJsonDocument(saved).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_EQ(saved.value(u"kind"_qs), u"ByTyping"_qs);

    // The engine runs the saved macro: it types into the program in front, and its variables
    // hold what the two searches made.
    TestSupport::AccessibleTestApplication other(display, {u"--focus-field"_qs, u"--window-title"_qs, u"Typed Into"_qs});
    ASSERT_TRUE(other.WaitUntilReady());
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::WindowViewable(display, u"Typed Into"_qs); }, 20));
    const TestSupport::OutsideRun set = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("gdbus"),
        {u"call"_qs, u"--session"_qs, u"--dest"_qs, u"com.tollmere.quavrel.engine"_qs, u"--object-path"_qs,
         u"/com/tollmere/quavrel/engine"_qs, u"--method"_qs, u"com.tollmere.quavrel.engine.SetVariable"_qs,
         u"{'direct': <'Doc'>, 'to': <'the cat sat'>}"_qs});
    ASSERT_EQ(set.exitCode, 0) << set.output.toStdString();
    // One macro after the other, each once the last one's result is there.
    const struct
    {
        const char* macro;
        const char* variable;
        const char* value;
    } runs[] = {{"Replace%20Steps", "Doc", "the dog sat"}, {"Capture%20Steps", "First", "the"},
                {"Capture%20Steps", "Second", "dog"}, {"Type%20Steps", nullptr, nullptr}};
    const char* ranLast = nullptr;
    for (const auto& run : runs)
    {
        SCOPED_TRACE(run.macro);
        if (!ranLast || qstrcmp(ranLast, run.macro) != 0)
        {
            const TestSupport::OutsideRun ran = TestSupport::RunToEnd(
                TestSupport::EngineProgram(), {u"--open-url"_qs, u"qvtrigger://macro="_qs + QString::fromLatin1(run.macro)});
            EXPECT_EQ(ran.exitCode, 0) << ran.output.toStdString();
            ranLast = run.macro;
        }
        if (!run.variable)
            continue;
        QString value;
        EXPECT_TRUE(RunMainLoopUntil(
            [&] { return (value = TextRunEngineVariable(QString::fromLatin1(run.variable))).contains(u"'"_qs + QString::fromLatin1(run.value) + u"'"_qs); },
            20))
            << run.variable << ": " << value.toStdString();
    }
    EXPECT_TRUE(other.WaitForLine(u"text hello"_qs, 30)) << other.Lines().join(u'|').toStdString();

    // The typing reaches a GTK program in front as well.
    other.Stop();
    if (TestSupport::ToolkitUnavailable(TestSupport::AccessibleToolkit::Gtk))
        return;
    TestSupport::AccessibleTestApplication gtk(display, {u"--focus-field"_qs, u"--window-title"_qs, u"Typed Into GTK"_qs},
                                               TestSupport::AccessibleToolkit::Gtk);
    ASSERT_TRUE(gtk.WaitUntilReady());
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::WindowViewable(display, u"Typed Into GTK"_qs); }, 20));
    const TestSupport::OutsideRun typed = TestSupport::RunToEnd(
        TestSupport::EngineProgram(), {u"--open-url"_qs, u"qvtrigger://macro=Type%20Steps"_qs});
    EXPECT_EQ(typed.exitCode, 0) << typed.output.toStdString();
    EXPECT_TRUE(gtk.WaitForLine(u"text hello"_qs, 30)) << gtk.Lines().join(u'|').toStdString();
}
