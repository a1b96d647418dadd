// What the tests that drive a real program from outside share: a screen reader's connection to
// the accessibility bus, outside programs run to their end, the program's elements walked as a
// screen reader walks them, and clicks from another X client.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include <QList>
#include <QMap>
#include <QRect>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "AccessibleTestApplication.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace TestSupport
{
// libatspi installed as the process's accessibility for the scope of the object; true once it
// reaches the accessibility bus.
class ScreenReaderAccessibility
{
public:
    ScreenReaderAccessibility() : mAccessibility(Platform::AtspiAccessibility::Start())
    {
        Platform::Accessibility::Install(mAccessibility);
    }
    ~ScreenReaderAccessibility() { Stop(); }
    ScreenReaderAccessibility(const ScreenReaderAccessibility&) = delete;
    ScreenReaderAccessibility& operator=(const ScreenReaderAccessibility&) = delete;

    explicit operator bool() const { return mAccessibility && mAccessibility->WaitUntilConnected(30); }

    // Lets go of every program it reads, so that none is left waiting on a call when it quits.
    void Stop()
    {
        if (!mAccessibility)
            return;
        Platform::Accessibility::Install(nullptr);
        mAccessibility.reset();
    }

private:
    std::shared_ptr<Platform::AtspiAccessibility> mAccessibility;
};

struct OutsideRun
{
    bool finished = false;
    // -1 unless the program ended by itself within the time.
    int exitCode = -1;
    QString output;
};

// Runs `program` to its end (20 s at most), its standard output and error together.
inline OutsideRun RunToEnd(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    OutsideRun run;
    run.finished = RunMainLoopUntil([&] { return process.state() == QProcess::NotRunning; }, 20);
    if (run.finished && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return run;
}

// A Python script given as text, run to its end with `arguments` (readers and writers of the
// macro file as another program sees it).
inline OutsideRun RunPython(const char* script, const QStringList& arguments)
{
    return RunToEnd(OutsideProgram("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
}

// The lines the script printed; its output as the one line when it failed.
inline QStringList PythonLines(const char* script, const QStringList& arguments)
{
    const OutsideRun run = RunPython(script, arguments);
    return run.exitCode == 0 ? run.output.trimmed().split(u'\n') : QStringList{run.output};
}

// A script's call of the editor's bus interface from another process: gdbus, with the a{sv}
// in GVariant text.
inline OutsideRun EditorBusCall(const QString& method, const QString& arguments)
{
    return RunToEnd(OutsideProgram("gdbus"),
                    {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                     QStringLiteral("com.tollmere.quavrel.editor"), QStringLiteral("--object-path"),
                     QStringLiteral("/com/tollmere/quavrel/editor"), QStringLiteral("--method"),
                     QStringLiteral("com.tollmere.quavrel.editor.") + method, arguments});
}

// As RunToEnd, as a client of the X server `display`.
inline OutsideRun RunOnDisplay(const QString& display, const QString& program, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    return RunToEnd(program, arguments, environment);
}

// xdotool with `arguments` on `display`, as another X client; its output in the failure.
inline ::testing::AssertionResult Xdotool(const QString& display, const QStringList& arguments)
{
    const OutsideRun run = RunOnDisplay(display, OutsideProgram("xdotool"), arguments);
    if (run.exitCode != 0)
        return ::testing::AssertionFailure() << "xdotool: " << run.output.toStdString();
    return ::testing::AssertionSuccess();
}

// Every element under `element` with its title, depth first, bounded in depth and count; the
// walk ends at the first element titled `stopAt` when one is given (each element read is a round
// trip to the program, so a walk of a whole window takes a second and more on a busy machine).
inline bool WalkElements(const XAXUIElement& element, int depth, QList<std::pair<QString, XAXUIElement>>& found,
                         const std::optional<QString>& stopAt = std::nullopt)
{
    if (depth > 14 || found.size() > 500)
        return false;
    found.append({element.GetTitle(QString()).value_or(QString()), element});
    if (stopAt && found.back().first == *stopAt)
        return true;
    const std::optional<QVariantList> children = element.CopyAttributeValueAsArray(QStringLiteral("AXChildren"));
    if (!children)
        return false;
    for (const QVariant& child : *children)
        if (child.canConvert<Platform::AccessibleElement>() &&
            WalkElements(XAXUIElement(child.value<Platform::AccessibleElement>()), depth + 1, found, stopAt))
            return true;
    return false;
}

// The first element of the program titled `title`, as the walk finds it now.
inline std::optional<XAXUIElement> ElementTitled(qint64 pid, const QString& title)
{
    QList<std::pair<QString, XAXUIElement>> elements;
    if (!WalkElements(XAXApplicationElement(pid), 0, elements, title))
        return std::nullopt;
    return elements.back().second;
}

// A click from another X client, `x` right of the element's left edge (its middle when
// negative), half way down. A pointer already there is not moved: a synchronous move that moves
// nothing waits for a motion that never comes.
inline ::testing::AssertionResult ClickOnElement(const QString& display, const XAXUIElement& element, int x = -1)
{
    QPointF position;
    QSizeF size;
    if (!element.GetPosition(position) || !element.GetSize(size))
        return ::testing::AssertionFailure() << "the element has no place on the screen";
    const int left = x < 0 ? int(position.x() + size.width() / 2) : int(position.x()) + x;
    const int top = int(position.y() + size.height() / 2);
    const OutsideRun pointer =
        RunOnDisplay(display, OutsideProgram("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    const bool there = pointer.output.contains(QStringLiteral("X=%1\n").arg(left)) &&
                       pointer.output.contains(QStringLiteral("Y=%1\n").arg(top));
    QStringList arguments;
    if (!there)
        arguments << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(left) << QString::number(top);
    arguments << QStringLiteral("click") << QStringLiteral("1");
    const OutsideRun click = RunOnDisplay(display, OutsideProgram("xdotool"), arguments);
    if (click.exitCode != 0)
        return ::testing::AssertionFailure() << "xdotool: " << click.output.toStdString();
    return ::testing::AssertionSuccess();
}

// The frame of the editor's open menu: beside the Macros window, the one other window of the
// program on the screen. Menus are not under the program's elements for a screen reader, so
// their items are found by their place or chosen from the keyboard.
inline std::optional<QRect> EditorOpenMenuFrame(const QString& display)
{
    const auto xdotool = [&](const QStringList& arguments) {
        const TestSupport::OutsideRun run = RunOnDisplay(display, OutsideProgram("xdotool"), arguments);
        return run.exitCode == 0 ? run.output.trimmed() : QString();
    };
    std::optional<QRect> frame;
    RunMainLoopUntil(
        [&] {
            const QString main = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                          QStringLiteral("^Quavrel Editor —")});
            QStringList windows = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                                           QStringLiteral("quavrel-editor")})
                                      .split(u'\n', Qt::SkipEmptyParts);
            windows.removeAll(main);
            if (main.isEmpty() || windows.size() != 1)
                return false;
            QMap<QString, int> values;
            for (const QString& line :
                 xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windows.first()}).split(u'\n'))
                if (const qsizetype equals = line.indexOf(u'='); equals > 0)
                    values.insert(line.left(equals), line.mid(equals + 1).toInt());
            if (values.value(QStringLiteral("WIDTH")) <= 0 || values.value(QStringLiteral("HEIGHT")) <= 0)
                return false;
            frame = QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                          values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
            return true;
        },
        20);
    return frame;
}

// A window of the program argv[1] whose name begins with argv[2], as libatspi walks it: a line
// per element, "depth|role|name|states|children|text", the states as letters (F focusable,
// S showing, E editable, X focused, N enabled).
inline constexpr char kScreenReaderWindowWalk[] = R"PY(
import sys, gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
pid = int(sys.argv[1])
desktop = Atspi.get_desktop(0)
window = None
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app is None or app.get_process_id() != pid:
        continue
    for j in range(app.get_child_count()):
        frame = app.get_child_at_index(j)
        if frame is not None and (frame.get_name() or "").startswith(sys.argv[2]):
            window = frame
if window is None:
    print("no window")
    sys.exit(1)
S = Atspi.StateType
letters = [(S.FOCUSABLE, "F"), (S.SHOWING, "S"), (S.EDITABLE, "E"), (S.FOCUSED, "X"), (S.SENSITIVE, "N")]
seen = [0]
def clean(text):
    return (text or "").replace("\n", " ").replace("|", "/")
def walk(node, depth):
    seen[0] += 1
    if seen[0] > 3000:
        return
    states = node.get_state_set()
    count = node.get_child_count()
    text = ""
    if "Text" in node.get_interfaces():
        text = Atspi.Text.get_text(node, 0, min(200, Atspi.Text.get_character_count(node)))
    print("%d|%s|%s|%s|%d|%s" % (depth, node.get_role_name(), clean(node.get_name()),
                                 "".join(c for s, c in letters if states.contains(s)), count, clean(text)))
    # What does not show is not walked into: a reader does not either.
    if depth > 0 and not states.contains(S.SHOWING):
        return
    for i in range(count):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1)
walk(window, 0)
)PY";

// How many windows of the process `pid` are mapped and viewable, as xdotool finds them: an open
// menu is one more.
inline int ShownWindowCount(const QString& display, qint64 pid)
{
    const OutsideRun found = RunOnDisplay(display, OutsideProgram("xdotool"),
                                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--pid"), QString::number(pid)});
    return int(found.output.split(u'\n', Qt::SkipEmptyParts).size());
}

// Whether the X server `display` has a window named `name` mapped and viewable, as xwininfo sees
// it.
inline bool WindowViewable(const QString& display, const QString& name)
{
    const OutsideRun info =
        RunToEnd(OutsideProgram("xwininfo"), {QStringLiteral("-display"), display, QStringLiteral("-name"), name});
    return info.exitCode == 0 && info.output.contains(QStringLiteral("Map State: IsViewable"));
}
// The editor's Macros window's title while the one row chosen stands for `shown`.
inline QString EditorWindowTitle(const QString& shown)
{
    return QStringLiteral("Quavrel Editor \u2014 ") + shown;
}

// Whether the X server `display` has the editor's Macros window mapped and viewable, whatever
// its title names, as xdotool sees it.
inline bool EditorWindowViewable(const QString& display)
{
    const OutsideRun found =
        RunOnDisplay(display, OutsideProgram("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      QStringLiteral("^Quavrel Editor( \u2014 |$)")});
    return found.exitCode == 0 && !found.output.trimmed().isEmpty();
}

// The action rows a screen reader finds in the program now (elements described as "Action
// Group"), by title, top to bottom.
inline QList<std::pair<QString, XAXUIElement>> EditorActionRows(qint64 pid)
{
    QList<std::pair<QString, XAXUIElement>> elements;
    WalkElements(XAXApplicationElement(pid), 0, elements);
    QList<std::pair<QString, XAXUIElement>> rows;
    for (const auto& entry : elements)
        if (entry.second.GetAttributeValueAsString(QStringLiteral("AXDescription")) == QStringLiteral("Action Group"))
            rows.append(entry);
    return rows;
}

// The row of the program's Macros window for the group or macro named `name`: a macro's row
// adds its trigger to the name, after a full stop.
inline std::optional<XAXUIElement> EditorRowNamed(qint64 pid, const QString& name)
{
    QList<std::pair<QString, XAXUIElement>> elements;
    WalkElements(XAXApplicationElement(pid), 0, elements);
    for (const auto& [title, element] : elements)
        if (title == name || title.startsWith(name + QStringLiteral(". ")))
            return element;
    return std::nullopt;
}

// Clicks the row of the program's Macros window named `name`, from another X client, and waits
// for the window's title to name it: a group is chosen (the macro list then lists its macros) or
// a macro selected.
inline ::testing::AssertionResult ChooseInEditorWindow(const QString& display, qint64 pid, const QString& name)
{
    // The rows are where a click lands once the window is on the screen.
    if (!RunMainLoopUntil([&] { return EditorWindowViewable(display); }, 20))
        return ::testing::AssertionFailure() << "the editor's window never mapped";
    std::optional<XAXUIElement> row;
    if (!RunMainLoopUntil([&] { return (row = EditorRowNamed(pid, name)).has_value(); }, 20))
        return ::testing::AssertionFailure() << "the editor shows no row " << name.toStdString();
    // Past the row's icon, on its name.
    if (::testing::AssertionResult clicked = ClickOnElement(display, *row, 60); !clicked)
        return clicked;
    if (!RunMainLoopUntil([&] { return WindowViewable(display, EditorWindowTitle(name)); }, 20))
        return ::testing::AssertionFailure() << "the window's title never named " << name.toStdString();
    return ::testing::AssertionSuccess();
}

// Chooses the groups from the row titled `first` to the one titled `last` in the program's Macros
// window, a click on the one and a shift-click on the other, so that the macro list lists the
// macros of them all.
inline ::testing::AssertionResult ChooseGroupsInEditorWindow(const QString& display, qint64 pid, const QString& first,
                                                             const QString& last)
{
    if (::testing::AssertionResult chosen = ChooseInEditorWindow(display, pid, first); !chosen)
        return chosen;
    const std::optional<XAXUIElement> row = ElementTitled(pid, last);
    QPointF position;
    QSizeF size;
    if (!row || !row->GetPosition(position) || !row->GetSize(size))
        return ::testing::AssertionFailure() << "the editor shows no row " << last.toStdString();
    const OutsideRun click = RunOnDisplay(
        display, OutsideProgram("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(int(position.x()) + 60),
         QString::number(int(position.y() + size.height() / 2)), QStringLiteral("keydown"), QStringLiteral("shift"),
         QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("keyup"), QStringLiteral("shift")});
    if (click.exitCode != 0)
        return ::testing::AssertionFailure() << "xdotool: " << click.output.toStdString();
    // Several groups chosen: the title names none.
    if (!RunMainLoopUntil([&] { return WindowViewable(display, QStringLiteral("Quavrel Editor")); }, 20))
        return ::testing::AssertionFailure() << "the window's title still names one group";
    return ::testing::AssertionSuccess();
}

// Selects the macro titled `name` in the program's Macros window (its group chosen already),
// clicks the window's Enable or Disable Macros button and waits until the row says it changed.
inline ::testing::AssertionResult SwitchMacroInEditorWindow(const QString& display, qint64 pid, const QString& name)
{
    const std::optional<XAXUIElement> row = ElementTitled(pid, name);
    if (!row)
        return ::testing::AssertionFailure() << name.toStdString() << " has no row";
    const QString before = row->GetAttributeValueAsString(QStringLiteral("AXDescription"));
    if (::testing::AssertionResult chosen = ChooseInEditorWindow(display, pid, name); !chosen)
        return chosen;
    const std::optional<XAXUIElement> toggle = ElementTitled(pid, QStringLiteral("Enable or Disable Macros"));
    if (!toggle)
        return ::testing::AssertionFailure() << "the window has no Enable or Disable Macros button";
    if (::testing::AssertionResult clicked = ClickOnElement(display, *toggle); !clicked)
        return clicked;
    // The change rebuilds the list: the row is looked up again.
    const bool changed = RunMainLoopUntil(
        [&] {
            const std::optional<XAXUIElement> now = ElementTitled(pid, name);
            return now && now->GetAttributeValueAsString(QStringLiteral("AXDescription")) != before;
        },
        20);
    if (!changed)
        return ::testing::AssertionFailure() << "switching " << name.toStdString() << " changed nothing";
    return ::testing::AssertionSuccess();
}
// The action row of the macro editor whose title contains `text`, described as an action group.
inline std::optional<XAXUIElement> ActionRowTitled(qint64 pid, const QString& text)
{
    QList<std::pair<QString, XAXUIElement>> elements;
    WalkElements(XAXApplicationElement(pid), 0, elements);
    for (const auto& [title, element] : elements)
        if (title.contains(text) &&
            element.GetAttributeValueAsString(QStringLiteral("AXDescription")) == QStringLiteral("Action Group"))
            return element;
    return std::nullopt;
}

// Where the element is once the list has stopped moving it (a pane opening slides the rows
// below it).
inline bool ElementSettled(const XAXUIElement& element, QPointF& position, QSizeF& size)
{
    std::optional<QPointF> last;
    return RunMainLoopUntil(
        [&] {
            if (!element.GetPosition(position) || !element.GetSize(size))
                return false;
            const bool same = last && *last == position;
            last = position;
            return same;
        },
        10);
}

// A double-click near the top of the settled element (an action row opens its pane so).
inline ::testing::AssertionResult DoubleClickElement(const QString& display, const XAXUIElement& element)
{
    QPointF position;
    QSizeF size;
    if (!ElementSettled(element, position, size))
        return ::testing::AssertionFailure() << "the element has no place on the screen";
    return Xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                               QString::number(int(position.x() + size.width() / 2)),
                               QString::number(int(position.y() + 10)), QStringLiteral("click"),
                               QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                               QStringLiteral("80"), QStringLiteral("1")});
}


// The first element under `element`, at most `maxDepth` below it, whose title passes `matches`
// and, with `shown`, that shows on the screen.
inline std::optional<XAXUIElement> FindElementBelow(const XAXUIElement& element,
                                                    const std::function<bool(const QString&)>& matches, bool shown,
                                                    int maxDepth, int depth = 0)
{
    if (depth > maxDepth)
        return std::nullopt;
    QSizeF size;
    if (matches(element.GetTitle(QString()).value_or(QString())) &&
        (!shown || (element.GetSize(size) && size.width() > 0 && size.height() > 0)))
        return element;
    const std::optional<QVariantList> children = element.CopyAttributeValueAsArray(QStringLiteral("AXChildren"));
    if (!children)
        return std::nullopt;
    for (const QVariant& child : *children)
        if (child.canConvert<Platform::AccessibleElement>())
            if (auto found = FindElementBelow(XAXUIElement(child.value<Platform::AccessibleElement>()), matches, shown,
                                              maxDepth, depth + 1))
                return found;
    return std::nullopt;
}

// The first element under `element` whose title passes `matches` and that shows on the screen.
inline std::optional<XAXUIElement> FindShown(const XAXUIElement& element, const std::function<bool(const QString&)>& matches,
                                      int depth = 0)
{
    return FindElementBelow(element, matches, true, 16, depth);
}

// The element titled `title` anywhere in the program, the panes inside the action rows included
// (they sit deeper than WalkElements goes).
inline std::optional<XAXUIElement> ElementTitledDeep(qint64 pid, const QString& title)
{
    return FindElementBelow(XAXApplicationElement(pid), [&](const QString& text) { return text == title; }, false, 26);
}

// Waits for the element titled `title` to show below `below` on the screen: the items of a menu
// that has not opened yet are reported at the top of the screen.
inline std::optional<XAXUIElement> WaitForShown(qint64 pid, const QString& title, double below = -1)
{
    std::optional<XAXUIElement> found;
    RunMainLoopUntil(
        [&] {
            found = FindShown(XAXApplicationElement(pid), [&](const QString& text) { return text == title; });
            QPointF position;
            return found && found->GetPosition(position) && position.y() > below;
        },
        20);
    QPointF position;
    if (found && (!found->GetPosition(position) || position.y() <= below))
        found.reset();
    return found;
}

inline ::testing::AssertionResult ChooseFromEditorMenu(qint64 pid, const QString& display, const QString& menu,
                                                const QString& item)
{
    // The menu's title in the menu bar, not the window of the same name.
    const std::optional<XAXUIElement> bar = WaitForShown(pid, QStringLiteral("Main Menu"));
    std::optional<XAXUIElement> title;
    if (bar)
        title = FindShown(*bar, [&](const QString& text) { return text == menu; });
    if (!title)
        return ::testing::AssertionFailure() << "no menu " << menu.toStdString() << " on the screen";
    if (auto clicked = ClickOnElement(display, *title); !clicked)
        return clicked;

    QPointF titlePosition;
    QSizeF titleSize;
    title->GetPosition(titlePosition);
    title->GetSize(titleSize);
    const std::optional<XAXUIElement> entry = WaitForShown(pid, item, titlePosition.y() + titleSize.height() - 1);
    if (!entry)
        return ::testing::AssertionFailure() << "the open menu shows no " << item.toStdString();

    return ClickOnElement(display, *entry);
}

// The editor started as a user starts it on the macro file at `path`, with its engine running, the
// macro `macro` of the group `group` chosen from another X client and its actions open for
// editing. `pid` is the editor's.
inline ::testing::AssertionResult OpenWrittenMacroForEditingOnX11(const QString& display, EditorOnX11& editor,
                                                                 const QString& path, const QString& group,
                                                                 const QString& macro, qint64& pid)
{
    if (::testing::AssertionResult started = StartEditorOnX11(editor, {.path = path}); !started)
        return started;
    qint64 engine = 0;
    if (!editor.WaitUntilLaunched() || !editor.WaitForEngine(engine))
        return ::testing::AssertionFailure() << "the editor or its engine did not start";
    pid = editor.Process().processId();
    for (const QString& name : {group, macro})
        if (::testing::AssertionResult chosen = ChooseInEditorWindow(display, pid, name); !chosen)
            return chosen;
    const OutsideRun edit = RunOnDisplay(display, OutsideProgram("xdotool"),
                                         {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+e")});
    if (edit.exitCode != 0)
        return ::testing::AssertionFailure() << "xdotool: " << edit.output.toStdString();
    return ::testing::AssertionSuccess();
}

// The same, on the macro file that the Python `writer` (given the file's path) writes.
inline ::testing::AssertionResult OpenMacroForEditingOnX11(const QString& display, EditorOnX11& editor,
                                                          const char* writer, const QString& group,
                                                          const QString& macro, qint64& pid)
{
    const QString written = TestRoot() + QStringLiteral("/written-macros.plist");
    const OutsideRun wrote =
        RunToEnd(OutsideProgram("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(writer), written});
    if (wrote.exitCode != 0)
        return ::testing::AssertionFailure() << "python3: " << wrote.output.toStdString();
    return OpenWrittenMacroForEditingOnX11(display, editor, written, group, macro, pid);
}

// Whether a test's round for `toolkit` cannot run: the GTK test program cannot start (a failure is
// added where X11 is required). The Qt program always can.
inline bool ToolkitUnavailable(AccessibleToolkit toolkit)
{
    if (toolkit != AccessibleToolkit::Gtk)
        return false;
    const QString problem = GtkTestProgramProblem();
    if (!problem.isEmpty() && qEnvironmentVariableIsSet("QV_REQUIRE_X11"))
        ADD_FAILURE() << problem.toStdString();
    return !problem.isEmpty();
}

// A real run read by a screen reader: the private X server with its window manager, and libatspi
// on the accessibility bus with the desktop's accessibility switch on; skipped (failed where X11
// is required) where those cannot run. Derived fixtures call SetUp first and stop on a skip or
// failure.
class ScreenReaderRealRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_ACCESSIBILITY_BUS();
        QV_PRIVATE_X_SERVER(display, true);
        mDisplay = display;
        mAccessibility = std::make_unique<ScreenReaderAccessibility>();
        ASSERT_TRUE(*mAccessibility) << "libatspi could not reach the accessibility bus";
        ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    }
    void TearDown() override
    {
        if (mAccessibility)
            mAccessibility->Stop();
    }

    QString mDisplay;
    std::unique_ptr<ScreenReaderAccessibility> mAccessibility;
};

} // namespace TestSupport
