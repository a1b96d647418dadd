// Actions moved through the clipboard and by drag and drop in the editor program, as a user
// moves them: the editor started on a macro file Python's plistlib writes, driven from other X
// clients. Three rows selected with a click and Shift+Down and copied with Ctrl+C (xclip reads
// the action array and plistlib parses it), pasted with Ctrl+V after another row, a row dragged
// with the pointer into a group, and an actions file dropped from a Qt and from a GTK program;
// the saved file read back with plistlib holds the copies and dropped actions with UIDs of their
// own, and the engine runs them.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "AccessibleTestApplication.h"
#include "FileDragSource.h"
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
using TestSupport::AccessibleToolkit;
using TestSupport::RunMainLoopUntil;

const char kClipRunWrite[] = R"PY(
import plistlib, sys
def log(uid, text):
    return {"MacroActionType": "Log", "ActionUID": uid, "Text": text, "IsDisclosed": False}
def macro(n, name, actions):
    return {"UID": "0E1D7A11-0000-4000-8000-0000000009%02d" % n, "Name": name, "CreationDate": 788000000.0,
            "ModificationDate": 788000000.0, "Triggers": [], "Actions": actions}
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000971", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "Macros": []},
        {"UID": "0E1D7A11-0000-4000-8000-000000000972", "Name": "Clip Run", "CreationDate": 788000000.0,
         "Macros": [
             macro(71, "Clip Steps", [
                 log(971, "Clip One"), log(972, "Clip Two"), log(973, "Clip Three"),
                 {"MacroActionType": "Group", "ActionUID": 982, "IsDisclosed": True, "ActionListDisclosed": True,
                  "Actions": [log(983, "Clip Inner")]},
                 log(984, "Clip Last")]),
         ]},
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

// The actions of the macro named argv[2] in the saved file: each one's UID and text, a group's
// with its own actions.
const char kClipRunRead[] = R"PY(
import json, plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
def entry(a):
    return {"uid": a["ActionUID"], "text": a.get("Text", a["MacroActionType"]),
            "nested": [entry(n) for n in a.get("Actions", [])]}
for g in root["MacroGroups"]:
    for m in g.get("Macros", []):
        if m["Name"] == sys.argv[2]:
            print(json.dumps([entry(a) for a in m["Actions"]]))
)PY";

// What the clipboard holds under the action-array type, as plistlib reads it: UID and text.
const char kClipRunClipboard[] = R"PY(
import json, plistlib, sys
actions = plistlib.loads(sys.stdin.buffer.read())
print(json.dumps([[a["ActionUID"], a["Text"]] for a in actions]))
)PY";

// What the macro's Log actions write, alone on their log lines.
const QRegularExpression kClipRunLogged(QStringLiteral("^Clip (One|Two|Three|Inner|Last|Dropped)$"));

QJsonArray ClipRunSaved(const QString& macro)
{
    const TestSupport::OutsideRun read = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("/usr/bin/python3"),
        {QStringLiteral("-c"), QString::fromUtf8(kClipRunRead), MMacroPreferenceFile::MacroFilePath(), macro});
    return read.exitCode == 0 ? QJsonDocument::fromJson(read.output.toUtf8()).array() : QJsonArray();
}

QString ClipRunTexts(const QJsonArray& actions)
{
    QStringList texts;
    for (const QJsonValue& action : actions)
    {
        QString text = action.toObject().value(QStringLiteral("text")).toString();
        if (const QJsonArray nested = action.toObject().value(QStringLiteral("nested")).toArray(); !nested.isEmpty())
            text += QStringLiteral("[") + ClipRunTexts(nested) + QStringLiteral("]");
        texts << text;
    }
    return texts.join(u'|');
}

std::optional<XAXUIElement> ClipRunRow(qint64 pid, const QString& text)
{
    std::optional<XAXUIElement> found;
    RunMainLoopUntil(
        [&] {
            for (const auto& [title, element] : TestSupport::EditorActionRows(pid))
                if (title.contains(text))
                    return (found = element).has_value();
            return false;
        },
        30);
    return found;
}

// A point of the row once the list has stopped moving it: `fraction` of its title bar's height
// down, a third of its width in.
std::optional<QPoint> ClipRunPoint(const XAXUIElement& row, double fraction = 0.5)
{
    QPointF position;
    QSizeF size;
    std::optional<QPointF> last;
    const bool settled = RunMainLoopUntil(
        [&] {
            if (!row.GetPosition(position) || !row.GetSize(size))
                return false;
            const bool same = last && *last == position;
            last = position;
            return same;
        },
        10);
    if (!settled)
        return std::nullopt;
    return QPoint(int(position.x() + size.width() / 3), int(position.y() + std::min(size.height(), 24.0) * fraction));
}

::testing::AssertionResult ClipRunXdotool(const QString& display, const QStringList& arguments)
{
    return TestSupport::Xdotool(display, arguments);
}

::testing::AssertionResult ClipRunClick(const QString& display, const XAXUIElement& row, bool shift = false)
{
    const std::optional<QPoint> at = ClipRunPoint(row);
    if (!at)
        return ::testing::AssertionFailure() << "the row has no place on the screen";
    QStringList arguments{QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at->x()),
                          QString::number(at->y())};
    if (shift)
        arguments << QStringLiteral("keydown") << QStringLiteral("shift");
    arguments << QStringLiteral("click") << QStringLiteral("1");
    if (shift)
        arguments << QStringLiteral("keyup") << QStringLiteral("shift");
    return ClipRunXdotool(display, arguments);
}

::testing::AssertionResult ClipRunKey(const QString& display, const char* key)
{
    return ClipRunXdotool(display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QString::fromLatin1(key)});
}

::testing::AssertionResult ClipRunMove(const QString& display, const QPoint& to)
{
    return ClipRunXdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(to.x()),
                                    QString::number(to.y())});
}
} // namespace

// The editor started on the written file, with "Clip Steps" open for editing.
class ActionListClipboardRun : public TestSupport::ScreenReaderRealRun
{
protected:
    void SetUp() override
    {
        ScreenReaderRealRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(TestSupport::OpenMacroForEditingOnX11(mDisplay, editor, kClipRunWrite, QStringLiteral("Clip Run"),
                                                          QStringLiteral("Clip Steps"), pid));
        display = mDisplay;
    }

    TestSupport::EditorOnX11 editor;
    qint64 pid = 0;
    QString display;
};

TEST_F(ActionListClipboardRun, CopiedPastedDraggedAndDroppedActionsAreSavedAndRun)
{

    // Three rows selected, the first clicked and two more taken with Shift+Down, then Ctrl+C.
    const std::optional<XAXUIElement> one = ClipRunRow(pid, QStringLiteral("Clip One"));
    ASSERT_TRUE(one);
    ASSERT_TRUE(ClipRunClick(display, *one));
    ASSERT_TRUE(ClipRunKey(display, "shift+Down"));
    ASSERT_TRUE(ClipRunKey(display, "shift+Down"));
    ASSERT_TRUE(ClipRunKey(display, "ctrl+c"));
    QString copied;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            const TestSupport::OutsideRun read = TestSupport::RunOnDisplay(
                display, QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("%1 -selection clipboard -t com.tollmere.quavrel.actionarray -o | %2 -c \"$0\"")
                     .arg(TestSupport::OutsideProgram("xclip"), TestSupport::OutsideProgram("/usr/bin/python3")),
                 QString::fromUtf8(kClipRunClipboard)});
            copied = read.output.trimmed();
            return read.exitCode == 0 && copied.startsWith(u'[');
        },
        20))
        << copied.toStdString();
    EXPECT_EQ(copied, QStringLiteral("[[971, \"Clip One\"], [972, \"Clip Two\"], [973, \"Clip Three\"]]"));
    // The text: one line for each action.
    const TestSupport::OutsideRun text = TestSupport::RunOnDisplay(
        display, TestSupport::OutsideProgram("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    EXPECT_EQ(text.output.count(u'\n'), 3) << text.output.toStdString();

    // The second row alone selected, Ctrl+V: the copies follow it, each with a UID of its own.
    const std::optional<XAXUIElement> two = ClipRunRow(pid, QStringLiteral("Clip Two"));
    ASSERT_TRUE(two);
    ASSERT_TRUE(ClipRunClick(display, *two));
    ASSERT_TRUE(ClipRunKey(display, "ctrl+v"));
    QJsonArray saved;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            saved = ClipRunSaved(QStringLiteral("Clip Steps"));
            return ClipRunTexts(saved) ==
                   QStringLiteral("Clip One|Clip Two|Clip One|Clip Two|Clip Three|Clip Three|Group[Clip Inner]|Clip Last");
        },
        30))
        << ClipRunTexts(saved).toStdString();
    QSet<qint64> uids;
    for (const QJsonValue& action : saved)
        uids.insert(action.toObject().value(QStringLiteral("uid")).toInteger());
    EXPECT_EQ(uids.size(), saved.size()) << "a pasted copy kept the UID of its original";

    // The first row dragged with the pointer onto the upper part of the row inside the group.
    const std::optional<XAXUIElement> first = ClipRunRow(pid, QStringLiteral("Clip One"));
    const std::optional<XAXUIElement> inner = ClipRunRow(pid, QStringLiteral("Clip Inner"));
    ASSERT_TRUE(first && inner);
    const std::optional<QPoint> from = ClipRunPoint(*first);
    const std::optional<QPoint> to = ClipRunPoint(*inner, 0.2);
    ASSERT_TRUE(from && to);
    ASSERT_TRUE(ClipRunMove(display, *from));
    ASSERT_TRUE(ClipRunXdotool(display, {QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(ClipRunMove(display, *from + QPoint(0, 12)));
    ASSERT_TRUE(ClipRunMove(display, *to));
    ASSERT_TRUE(ClipRunMove(display, *to + QPoint(1, 0)));
    ASSERT_TRUE(ClipRunXdotool(display, {QStringLiteral("mouseup"), QStringLiteral("1")}));
    const QString moved =
        QStringLiteral("Clip Two|Clip One|Clip Two|Clip Three|Clip Three|Group[Clip One|Clip Inner]|Clip Last");
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            saved = ClipRunSaved(QStringLiteral("Clip Steps"));
            return ClipRunTexts(saved) == moved;
        },
        30))
        << ClipRunTexts(saved).toStdString();

    // The engine runs the saved macro: the moved and pasted actions log in their order.
    const TestSupport::OutsideRun ran = TestSupport::RunToEnd(
        TestSupport::EngineProgram(), {QStringLiteral("--open-url"), QStringLiteral("qvtrigger://macro=Clip%20Steps")});
    EXPECT_EQ(ran.exitCode, 0) << ran.output.toStdString();
    const auto logged = [] {
        QStringList lines;
        for (const QString& line : TestSupport::EngineLogLines())
            if (const qsizetype at = line.indexOf(QStringLiteral("Clip ")); at >= 0 && kClipRunLogged.match(line.mid(at)).hasMatch())
                lines << line.mid(at);
        return lines;
    };
    const QStringList expected{QStringLiteral("Clip Two"),   QStringLiteral("Clip One"),   QStringLiteral("Clip Two"),
                               QStringLiteral("Clip Three"), QStringLiteral("Clip Three"), QStringLiteral("Clip One"),
                               QStringLiteral("Clip Inner"), QStringLiteral("Clip Last")};
    EXPECT_TRUE(RunMainLoopUntil([&] { return logged().size() >= expected.size(); }, 30)) << logged().join(u'|').toStdString();
    EXPECT_EQ(logged(), expected);
}

// An actions file dragged from another program of each toolkit onto the action list: its
// actions go in before the row it is dropped on (the second), with UIDs of their own.
class ActionListFileDropRun : public ActionListClipboardRun, public ::testing::WithParamInterface<AccessibleToolkit>
{
protected:
    void SetUp() override
    {
        if (TestSupport::ToolkitUnavailable(GetParam()))
            GTEST_SKIP() << TestSupport::GtkTestProgramProblem().toStdString();
        ActionListClipboardRun::SetUp();
    }
};

TEST_P(ActionListFileDropRun, AnActionsFileFromAnotherProgramBecomesActions)
{
    const QString file = QDir::homePath() + QStringLiteral("/Dropped.qvactions");
    ASSERT_TRUE(TestSupport::WriteFile(
        file, QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><dict>"
                                "<key>MacroActionType</key><string>Log</string><key>ActionUID</key><integer>971</integer>"
                                "<key>Text</key><string>Clip Dropped</string></dict></array></plist>\n")));
    const std::optional<XAXUIElement> target = ClipRunRow(pid, QStringLiteral("Clip Two"));
    ASSERT_TRUE(target);
    const std::optional<QPoint> onto = ClipRunPoint(*target, 0.2);
    ASSERT_TRUE(onto);

    TestSupport::FileDragSource source(display, GetParam(), file);
    ASSERT_TRUE(source.WaitForLine(QStringLiteral("drag source at "))) << source.Output().toStdString();
    // The source's window away from the row it drops on, on the other side of the screen.
    const QString title =
        GetParam() == AccessibleToolkit::Gtk ? QStringLiteral("^qv-gtk-drag-source$") : QStringLiteral("^qv-drag-source$");
    const TestSupport::OutsideRun placed = TestSupport::RunOnDisplay(
        display, TestSupport::OutsideProgram("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title,
         QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(onto->x() < 960 ? 1600 : 100),
         QStringLiteral("800"), QStringLiteral("getwindowgeometry"), QStringLiteral("--shell")});
    ASSERT_EQ(placed.exitCode, 0) << placed.output.toStdString();
    QMap<QString, int> geometry;
    for (const QString& line : placed.output.split(u'\n', Qt::SkipEmptyParts))
        if (const qsizetype equals = line.indexOf(u'='); equals > 0)
            geometry.insert(line.left(equals), line.mid(equals + 1).toInt());
    const QPoint grip(geometry.value(QStringLiteral("X")) + geometry.value(QStringLiteral("WIDTH")) / 2,
                      geometry.value(QStringLiteral("Y")) + geometry.value(QStringLiteral("HEIGHT")) / 2);
    ASSERT_TRUE(ClipRunMove(display, grip));
    ASSERT_TRUE(ClipRunXdotool(display, {QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(ClipRunMove(display, grip + QPoint(20, 20)));
    ASSERT_TRUE(source.WaitForLine(QStringLiteral("drag started"))) << source.Output().toStdString();
    // Over the row, once the list has taken the drag it shows where the drop would go, a gap that
    // moves the row down; a source speaks to the window under the pointer on its next motion.
    QPointF before;
    ASSERT_TRUE(target->GetPosition(before));
    const auto gapShown = [&] {
        QPointF now;
        return target->GetPosition(now) && now.y() > before.y();
    };
    bool over = false;
    for (int step = 0; step < 4 && !over; ++step)
    {
        ASSERT_TRUE(ClipRunMove(display, *onto + QPoint(step, 0)));
        over = RunMainLoopUntil(gapShown, 5);
    }
    EXPECT_TRUE(over) << "the list never showed where the drop would go";
    ASSERT_TRUE(ClipRunXdotool(display, {QStringLiteral("mouseup"), QStringLiteral("1")}));
    const std::optional<QString> ended = source.WaitForLine(QStringLiteral("drag ended "));
    ASSERT_TRUE(ended) << source.Output().toStdString();
    EXPECT_NE(*ended, QStringLiteral("drag ended 0"));
    QJsonArray saved;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            saved = ClipRunSaved(QStringLiteral("Clip Steps"));
            return ClipRunTexts(saved) == QStringLiteral("Clip One|Clip Dropped|Clip Two|Clip Three|Group[Clip Inner]|Clip Last");
        },
        30))
        << ClipRunTexts(saved).toStdString();
    EXPECT_NE(saved[1].toObject().value(QStringLiteral("uid")).toInteger(), 971) << "the dropped action kept a UID in use";
}

INSTANTIATE_TEST_SUITE_P(Toolkits, ActionListFileDropRun, ::testing::Values(AccessibleToolkit::Qt, AccessibleToolkit::Gtk),
                         [](const ::testing::TestParamInfo<AccessibleToolkit>& info)
                         { return std::string(TestSupport::ToolkitName(info.param)); });
