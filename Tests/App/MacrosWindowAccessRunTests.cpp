// The Macros window as a screen-reader and keyboard user meets it: the editor started as a user
// starts it, with the accessibility bus on, read only through AT-SPI (a walk by libatspi from
// another process, as a reader walks) and driven only by keys from another X client (xdotool).
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{
const char kAccessRunWriteMacros[] = R"PY(
import plistlib, sys
def macro(n, name, triggers):
    return {"UID": "0E1D7A11-0000-4000-8000-0000000007B%d" % n, "Name": name, "CreationDate": 788000000.0,
            "ModificationDate": 788000000.0, "Triggers": triggers,
            "Actions": [{"MacroActionType": "Comment", "ActionUID": 700 + n, "Title": "Step of " + name, "Text": ""}]}
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000701", "Name": "Fruit", "CreationDate": 788000000.0,
         "Macros": [macro(1, "Apple Pie", [{"MacroTriggerType": "HotKey", "KeyCode": 0, "Modifiers": 256,
                                            "FireType": "Pressed"}]),
                    macro(2, "Apricot Jam", [])]},
        {"UID": "0E1D7A11-0000-4000-8000-000000000702", "Name": "Tools", "CreationDate": 788000000.0,
         "Macros": [macro(3, "Hammer Time", [])]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F701",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";


// Keyboard focus as a reader follows it: from the program's focused element, keys are pressed from
// another X client (xdotool), argv[3] of them at most: Tab, or the key that argv[4]
// ("name=key,…") gives for the element focused then. Each press waits for the focus event it
// brings (10 s at most). A line per element focused, "role|name", the first one included; the
// walk ends when the focus is back where it began; "stuck" when a press moved it nowhere.
const char kAccessRunKeys[] = R"PY(
import os, subprocess, sys, gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib
pid, display, presses = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
keys = dict(pair.split("=", 1) for pair in sys.argv[4].split(",") if pair) if len(sys.argv) > 4 else {}
def find(node, depth=0):
    if node is None or depth > 20:
        return None
    if node.get_state_set().contains(Atspi.StateType.FOCUSED):
        return node
    for i in range(node.get_child_count()):
        found = find(node.get_child_at_index(i), depth + 1)
        if found is not None:
            return found
    return None
desktop = Atspi.get_desktop(0)
first = None
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app is not None and app.get_process_id() == pid:
        first = find(app)
if first is None:
    print("nothing has the focus")
    sys.exit(1)
loop = GLib.MainLoop()
reached = []
def focused(event):
    if event.detail1 == 1 and event.source is not None and event.source.get_process_id() == pid:
        reached.append(event.source)
        loop.quit()
listener = Atspi.EventListener.new(focused)
listener.register("object:state-changed:focused")
def wait(accept=lambda node: True):
    timed_out = []
    def out():
        timed_out.append(True)
        loop.quit()
        return False
    timer = GLib.timeout_add_seconds(10, out)
    while not timed_out:
        reached.clear()
        loop.run()
        if reached and accept(reached[-1]):
            GLib.source_remove(timer)
            return reached[-1]
    return None
def describe(node):
    return "%s|%s" % (node.get_role_name(), (node.get_name() or "").replace("|", "/"))
current = first
print(describe(current))
environment = dict(os.environ, DISPLAY=display)
for _ in range(presses):
    subprocess.run(["xdotool", "key", keys.get(current.get_name() or "", "Tab")], env=environment, check=True)
    current = wait()
    if current is None:
        print("stuck")
        break
    print(describe(current))
    if describe(current) == describe(first):
        break
)PY";

struct AccessRunElement
{
    int depth = 0;
    QString role;
    QString name;
    QString states;
    int children = 0;
    QString text;
    bool Has(char16_t state) const { return states.contains(state); }
};

QList<AccessRunElement> AccessRunWalk(qint64 pid)
{
    const TestSupport::OutsideRun run = TestSupport::RunPython(TestSupport::kScreenReaderWindowWalk, {QString::number(pid), QStringLiteral("Quavrel Editor")});
    QList<AccessRunElement> elements;
    if (run.exitCode != 0)
        return elements;
    for (const QString& line : run.output.split(u'\n', Qt::SkipEmptyParts))
    {
        const QStringList parts = line.split(u'|');
        if (parts.size() != 6)
            continue;
        elements.append({parts[0].toInt(), parts[1], parts[2], parts[3], parts[4].toInt(), parts[5]});
    }
    return elements;
}

QString AccessRunText(const QList<AccessRunElement>& elements)
{
    QStringList lines;
    for (const AccessRunElement& e : elements)
        lines << QString(e.depth * 2, u' ') + e.role + u'|' + e.name + u'|' + e.states + u'|' + QString::number(e.children) + u'|' + e.text;
    return lines.join(u'\n');
}
// The lines of a walk of the program's focus (kAccessRunKeys).
QStringList AccessRunFocusWalk(qint64 pid, const QString& display, int presses, const QString& keys)
{
    const TestSupport::OutsideRun run =
        TestSupport::RunPython(kAccessRunKeys, {QString::number(pid), display, QString::number(presses), keys});
    return run.output.split(u'\n', Qt::SkipEmptyParts).filter(QRegularExpression(QStringLiteral("^[a-z ]+\\|")));
}

// The index of each of `expected` in `walk`, in order, each after the one before; a message for
// the first that is missing.
::testing::AssertionResult AccessRunInOrder(const QStringList& walk, const QStringList& expected)
{
    qsizetype from = 0;
    for (const QString& line : expected)
    {
        const qsizetype at = walk.indexOf(line, from);
        if (at < 0)
            return ::testing::AssertionFailure() << line.toStdString() << " is not reached after "
                                                 << (from > 0 ? walk.at(from - 1).toStdString() : "the start")
                                                 << "; the focus went: " << walk.join(u'\n').toStdString();
        from = at + 1;
    }
    return ::testing::AssertionSuccess();
}
} // namespace

// The editor on the written file in the edit state, launching its engine as a user's start does,
// for a new user (nothing stored of the engine's reports); "Apple Pie" of "Fruit" chosen so the
// macro editor shows its hot-key trigger.
class MacrosWindowAccessRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_ACCESSIBILITY_BUS();
        QV_PRIVATE_X_SERVER(display, true);
        mDisplay = display;
        mAccessibility = std::make_unique<TestSupport::ScreenReaderAccessibility>();
        ASSERT_TRUE(*mAccessibility) << "libatspi could not reach the accessibility bus";
        ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
        const QString written = TestSupport::TestRoot() + QStringLiteral("/access.plist");
        const TestSupport::OutsideRun wrote = TestSupport::RunPython(kAccessRunWriteMacros, {written});
        ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();
        ASSERT_FALSE(QVPreferences::Exists(QVPreferences::kEngineHasAssistiveDevicesID));
        QVPreferences::SetBoolean(QVPreferences::kMacroWindowEditStateID, true);
        ASSERT_TRUE(TestSupport::StartEditorOnX11(mEditor, {.path = written},
                                                  QStringLiteral("display MacrosWindow AssistiveDevices")));
        ASSERT_TRUE(mEditor.WaitUntilLaunched()) << TestSupport::EditorLogLines().join(u'\n').right(4000).toStdString();
        mPid = mEditor.Process().processId();
        ASSERT_TRUE(TestSupport::ChooseInEditorWindow(mDisplay, mPid, QStringLiteral("Fruit")));
        ASSERT_TRUE(TestSupport::ChooseInEditorWindow(mDisplay, mPid, QStringLiteral("Apple Pie")));
        ASSERT_TRUE(RunMainLoopUntil([&] { return Find(u"text", u"Macro name").has_value(); }))
            << "the macro editor never showed";
    }
    void TearDown() override
    {
        if (mAccessibility)
            mAccessibility->Stop();
        QVPreferences::Remove(QVPreferences::kMacroWindowEditStateID);
    }

    static bool RunMainLoopUntil(const std::function<bool()>& done) { return TestSupport::RunMainLoopUntil(done, 20); }

    std::optional<AccessRunElement> Find(QStringView role, QStringView name) const
    {
        for (const AccessRunElement& element : AccessRunWalk(mPid))
            if (element.role == role && element.name == name && element.Has(u'S'))
                return element;
        return std::nullopt;
    }

    QString mDisplay;
    std::unique_ptr<TestSupport::ScreenReaderAccessibility> mAccessibility;
    TestSupport::EditorOnX11 mEditor;
    qint64 mPid = 0;
};

TEST_F(MacrosWindowAccessRun, AReaderHearsEveryControlByNameTheListsAsListsAndTheLabelsAsLabels)
{
    const QList<AccessRunElement> elements = AccessRunWalk(mPid);
    ASSERT_FALSE(elements.isEmpty()) << "the window could not be walked";
    const std::string shown = AccessRunText(elements).toStdString();
    // What takes the focus says what it is and what it is called: no holder is a stop of its own.
    for (const AccessRunElement& element : elements)
        if (element.Has(u'F') && element.Has(u'S'))
        {
            SCOPED_TRACE(element.role.toStdString() + " " + element.name.toStdString());
            EXPECT_FALSE(element.name.isEmpty()) << shown;
            EXPECT_FALSE(element.role == u"filler" || element.role == u"panel" || element.role == u"unknown") << shown;
        }
    // Each button says what it acts on, those of the same title too.
    for (const char* name : {"Run Selected Macro", "Share", "Enable or Disable Groups", "Delete Groups",
                             "Enable or Disable Macros", "Delete Macros", "New Macro Group", "New Macro"})
        EXPECT_TRUE(std::any_of(elements.begin(), elements.end(), [&](const AccessRunElement& e) {
            return e.role == u"push button" && e.name == QString::fromUtf8(name) && e.Has(u'S');
        })) << name << "\n" << shown;

    // The lists are lists of the rows they show, each an item.
    const struct
    {
        const char* name;
        int rows;
    } lists[] = {{"Groups", 3}, {"Macros", 2}, {"Action list", 1}};
    for (const auto& list : lists)
    {
        SCOPED_TRACE(list.name);
        const auto at = std::find_if(elements.begin(), elements.end(), [&](const AccessRunElement& e) {
            return e.name == QString::fromUtf8(list.name) && e.Has(u'S');
        });
        ASSERT_NE(at, elements.end()) << shown;
        EXPECT_EQ(at->role, QStringLiteral("list")) << shown;
        EXPECT_EQ(at->children, list.rows) << shown;
        for (auto row = at + 1; row != elements.end() && row->depth > at->depth; ++row)
        {
            if (row->depth == at->depth + 1)
            {
                EXPECT_EQ(row->role, QStringLiteral("list item")) << row->name.toStdString();
            }
        }
    }

    // Only the fields that take typing are editable text; the lines that only tell are labels,
    // read from their start.
    QStringList editable;
    for (const AccessRunElement& element : elements)
        if (element.Has(u'E') && element.Has(u'S'))
            editable << element.name;
    EXPECT_EQ(editable, (QStringList{QStringLiteral("Search Macros"), QStringLiteral("Macro name")})) << shown;
    for (const char* text : {"1 of 3 selected", "1 of 2 selected", "Hot Key Trigger", "Will execute the following actions:",
                             "The web server is off"})
    {
        SCOPED_TRACE(text);
        EXPECT_TRUE(std::any_of(elements.begin(), elements.end(), [&](const AccessRunElement& e) {
            return e.role == u"label" && e.name.startsWith(QString::fromUtf8(text)) && e.Has(u'S') && !e.Has(u'F');
        })) << shown;
    }
}

TEST_F(MacrosWindowAccessRun, TabGoesRoundEveryControlInReadingOrderAndTheHotKeyFieldLetsItPass)
{
    // Round the window from the macro list (where choosing a macro left the focus), Escape
    // leaving the hot-key field that Tab brought the focus into.
    QStringList walk = AccessRunFocusWalk(mPid, mDisplay, 80, QStringLiteral("⌘A=Escape"));
    ASSERT_GE(walk.size(), 2) << walk.join(u'\n').toStdString();
    EXPECT_EQ(walk.front(), QStringLiteral("list|Macros"));
    ASSERT_EQ(walk.back(), walk.front()) << "the focus never came round: " << walk.join(u'\n').toStdString();
    // From the first control.
    walk.removeLast();
    const qsizetype first = walk.indexOf(QStringLiteral("push button|Run Selected Macro"));
    ASSERT_GE(first, 0) << walk.join(u'\n').toStdString();
    walk = walk.mid(first) + walk.first(first);
    EXPECT_TRUE(AccessRunInOrder(
        walk, {QStringLiteral("push button|Run Selected Macro"), QStringLiteral("push button|Share"),
               QStringLiteral("text|Search Macros"), QStringLiteral("push button|Enable or Disable Groups"),
               QStringLiteral("push button|Enable or Disable Macros"), QStringLiteral("list|Groups"),
               QStringLiteral("push button|Trigger"), QStringLiteral("list|Macros"), QStringLiteral("image|Macro icon"),
               QStringLiteral("text|Macro name"), QStringLiteral("check box|Enable macro"),
               QStringLiteral("push button|New trigger"), QStringLiteral("push button|⌘A"),
               QStringLiteral("push button|Hot Key Fire Type"), QStringLiteral("list|Action list"),
               QStringLiteral("check box|Edit")}));
    // What has no command yet is disabled, so neither a user nor a reader is told it works.
    for (const char* name : {"New Macro with the Wizard", "New Action", "Try Actions", "Record"})
        EXPECT_TRUE(std::none_of(walk.begin(), walk.end(), [&](const QString& line) {
            return line.endsWith(u'|' + QString::fromUtf8(name));
        })) << name;
    // Every enabled control that shows is on the way, once.
    for (const AccessRunElement& element : AccessRunWalk(mPid))
    {
        if (element.Has(u'F') && element.Has(u'S') && element.Has(u'N'))
        {
            EXPECT_EQ(walk.count(element.role + u'|' + element.name), 1) << element.name.toStdString() << "\n"
                                                                           << walk.join(u'\n').toStdString();
        }
    }

    // Tab into the field records nothing, and neither did Escape: the key is still ⌘A. A key
    // typed there is recorded and the focus goes on, so the next Tab leaves from the next control.
    const QStringList typed = AccessRunFocusWalk(mPid, mDisplay, walk.indexOf(QStringLiteral("push button|⌘A")) -
                                                                     walk.indexOf(QStringLiteral("list|Macros")) + 1,
                                                 QStringLiteral("⌘A=b"));
    ASSERT_GE(typed.size(), 2) << typed.join(u'\n').toStdString();
    EXPECT_EQ(typed.at(typed.size() - 2), QStringLiteral("push button|⌘A")) << typed.join(u'\n').toStdString();
    EXPECT_EQ(typed.back(), QStringLiteral("push button|Hot Key Fire Type")) << typed.join(u'\n').toStdString();
    EXPECT_TRUE(RunMainLoopUntil([&] { return Find(u"push button", u"B").has_value(); }))
        << AccessRunText(AccessRunWalk(mPid)).toStdString();
    EXPECT_TRUE(RunMainLoopUntil([&] { return Find(u"list item", u"Apple Pie. B").has_value(); }));
    // From wherever the focus is, Ctrl+F goes to the search field.
    const QStringList find = AccessRunFocusWalk(mPid, mDisplay, 1, QStringLiteral("Hot Key Fire Type=ctrl+f"));
    EXPECT_EQ(find, (QStringList{QStringLiteral("push button|Hot Key Fire Type"), QStringLiteral("text|Search Macros")}));

    // A new user with the accessibility bus on: the engine, asked when the field first took the
    // focus, answers yes, and no banner warns of anything.
    const QString decided = QStringLiteral("AssistiveDevices: the engine may read other applications");
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::EditorLogLines().filter(QStringLiteral("AssistiveDevices: the engine")).size() > 0; }))
        << TestSupport::EditorLogLines().join(u'\n').right(4000).toStdString();
    const QStringList answers = TestSupport::EditorLogLines().filter(QStringLiteral("AssistiveDevices: the engine"));
    ASSERT_EQ(answers.size(), 1) << answers.join(u'\n').toStdString();
    EXPECT_TRUE(answers.front().contains(decided)) << answers.front().toStdString();
    EXPECT_TRUE(TestSupport::EditorLogLines().filter(QStringLiteral("Banner Accessibility")).isEmpty());
    for (const AccessRunElement& element : AccessRunWalk(mPid))
        EXPECT_FALSE(element.name.contains(QStringLiteral("accessibility support is off")) ||
                     element.text.contains(QStringLiteral("accessibility support is off")));
}
