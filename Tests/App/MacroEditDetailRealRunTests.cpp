// The macro editor pane of the Macros window as a user meets it: the editor started on a macro
// file that Python's plistlib writes, in the edit state, a macro chosen with clicks from another X
// client; its name typed with xdotool, its enable check box clicked, a trigger added through the
// new-trigger menu and another removed, and the script snippet copied to the clipboard, which
// xclip reads; an action file opened with the editor goes into the shown macro; with the engine
// beside it, a hot key trigger added from the menu records a keystroke pressed with xdotool, the
// engine lists the new hot key and the key pressed in another program runs the macro; a typed
// string typed into its trigger's field fires nothing while it is typed there, and once the engine
// has it, typing it into a Qt and a GTK program runs the macro, which deletes what was typed. What
// the editor saved is read back from the file with plistlib after each step. A remote trigger's
// name typed too short is refused and, typed on to a valid one, saved, and its example address
// copied for xclip to read; a time trigger's picker set from the keyboard to the next minute runs
// the macro in the engine at that minute.
#include <gtest/gtest.h>

#include <QDBusVariant>
#include <QMap>
#include <QDateTime>
#include <QRect>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "EngineHealth.h"
#include "LogTestSupport.h"
#include "Macros/MMacroPreferenceFile.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "Triggers/TRemoteTrigger.h"
#include "XCAF/XPropertyList.h"

namespace
{
const char kEditRunMacroUID[] = "0E1D7A11-0000-4000-8000-0000000006B1";

const char kEditRunWriteMacros[] = R"PY(
import plistlib, sys
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000601", "Name": "Kitchen", "CreationDate": 788000000.0,
         "Macros": [
            {"UID": "0E1D7A11-0000-4000-8000-0000000006B1", "Name": "Bake Bread", "CreationDate": 788000000.0,
             "ModificationDate": 788000000.0,
             "Triggers": [{"MacroTriggerType": "TypedString", "TypedString": ";loaf", "Case": "Remember",
                           "SimulateDeletes": True}],
             "Actions": [{"MacroActionType": "Comment", "ActionUID": 601, "Title": "Knead the dough", "Text": ""}]},
            {"UID": "0E1D7A11-0000-4000-8000-0000000006B2", "Name": "Boil Eggs", "CreationDate": 788000000.0,
             "ModificationDate": 788000000.0,
             "Triggers": [{"MacroTriggerType": "Remote", "Name": "eggs-start", "Shared": False},
                          {"MacroTriggerType": "Time", "ExecuteType": "Time", "TimeHour": 3, "TimeMinutes": 3,
                           "WhichDays": 127}],
             "Actions": [{"MacroActionType": "Comment", "ActionUID": 602, "Title": "Fill the pot", "Text": ""}]},
         ]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F601",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// What the readers below share: plistlib loads the file (the first argument) and finds the macro
// whose UID is the second; each reader's lines then run for it, as `m`, indented to match.
const char kEditRunFindMacro[] = R"PY(
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
for g in root["MacroGroups"]:
    for m in g.get("Macros", []):
        if m["UID"] == sys.argv[2]:
)PY";

// What `reader` prints for the macro `uid` of the saved file.
QString EditRunReadSaved(const char* reader, const char* uid)
{
    const TestSupport::OutsideRun read = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("/usr/bin/python3"),
        {QStringLiteral("-c"), QString::fromUtf8(kEditRunFindMacro) + QString::fromUtf8(reader).mid(1),
         MMacroPreferenceFile::MacroFilePath(), QString::fromLatin1(uid)});
    return read.output.trimmed();
}

// "name|enabled|trigger types" of the macro whose UID is the second argument, as plistlib reads
// the file.
const char kEditRunReadMacro[] = R"PY(
            print("%s|%s|%s" % (m["Name"], m.get("IsActive", True),
                                ",".join(t["MacroTriggerType"] for t in m.get("Triggers", []))))
)PY";

// The titles of the macro's actions, one line, as plistlib reads the file.
const char kEditRunReadActions[] = R"PY(
            print("|".join(a.get("Title", "") for a in m.get("Actions", [])))
)PY";

// "key code/modifiers/fire type" of each hot key trigger of the macro, one line, as plistlib
// reads the file.
const char kEditRunReadHotKeys[] = R"PY(
            print(",".join("%d/%d/%s" % (t.get("KeyCode", -1), t.get("Modifiers", 0), t.get("FireType", "Pressed"))
                           for t in m.get("Triggers", []) if t["MacroTriggerType"] == "HotKey"))
)PY";

const char kEditRunClockMacroUID[] = "0E1D7A11-0000-4000-8000-0000000006B2";

// "Remote name/shared" and "Time hour:minutes/days" for the remote and time triggers of the
// macro, joined with "|", as plistlib reads the file.
const char kEditRunReadClockTriggers[] = R"PY(
            shown = []
            for t in m.get("Triggers", []):
                if t["MacroTriggerType"] == "Remote":
                    shown.append("Remote %s/%s" % (t.get("Name"), t.get("Shared")))
                elif t["MacroTriggerType"] == "Time":
                    shown.append("Time %d:%02d/%d" % (t.get("TimeHour"), t.get("TimeMinutes"), t.get("WhichDays")))
            print("|".join(shown))
)PY";

QString EditRunSavedClockTriggers()
{
    return EditRunReadSaved(kEditRunReadClockTriggers, kEditRunClockMacroUID);
}

QString EditRunSavedHotKeys()
{
    return EditRunReadSaved(kEditRunReadHotKeys, kEditRunMacroUID);
}

// The entries of the engine's list of the hot keys and typed strings of the macros of its groups,
// as it answers over the bus.
QList<QVariantMap> EngineListedKeyTriggers()
{
    const QDBusMessage answer =
        Platform::SessionBus().call(TestSupport::EngineBusCall(QStringLiteral("GetHotKeys"), {}), QDBus::Block, 10000);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return {};
    const QVResult<QVariant> list = PlistFromData(answer.arguments().first().value<QDBusVariant>().variant().toByteArray());
    QList<QVariantMap> entries;
    if (list)
        for (const QVariant& group : PlistArray(*list).value_or(QVariantList()))
            for (const QVariant& entry :
                 PlistArray(PlistDictionary(group).value_or(QVariantMap()).value(QStringLiteral("macros")))
                     .value_or(QVariantList()))
                entries << PlistDictionary(entry).value_or(QVariantMap());
    return entries;
}

// The hot keys the engine lists, as "name key code/modifiers".
QStringList EngineListedHotKeys()
{
    QStringList keys;
    for (const QVariantMap& map : EngineListedKeyTriggers())
        if (map.contains(QStringLiteral("keycode")))
            keys << QStringLiteral("%1 %2/%3")
                        .arg(PlistString(map.value(QStringLiteral("name"))).value_or(QString()))
                        .arg(PlistInteger(map.value(QStringLiteral("keycode"))).value_or(-1))
                        .arg(PlistInteger(map.value(QStringLiteral("modifiers"))).value_or(-1));
    return keys;
}

// The typed strings the engine has armed, as "name string".
QStringList EngineListedTypedStrings()
{
    QStringList strings;
    for (const QVariantMap& map : EngineListedKeyTriggers())
        if (const std::optional<QString> typed = PlistString(map.value(QStringLiteral("triggerstring"))))
            strings << PlistString(map.value(QStringLiteral("namev2"))).value_or(QString()) + u' ' + *typed;
    return strings;
}

QString EditRunSavedMacro()
{
    return EditRunReadSaved(kEditRunReadMacro, kEditRunMacroUID);
}

QString EditRunSavedActions()
{
    return EditRunReadSaved(kEditRunReadActions, kEditRunMacroUID);
}

// Waits until the file holds `expected` for the macro; the editor saves a moment after a change.
::testing::AssertionResult EditRunSavedBecomes(const QString& expected)
{
    QString saved;
    if (TestSupport::RunMainLoopUntil([&] { return (saved = EditRunSavedMacro()) == expected; }, 15))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the file holds \"" << saved.toStdString() << "\", not \""
                                         << expected.toStdString() << "\"";
}

// The elements under `element` titled `title` that are on the screen, depth first. What is not on
// the screen is not walked into: the window's hidden editors and lists would take the walk's
// time and bound.
void EditRunWalkShown(const XAXUIElement& element, int depth, const QString& title, QList<XAXUIElement>& found,
                      int& walked)
{
    if (depth > 16 || ++walked > 600)
        return;
    // The application itself has no place on the screen; its windows and their contents do.
    if (depth > 0)
    {
        QSizeF size;
        if (!element.GetSize(size) || size.width() <= 0 || size.height() <= 0)
            return;
        if (element.GetTitle(QString()).value_or(QString()) == title)
            found.append(element);
    }
    for (const QVariant& child : element.CopyAttributeValueAsArray(QStringLiteral("AXChildren")).value_or(QVariantList()))
        if (child.canConvert<Platform::AccessibleElement>())
            EditRunWalkShown(XAXUIElement(child.value<Platform::AccessibleElement>()), depth + 1, title, found, walked);
}

// The elements of the program titled `title` that are on the screen, in the walk's order.
QList<XAXUIElement> EditRunShownTitled(qint64 pid, const QString& title)
{
    QList<XAXUIElement> shown;
    int walked = 0;
    EditRunWalkShown(XAXApplicationElement(pid), 0, title, shown, walked);
    return shown;
}

// The text a field shows: a field is a view around the editor that holds its text.
QString EditRunFieldText(const XAXUIElement& field, int depth = 0)
{
    const QString own = field.GetAttributeValueAsString(QStringLiteral("AXValue"));
    if (!own.isEmpty() || depth > 2)
        return own;
    for (const QVariant& child : field.CopyAttributeValueAsArray(QStringLiteral("AXChildren")).value_or(QVariantList()))
        if (child.canConvert<Platform::AccessibleElement>())
            if (const QString text = EditRunFieldText(XAXUIElement(child.value<Platform::AccessibleElement>()), depth + 1);
                !text.isEmpty())
                return text;
    return QString();
}

// For a failure's message: what each of them holds and where.
std::string EditRunDescribeShown(qint64 pid, const QString& title)
{
    QStringList lines;
    for (const XAXUIElement& element : EditRunShownTitled(pid, title))
    {
        QPointF position;
        element.GetPosition(position);
        lines << QStringLiteral("%1 at %2,%3: \"%4\"")
                     .arg(title)
                     .arg(position.x())
                     .arg(position.y())
                     .arg(EditRunFieldText(element));
    }
    return lines.isEmpty() ? "nothing titled " + title.toStdString() + " shows" : lines.join(u'\n').toStdString();
}

std::optional<XAXUIElement> EditRunWaitForShown(qint64 pid, const QString& title)
{
    std::optional<XAXUIElement> found;
    TestSupport::RunMainLoopUntil(
        [&] {
            const QList<XAXUIElement> shown = EditRunShownTitled(pid, title);
            if (!shown.isEmpty())
                found = shown.first();
            return found.has_value();
        },
        20);
    return found;
}

double EditRunMiddleY(const XAXUIElement& element)
{
    QPointF position;
    QSizeF size;
    return element.GetPosition(position) && element.GetSize(size) ? position.y() + size.height() / 2 : -1;
}

::testing::AssertionResult EditRunKeys(const QString& display, const QStringList& arguments)
{
    const TestSupport::OutsideRun run = TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xdotool"), arguments);
    if (run.exitCode != 0)
        return ::testing::AssertionFailure() << "xdotool: " << run.output.toStdString();
    return ::testing::AssertionSuccess();
}

// Waits until a window of the program other than the Macros window (a panel it opened) is the
// active one, so that typed keys reach it.
bool EditRunOtherWindowActive(const QString& display)
{
    const auto xdotool = [&](const QStringList& arguments) {
        const TestSupport::OutsideRun run = TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xdotool"), arguments);
        return run.exitCode == 0 ? run.output.trimmed() : QString();
    };
    return TestSupport::RunMainLoopUntil(
        [&] {
            const QString main = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                          QStringLiteral("^Quavrel Editor —")});
            const QStringList windows = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--classname"), QStringLiteral("quavrel-editor")})
                                            .split(u'\n', Qt::SkipEmptyParts);
            const QString active = xdotool({QStringLiteral("getactivewindow")});
            return !main.isEmpty() && !active.isEmpty() && active != main && windows.contains(active);
        },
        20);
}

} // namespace

// The editor on the written file in the edit state, without an engine of its own, the macro
// "Bake Bread" of the group "Kitchen" chosen so that its editor pane shows.
class MacroEditDetailRealRun : public ::testing::Test
{
protected:
    // Whether the editor launches its engine.
    virtual bool WithEngine() const { return false; }

    void SetUp() override
    {
        QV_REQUIRE_ACCESSIBILITY_BUS();
        QV_PRIVATE_X_SERVER(display, true);
        mDisplay = display;
        mAccessibility = std::make_unique<TestSupport::ScreenReaderAccessibility>();
        ASSERT_TRUE(*mAccessibility) << "libatspi could not reach the accessibility bus";
        ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

        const QString written = TestSupport::TestRoot() + QStringLiteral("/macro-editor.plist");
        const TestSupport::OutsideRun wrote =
            TestSupport::RunToEnd(TestSupport::OutsideProgram("/usr/bin/python3"),
                                  {QStringLiteral("-c"), QString::fromUtf8(kEditRunWriteMacros), written});
        ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();
        if (!WithEngine())
            QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
        QVPreferences::SetBoolean(QVPreferences::kMacroWindowEditStateID, true);
        ASSERT_TRUE(TestSupport::StartEditorOnX11(mEditor, {.path = written}));
        ASSERT_TRUE(mEditor.WaitUntilLaunched()) << TestSupport::EditorLogLines().join(u'\n').right(4000).toStdString();
        mPid = mEditor.Process().processId();
        ASSERT_TRUE(TestSupport::ChooseInEditorWindow(mDisplay, mPid, QStringLiteral("Kitchen")));
        ASSERT_TRUE(TestSupport::ChooseInEditorWindow(mDisplay, mPid, QStringLiteral("Bake Bread")));
        ASSERT_TRUE(EditRunWaitForShown(mPid, QStringLiteral("Macro name")).has_value())
            << "the macro's editor pane never showed";
    }

    void TearDown() override
    {
        if (mAccessibility)
            mAccessibility->Stop();
        QVPreferences::Remove(QVPreferences::kLeaveEngineAloneID);
        QVPreferences::Remove(QVPreferences::kMacroWindowEditStateID);
    }

    ::testing::AssertionResult Click(const QString& title, int x = -1)
    {
        const std::optional<XAXUIElement> element = EditRunWaitForShown(mPid, title);
        if (!element)
        {
            QList<std::pair<QString, XAXUIElement>> elements;
            TestSupport::WalkElements(XAXApplicationElement(mPid), 0, elements);
            QStringList titles;
            for (const auto& [name, shown] : elements)
                if (!name.isEmpty())
                    titles << name;
            return ::testing::AssertionFailure() << "nothing titled " << title.toStdString()
                                                 << " shows; the titles: " << titles.join(u'|').toStdString();
        }
        return TestSupport::ClickOnElement(mDisplay, *element, x);
    }

    QString mDisplay;
    std::unique_ptr<TestSupport::ScreenReaderAccessibility> mAccessibility;
    TestSupport::EditorOnX11 mEditor;
    qint64 mPid = 0;
};

TEST_F(MacroEditDetailRealRun, TheTypedNameAndTheEnableCheckBoxAreSaved)
{
    ASSERT_EQ(EditRunSavedMacro(), QStringLiteral("Bake Bread|True|TypedString"));
    ASSERT_TRUE(Click(QStringLiteral("Macro name")));
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                       QStringLiteral("Sourdough")}));
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("key"), QStringLiteral("Return")}));
    EXPECT_TRUE(EditRunSavedBecomes(QStringLiteral("Sourdough|True|TypedString")));
    // The list row follows the name the pane committed.
    // A macro's row adds its trigger to its name.
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !EditRunShownTitled(mPid, QStringLiteral("Sourdough. ;loaf")).isEmpty(); }, 20));

    // On the box, not on the far end of its long title.
    ASSERT_TRUE(Click(QStringLiteral("Enable macro"), 8));
    EXPECT_TRUE(EditRunSavedBecomes(QStringLiteral("Sourdough|False|TypedString")));
    ASSERT_TRUE(Click(QStringLiteral("Enable macro"), 8));
    EXPECT_TRUE(EditRunSavedBecomes(QStringLiteral("Sourdough|True|TypedString")));
}

TEST_F(MacroEditDetailRealRun, ATriggerAddedFromTheMenuAndAnotherRemovedAreSaved)
{
    ASSERT_EQ(EditRunSavedMacro(), QStringLiteral("Bake Bread|True|TypedString"));
    // The row's add button opens the new-trigger menu on the press.
    ASSERT_TRUE(Click(QStringLiteral("New trigger")));
    // The menu opens with no item active: the first Down reaches Hot Key, the second the macro
    // palette's.
    ASSERT_TRUE(TestSupport::EditorOpenMenuFrame(mDisplay).has_value()) << "the new-trigger menu never opened";
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"),
                                       QStringLiteral("Return")}));
    EXPECT_TRUE(EditRunSavedBecomes(QStringLiteral("Bake Bread|True|TypedString,MacroPalette")));

    // The typed string's row is the upper one: its remove button is on its line.
    std::optional<XAXUIElement> remove;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] {
            const QList<XAXUIElement> rows = EditRunShownTitled(mPid, QStringLiteral("Trigger"));
            const QList<XAXUIElement> removes = EditRunShownTitled(mPid, QStringLiteral("Remove trigger"));
            // The macro list's column of the same title is among the rows.
            if (removes.size() != 2)
                return false;
            const XAXUIElement* typed = nullptr;
            for (const XAXUIElement& row : rows)
                if (EditRunFieldText(row).startsWith(QStringLiteral("Typed String")))
                    typed = &row;
            if (!typed)
                return false;
            for (const XAXUIElement& button : removes)
                if (std::abs(EditRunMiddleY(button) - EditRunMiddleY(*typed)) < 8)
                    remove = button;
            return remove.has_value();
        },
        20))
        << "the pane never showed two trigger rows, one of them the typed string's:\n"
        << EditRunDescribeShown(mPid, QStringLiteral("Trigger")) << "\n"
        << EditRunDescribeShown(mPid, QStringLiteral("Remove trigger"));
    ASSERT_TRUE(TestSupport::ClickOnElement(mDisplay, *remove));
    EXPECT_TRUE(EditRunSavedBecomes(QStringLiteral("Bake Bread|True|MacroPalette")));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return EditRunShownTitled(mPid, QStringLiteral("Remove trigger")).size() == 1; }, 20))
        << EditRunDescribeShown(mPid, QStringLiteral("Trigger"));
}

TEST_F(MacroEditDetailRealRun, TheChosenScriptSnippetIsCopiedAsShown)
{
    ASSERT_TRUE(Click(QStringLiteral("Trigger from a script")));
    const std::optional<QRect> menu = TestSupport::EditorOpenMenuFrame(mDisplay);
    ASSERT_TRUE(menu.has_value()) << "the snippet menu never opened";
    // The last of its ten forms, the engine's URLs: the middle of the menu's last tenth.
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                       QString::number(menu->center().x()),
                                       QString::number(menu->bottom() - menu->height() / 20), QStringLiteral("click"),
                                       QStringLiteral("1")}));
    std::optional<XAXUIElement> script;
    const QString expected =
        QStringLiteral("qvtrigger://macro=Bake%20Bread\n"
                       "qvtrigger://macro=%1\n"
                       "qvtrigger://macro=Bake%20Bread&value=Whatever\n"
                       "qvtrigger://macro=%1&value=Whatever")
            .arg(QString::fromLatin1(kEditRunMacroUID));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] {
            const QList<XAXUIElement> shown = EditRunShownTitled(mPid, QStringLiteral("Script"));
            script = shown.isEmpty() ? std::nullopt : std::optional<XAXUIElement>(shown.first());
            return script && EditRunFieldText(*script) == expected;
        },
        20))
        << EditRunDescribeShown(mPid, QStringLiteral("Script"));
    ASSERT_TRUE(TestSupport::ClickOnElement(mDisplay, *script));
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a"),
                                       QStringLiteral("ctrl+c")}));
    QString copied;
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] {
            const TestSupport::OutsideRun read =
                TestSupport::RunOnDisplay(mDisplay, TestSupport::OutsideProgram("xclip"),
                                          {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
            copied = read.output;
            return read.exitCode == 0 && copied == expected;
        },
        10))
        << copied.toStdString();
}

TEST_F(MacroEditDetailRealRun, AnActionFileOpenedWithTheEditorGoesIntoTheShownMacro)
{
    ASSERT_EQ(EditRunSavedActions(), QStringLiteral("Knead the dough"));
    // Opened as a user opens a file with the editor: a second start hands it to the first.
    const TestSupport::OutsideRun opened =
        TestSupport::RunToEnd(TestSupport::EditorProgram(),
                              {QStringLiteral("--desktop=x11"), QStringLiteral("--open-file"),
                               TestSupport::Fixture(QStringLiteral("Macros/BreadSteps.qvactions"))},
                              mEditor.Environment());
    ASSERT_TRUE(opened.finished);
    EXPECT_EQ(opened.exitCode, 0) << opened.output.toStdString();
    QString saved;
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return (saved = EditRunSavedActions()) == QStringLiteral("Knead the dough|Shape the loaf|Let it rise"); }, 20))
        << "the file holds \"" << saved.toStdString() << "\"";
}

TEST_F(MacroEditDetailRealRun, FileImportActionsReadsTheChosenFileIntoTheShownMacro)
{
    ASSERT_EQ(EditRunSavedActions(), QStringLiteral("Knead the dough"));
    const std::optional<XAXUIElement> file = TestSupport::ElementTitled(mPid, QStringLiteral("File"));
    ASSERT_TRUE(file.has_value()) << "the menu bar shows no File menu";
    QPointF filePosition;
    QSizeF fileSize;
    ASSERT_TRUE(file->GetPosition(filePosition) && file->GetSize(fileSize));
    ASSERT_TRUE(TestSupport::ClickOnElement(mDisplay, *file));
    // The open menu's items are reported under its title once it shows.
    std::optional<XAXUIElement> item;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] {
            const QList<XAXUIElement> shown = EditRunShownTitled(mPid, QStringLiteral("Import Actions…"));
            QPointF position;
            item = shown.isEmpty() ? std::nullopt : std::optional<XAXUIElement>(shown.first());
            return item && item->GetPosition(position) && position.y() >= filePosition.y() + fileSize.height() - 1;
        },
        20))
        << "the File menu never showed Import Actions…";
    ASSERT_TRUE(TestSupport::ClickOnElement(mDisplay, *item));
    // The open panel is the program's other window; once it is active its file name field has
    // the keyboard.
    ASSERT_TRUE(EditRunOtherWindowActive(mDisplay)) << "the open panel never became the active window";
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                       TestSupport::Fixture(QStringLiteral("Macros/BreadSteps.qvactions"))}));
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("key"), QStringLiteral("Return")}));
    QString saved;
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return (saved = EditRunSavedActions()) == QStringLiteral("Knead the dough|Shape the loaf|Let it rise"); }, 20))
        << "the file holds \"" << saved.toStdString() << "\"";
}

// The same, with the engine the editor launches beside it.
class MacroEditDetailEngineRun : public MacroEditDetailRealRun
{
protected:
    bool WithEngine() const override { return true; }
};

TEST_F(MacroEditDetailEngineRun, AHotKeyRecordedInANewTriggerReachesTheFileAndTheEngine)
{
    qint64 engine = 0;
    ASSERT_TRUE(mEditor.WaitForEngine(engine));
    ASSERT_EQ(EditRunSavedMacro(), QStringLiteral("Bake Bread|True|TypedString"));
    // Hot Key is the menu's first item; the new row's key field takes the keyboard.
    ASSERT_TRUE(Click(QStringLiteral("New trigger")));
    ASSERT_TRUE(TestSupport::EditorOpenMenuFrame(mDisplay).has_value()) << "the new-trigger menu never opened";
    const qsizetype suspended = TestSupport::EngineLogLines().filter(QStringLiteral("Keyboard triggers suspended for")).size();
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
    EXPECT_TRUE(EditRunSavedBecomes(QStringLiteral("Bake Bread|True|TypedString,HotKey")));
    ASSERT_TRUE(EditRunWaitForShown(mPid, QStringLiteral("Type a hot key")).has_value())
        << "the new hot key field never took the keyboard";
    // The field holds the keyboard once the engine has let go of its keyboard triggers for it.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return TestSupport::EngineLogLines().filter(QStringLiteral("Keyboard triggers suspended for")).size() > suspended; },
        20))
        << "the engine never suspended its keyboard triggers for the field";
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+alt+j")}));
    // Ctrl is saved as the command modifier (256) beside the option modifier (2048); J is key
    // code 38.
    QString saved;
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return (saved = EditRunSavedHotKeys()) == QStringLiteral("38/2304/Pressed"); }, 20))
        << "the file holds the hot keys \"" << saved.toStdString() << "\"";
    QStringList listed;
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return (listed = EngineListedHotKeys()).contains(QStringLiteral("Bake Bread 38/2304")); }, 20))
        << "the engine lists " << listed.join(u" | ").toStdString();
    // Pressed in another program, the recorded key runs the macro.
    TestSupport::EngineMacroRuns runs;
    TestSupport::AccessibleTestApplication other(
        mDisplay, {QStringLiteral("--focus-field"), QStringLiteral("--window-title"), QStringLiteral("Key Receiver")});
    ASSERT_TRUE(other.WaitUntilReady());
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                                       QStringLiteral("^Key Receiver$"), QStringLiteral("windowactivate"),
                                       QStringLiteral("--sync")}));
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+alt+j")}));
    EXPECT_TRUE(runs.WaitFor(QStringLiteral("Bake Bread")));
}

TEST_F(MacroEditDetailEngineRun, ATypedStringFiresOnlyOutsideItsOwnFieldAndDeletesWhatWasTyped)
{
    qint64 engine = 0;
    ASSERT_TRUE(mEditor.WaitForEngine(engine));
    TestSupport::EngineMacroRuns runs;
    // The trigger's field, read and typed into as a screen-reader user does.
    ASSERT_TRUE(Click(QStringLiteral("Typed String")));
    const std::optional<XAXUIElement> field = EditRunWaitForShown(mPid, QStringLiteral("Typed String"));
    ASSERT_TRUE(field.has_value());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return EditRunFieldText(*field) == QStringLiteral(";loaf"); }, 20))
        << EditRunDescribeShown(mPid, QStringLiteral("Typed String"));
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("type"), QStringLiteral(";;qv")}));
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("key"), QStringLiteral("Return")}));
    QStringList armed;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return (armed = EngineListedTypedStrings()).contains(QStringLiteral("Bake Bread ;;qv")); }, 20))
        << "the engine arms " << armed.join(u" | ").toStdString();

    // Typed again into its own field, with the engine armed, it fires nothing and deletes nothing.
    ASSERT_TRUE(Click(QStringLiteral("Typed String")));
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("type"), QStringLiteral(";;qv")}));
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    EXPECT_EQ(EditRunFieldText(*field), QStringLiteral(";;qv"));
    EXPECT_EQ(runs.Count(QStringLiteral("Bake Bread")), 0) << "the macro fired from its own field";

    // Typed into another program, of either toolkit, it runs the macro, which deletes the four
    // characters. The engine forgets what was typed when it learns that the front application
    // changed, which it may learn after the window manager has made the change: the typing
    // waits until the engine sees a program in front that was not there before.
    QStringList wereInFront{TestSupport::EngineProcessTokens(QStringLiteral("%Application%1%"))};
    int fired = 0;
    for (const TestSupport::AccessibleToolkit toolkit : {TestSupport::AccessibleToolkit::Qt, TestSupport::AccessibleToolkit::Gtk})
    {
        const QString title = QStringLiteral("Typed Receiver ") + QString::fromLatin1(TestSupport::ToolkitName(toolkit));
        SCOPED_TRACE(title.toStdString());
        if (toolkit == TestSupport::AccessibleToolkit::Gtk)
        {
            const QString problem = TestSupport::GtkTestProgramProblem();
            if (!problem.isEmpty() && qEnvironmentVariableIsSet("QV_REQUIRE_X11"))
                ADD_FAILURE() << problem.toStdString();
            if (!problem.isEmpty())
                continue;
        }
        TestSupport::AccessibleTestApplication other(
            mDisplay, {QStringLiteral("--focus-field"), QStringLiteral("--window-title"), title}, toolkit);
        ASSERT_TRUE(other.WaitUntilReady());
        ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                                           u'^' + title + u'$', QStringLiteral("windowactivate"), QStringLiteral("--sync")}));
        QString front;
        ASSERT_TRUE(TestSupport::RunMainLoopUntil(
            [&] { return !wereInFront.contains(front = TestSupport::EngineProcessTokens(QStringLiteral("%Application%1%"))); }, 20))
            << "the engine still sees " << front.toStdString() << " in front";
        wereInFront << front;
        ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("type"), QStringLiteral("ab;;qv")}));
        ASSERT_TRUE(runs.WaitFor(QStringLiteral("Bake Bread"), ++fired));
        EXPECT_TRUE(other.WaitForLine(QStringLiteral("text ab;;qv")));
        // "ab" shows once as it is typed and again once the deletes have taken the rest back.
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return other.Count(QStringLiteral("text ab")) == 2; }, 10))
            << other.Lines().join(u'\n').toStdString();
        other.Stop();
    }
}

TEST_F(MacroEditDetailRealRun, ARemoteNameIsSavedOnceValidAndItsExampleAddressCopied)
{
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(mDisplay, mPid, QStringLiteral("Boil Eggs")));
    ASSERT_EQ(EditRunSavedClockTriggers(), QStringLiteral("Remote eggs-start/False|Time 3:03/127"));
    ASSERT_TRUE(Click(QStringLiteral("Remote Trigger Name")));
    // Too short: red, and the file keeps the old name.
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                       QStringLiteral("eggs")}));
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                       QStringLiteral("--"), QStringLiteral("-boiled")}));
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("key"), QStringLiteral("Return")}));
    QString saved;
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return (saved = EditRunSavedClockTriggers()) == QStringLiteral("Remote eggs-boiled/False|Time 3:03/127"); },
        20))
        << saved.toStdString();

    ASSERT_TRUE(Click(QStringLiteral("Copy Example URL")));
    QString copied;
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] {
            const TestSupport::OutsideRun read =
                TestSupport::RunOnDisplay(mDisplay, TestSupport::OutsideProgram("xclip"),
                                          {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
            copied = read.output;
            return read.exitCode == 0 && copied.endsWith(QStringLiteral("/eggs-boiled?TriggerValue"));
        },
        10))
        << copied.toStdString();
    // The prefix, this machine's identifier, "/", the name.
    const QString prefix = QStringLiteral("https://remote-trigger.invalid/trigger?");
    ASSERT_TRUE(copied.startsWith(prefix)) << copied.toStdString();
    const QString fullName = copied.mid(prefix.size()).chopped(QStringLiteral("?TriggerValue").size());
    EXPECT_TRUE(TRemoteTrigger::IsNameValid(true, fullName)) << fullName.toStdString();
}

TEST_F(MacroEditDetailEngineRun, ATimeSetInItsPickerIsSavedAndRunsTheMacroThatMinute)
{
    qint64 engine = 0;
    ASSERT_TRUE(mEditor.WaitForEngine(engine));
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(mDisplay, mPid, QStringLiteral("Boil Eggs")));
    // The next minute, or the one after when this one is nearly over, so that the save reaches
    // the engine before the minute starts.
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime atMoment = now.addSecs(now.time().second() > 40 ? 120 : 60);
    atMoment.setTime(QTime(atMoment.time().hour(), atMoment.time().minute()));
    const QTime at = atMoment.time();
    ASSERT_TRUE(Click(QStringLiteral("Time of Day"), 6));
    // The hour selected, as typing over it needs.
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("key"), QStringLiteral("Home"), QStringLiteral("shift+Right"),
                                       QStringLiteral("shift+Right")}));
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"),
                                       at.toString(QStringLiteral("HH:mm"))}));
    TestSupport::EngineMacroRuns runs;
    ASSERT_TRUE(EditRunKeys(mDisplay, {QStringLiteral("key"), QStringLiteral("Return")}));
    const QString expected = QStringLiteral("Remote eggs-start/False|Time %1:%2/127")
                                 .arg(at.hour())
                                 .arg(at.minute(), 2, 10, QLatin1Char('0'));
    QString saved;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return (saved = EditRunSavedClockTriggers()) == expected; }, 20))
        << saved.toStdString() << " is not " << expected.toStdString();
    // The engine's clock is the real one: the macro runs in that minute.
    EXPECT_TRUE(runs.WaitFor(QStringLiteral("Boil Eggs"), 1, 200));
    EXPECT_GE(QDateTime::currentDateTime(), atMoment) << "it ran before its minute";
}
