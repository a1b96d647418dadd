// The Set Action Delay and Set Next Engine Window panes in the editor program as a user meets
// them: the editor started on a macro file Python's plistlib writes, both panes opened from
// another X client, their fields found over AT-SPI by the names a screen reader reads, a delay
// typed and its kind chosen from the menu, the saved file read back with plistlib, and the engine
// running the saved macro with that delay between its actions; and the keychain and clipboard
// image panes, pictures pasted into the image well from a Qt and a GTK program.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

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
using TestSupport::RunMainLoopUntil;

// Writes the macro file of one run: its actions, group, macro and a serial for the UIDs come
// first (the run's own part), then this.
const char kPanesRunFile[] = R"PY(
def uid(n):
    return "0E1D7A11-0000-4000-8000-%012d" % n
root = {
    "MacroGroups": [
        {"UID": uid(serial), "Name": "Global Macro Group", "CreationDate": 788000000.0, "Macros": []},
        {"UID": uid(serial + 1), "Name": group, "CreationDate": 788000000.0,
         "Macros": [{"UID": uid(serial + 2), "Name": macro, "CreationDate": 788000000.0,
                     "ModificationDate": 788000000.0, "Triggers": [], "Actions": actions}]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": uid(serial + 3),
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

std::string PanesRunWriter(const char* run)
{
    return std::string(run) + kPanesRunFile;
}

const char kPanesRunWrite[] = R"PY(
import plistlib, sys
def log(uid, text):
    return {"MacroActionType": "Log", "ActionUID": uid, "Text": text + " %ICUDateTime%HH:mm:ss.SSS%"}
actions = [
    {"MacroActionType": "SetNextEngineWindow", "ActionUID": 966, "Action": "MoveAndResize",
     "HorizontalExpression": "125", "VerticalExpression": "125", "WidthExpression": "300",
     "HeightExpression": "300", "IsDisclosed": False},
    {"MacroActionType": "SetActionDelay", "ActionUID": 961, "Preference": "Clipboard", "Value": "0.02",
     "Reset": False, "Permanent": False, "IsDisclosed": False},
    log(962, "Delay A"),
    {"MacroActionType": "Pause", "ActionUID": 963, "Time": "0", "TimeOutAbortsMacro": True},
    {"MacroActionType": "Pause", "ActionUID": 964, "Time": "0", "TimeOutAbortsMacro": True},
    log(965, "Delay B"),
]
)PY"
                              "group, macro, serial = 'Panes Run', 'Delayed Steps', 961\n";

// The Set Action Delay action as plistlib reads the saved file.
const char kPanesRunRead[] = R"PY(
import json, plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
for g in root["MacroGroups"]:
    for m in g.get("Macros", []):
        if m["Name"] == "Delayed Steps":
            a = m["Actions"][1]
            print(json.dumps({"value": a.get("Value"), "preference": a.get("Preference")}))
)PY";

QJsonObject PanesRunSaved()
{
    const TestSupport::OutsideRun read =
        TestSupport::RunToEnd(TestSupport::OutsideProgram("/usr/bin/python3"),
                              {QStringLiteral("-c"), QString::fromUtf8(kPanesRunRead), MMacroPreferenceFile::MacroFilePath()});
    return read.exitCode == 0 ? QJsonDocument::fromJson(read.output.toUtf8()).object() : QJsonObject();
}

::testing::AssertionResult PanesRunXdotool(const QString& display, const QStringList& arguments)
{
    const TestSupport::OutsideRun run =
        TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xdotool"), arguments);
    if (run.exitCode != 0)
        return ::testing::AssertionFailure() << "xdotool: " << run.output.toStdString();
    return ::testing::AssertionSuccess();
}

// The row whose title contains `text`, described as an action group.
std::optional<XAXUIElement> PanesRunRow(qint64 pid, const QString& text)
{
    QList<std::pair<QString, XAXUIElement>> elements;
    TestSupport::WalkElements(XAXApplicationElement(pid), 0, elements);
    for (const auto& [title, element] : elements)
        if (title.contains(text) &&
            element.GetAttributeValueAsString(QStringLiteral("AXDescription")) == QStringLiteral("Action Group"))
            return element;
    return std::nullopt;
}

// Where the element is once the list has stopped moving it (a pane opening slides the rows
// below it).
bool PanesRunSettled(const XAXUIElement& element, QPointF& position, QSizeF& size)
{
    std::optional<QPointF> last;
    return TestSupport::RunMainLoopUntil(
        [&] {
            if (!element.GetPosition(position) || !element.GetSize(size))
                return false;
            const bool same = last && *last == position;
            last = position;
            return same;
        },
        10);
}

::testing::AssertionResult PanesRunDoubleClick(const QString& display, const XAXUIElement& element)
{
    QPointF position;
    QSizeF size;
    if (!PanesRunSettled(element, position, size))
        return ::testing::AssertionFailure() << "the row has no place on the screen";
    return PanesRunXdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                     QString::number(int(position.x() + size.width() / 2)),
                                     QString::number(int(position.y() + 10)), QStringLiteral("click"),
                                     QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                                     QStringLiteral("80"), QStringLiteral("1")});
}

// The element titled `title` anywhere in the program, the panes inside the action rows included
// (they sit deeper than the shared walk goes).
std::optional<XAXUIElement> PanesRunFind(const XAXUIElement& element, const QString& title, int depth = 0)
{
    if (depth > 26)
        return std::nullopt;
    if (element.GetTitle(QString()).value_or(QString()) == title)
        return element;
    const std::optional<QVariantList> children = element.CopyAttributeValueAsArray(QStringLiteral("AXChildren"));
    if (!children)
        return std::nullopt;
    for (const QVariant& child : *children)
        if (child.canConvert<Platform::AccessibleElement>())
            if (auto found = PanesRunFind(XAXUIElement(child.value<Platform::AccessibleElement>()), title, depth + 1))
                return found;
    return std::nullopt;
}

std::optional<XAXUIElement> PanesRunElement(qint64 pid, const QString& title)
{
    return PanesRunFind(XAXApplicationElement(pid), title);
}

// The time the engine's log line starting `prefix` carries, in milliseconds of the day.
std::optional<int> PanesRunLoggedTime(const QString& prefix)
{
    for (const QString& line : TestSupport::EngineLogLines())
        if (const qsizetype at = line.indexOf(prefix); at >= 0)
        {
            const QTime time = QTime::fromString(line.mid(at + prefix.size() + 1, 12), QStringLiteral("HH:mm:ss.zzz"));
            if (time.isValid())
                return time.msecsSinceStartOfDay();
        }
    return std::nullopt;
}
} // namespace

TEST(ActionPanesRun, ADelayTypedAndChosenInItsPaneIsSavedAndRunByTheEngine)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    TestSupport::EditorOnX11 editor;
    qint64 pid = 0;
    ASSERT_TRUE(TestSupport::OpenMacroForEditingOnX11(display, editor, PanesRunWriter(kPanesRunWrite).c_str(),
                                                      QStringLiteral("Panes Run"),
                                                      QStringLiteral("Delayed Steps"), pid));

    // Both panes open on a double-click on their rows, and read as their labelled fields.
    std::optional<XAXUIElement> row;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (row = PanesRunRow(pid, QStringLiteral("Window"))).has_value(); }, 30));
    ASSERT_TRUE(PanesRunDoubleClick(display, *row));
    EXPECT_TRUE(RunMainLoopUntil([&] { return PanesRunElement(pid, QStringLiteral("Window action")).has_value(); }, 30));
    for (const char* name : {"Horizontal", "Vertical", "Width", "Height"})
        EXPECT_TRUE(PanesRunElement(pid, QString::fromLatin1(name)).has_value()) << name;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (row = PanesRunRow(pid, QStringLiteral("Delay"))).has_value(); }, 30));
    ASSERT_TRUE(PanesRunDoubleClick(display, *row));
    std::optional<XAXUIElement> value;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (value = PanesRunElement(pid, QStringLiteral("Delay in seconds"))).has_value(); }, 30));
    for (const char* name : {"Set or reset", "Delay", "For how long"})
        EXPECT_TRUE(PanesRunElement(pid, QString::fromLatin1(name)).has_value()) << name;

    // Between Actions chosen from the kind menu, then 0.5 typed: a kind chosen takes its own
    // value, so the value is typed for the kind it belongs to. Menus are not among a program's
    // elements for a screen reader: the menu's first item, Between Actions, is clicked by its
    // place, the top eighth of the menu's eight.
    const std::optional<XAXUIElement> kinds = PanesRunElement(pid, QStringLiteral("Delay"));
    ASSERT_TRUE(kinds);
    QPointF place;
    QSizeF extent;
    ASSERT_TRUE(PanesRunSettled(*kinds, place, extent));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *kinds));
    const std::optional<QRect> menu = TestSupport::EditorOpenMenuFrame(display);
    ASSERT_TRUE(menu.has_value()) << "the kind menu never opened";
    ASSERT_TRUE(PanesRunXdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                          QString::number(menu->center().x()),
                                          QString::number(menu->top() + menu->height() / 16), QStringLiteral("click"),
                                          QStringLiteral("1")}));
    ASSERT_TRUE(RunMainLoopUntil([&] { return !TestSupport::EditorOpenMenuFrame(display).has_value() ||
                                              PanesRunSaved().value(QStringLiteral("preference")) == QStringLiteral("InterAction"); }, 30));
    ASSERT_TRUE(PanesRunSettled(*value, place, extent));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *value));
    ASSERT_TRUE(PanesRunXdotool(display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(PanesRunXdotool(display, {QStringLiteral("type"), QStringLiteral("0.5")}));

    QJsonObject saved;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            saved = PanesRunSaved();
            return saved.value(QStringLiteral("value")) == QStringLiteral("0.5") &&
                   saved.value(QStringLiteral("preference")) == QStringLiteral("InterAction");
        },
        30))
        << QJsonDocument(saved).toJson(QJsonDocument::Compact).toStdString();

    // The engine reloaded the saved file: half a second passes before each action after the delay.
    const TestSupport::OutsideRun ran = TestSupport::RunToEnd(
        TestSupport::EngineProgram(), {QStringLiteral("--open-url"), QStringLiteral("qvtrigger://macro=Delayed%20Steps")});
    EXPECT_EQ(ran.exitCode, 0) << ran.output.toStdString();
    std::optional<int> first, second;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            first = PanesRunLoggedTime(QStringLiteral("Delay A"));
            second = PanesRunLoggedTime(QStringLiteral("Delay B"));
            return first && second;
        },
        30))
        << TestSupport::EngineLogLines().join(u'|').toStdString();
    if (first && second)
    {
        EXPECT_GE(*second - *first, 500) << "half a second before each action between the two logs";
    }
}

namespace
{
const char kClipboardPanesRunWrite[] =
    R"PY(
import plistlib, sys
actions = [
    {"MacroActionType": "SetKeychainPasswordToText", "ActionUID": 971, "PasswordName": "Mail",
     "PasswordAccount": "bob", "Text": "pw", "IsDisclosed": False},
    {"MacroActionType": "SetClipboardToImage", "ActionUID": 972, "IsDisclosed": False},
    {"MacroActionType": "Pause", "ActionUID": 973, "Time": "0", "TimeOutAbortsMacro": True},
]
)PY"
    "group, macro, serial = 'Clipboard Panes Run', 'Clipboard Steps', 971\n";

// The keychain account and the pasted picture's width (from its PNG header) as plistlib reads
// the saved file.
const char kClipboardPanesRunRead[] = R"PY(
import json, plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
for g in root["MacroGroups"]:
    for m in g.get("Macros", []):
        if m["Name"] == "Clipboard Steps":
            keychain, image = m["Actions"][0], m["Actions"][1]
            data = image.get("Image", b"")
            width = int.from_bytes(data[16:20], "big") if data[:8] == b"\x89PNG\r\n\x1a\n" else 0
            print(json.dumps({"account": keychain.get("PasswordAccount"), "name": keychain.get("PasswordName"),
                              "width": width}))
)PY";

QJsonObject ClipboardPanesRunSaved()
{
    const TestSupport::OutsideRun read =
        TestSupport::RunToEnd(TestSupport::OutsideProgram("/usr/bin/python3"),
                              {QStringLiteral("-c"), QString::fromUtf8(kClipboardPanesRunRead),
                               MMacroPreferenceFile::MacroFilePath()});
    return read.exitCode == 0 ? QJsonDocument::fromJson(read.output.toUtf8()).object() : QJsonObject();
}
} // namespace

// The keychain pane's account typed and the clipboard image pane's well given a picture copied by
// a Qt program and then by a GTK program, each pasted from the keyboard; the saved file read back
// with plistlib, and the engine putting the picture on the clipboard.
TEST(ActionPanesRun, AKeychainAccountTypedAndPicturesPastedFromOtherProgramsAreSaved)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    TestSupport::EditorOnX11 editor;
    qint64 pid = 0;
    ASSERT_TRUE(TestSupport::OpenMacroForEditingOnX11(
        display, editor, PanesRunWriter(kClipboardPanesRunWrite).c_str(),
        QStringLiteral("Clipboard Panes Run"), QStringLiteral("Clipboard Steps"), pid));
    // Room for both panes open at once, so that every control is on the screen.
    ASSERT_TRUE(
        PanesRunXdotool(display, {QStringLiteral("search"), QStringLiteral("--name"),
                                  QStringLiteral("Clipboard Steps"), QStringLiteral("windowsize"),
                                  QStringLiteral("--sync"), QStringLiteral("1400"), QStringLiteral("1000")}));

    std::optional<XAXUIElement> row;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (row = PanesRunRow(pid, QStringLiteral("Keychain"))).has_value(); }, 30));
    ASSERT_TRUE(PanesRunDoubleClick(display, *row));
    std::optional<XAXUIElement> account;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (account = PanesRunElement(pid, QStringLiteral("Account"))).has_value(); }, 30));
    for (const char* name : {"Password name", "Password text", "Insert token into account"})
        EXPECT_TRUE(PanesRunElement(pid, QString::fromLatin1(name)).has_value()) << name;
    QPointF place;
    QSizeF extent;
    ASSERT_TRUE(PanesRunSettled(*account, place, extent));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *account));
    ASSERT_TRUE(PanesRunXdotool(
        display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(PanesRunXdotool(display, {QStringLiteral("type"), QStringLiteral("carol")}));
    QJsonObject saved;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            return (saved = ClipboardPanesRunSaved()).value(QStringLiteral("account")) ==
                   QStringLiteral("carol");
        },
        30))
        << QJsonDocument(saved).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_EQ(saved.value(QStringLiteral("name")).toString(), QStringLiteral("Mail"));

    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (row = PanesRunRow(pid, QStringLiteral("to Image"))).has_value(); }, 30));
    ASSERT_TRUE(PanesRunDoubleClick(display, *row));
    const QString wellName = QStringLiteral("Image, paste or drop a picture here");
    std::optional<XAXUIElement> well;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (well = PanesRunElement(pid, wellName)).has_value(); }, 30));
    EXPECT_TRUE(PanesRunElement(pid, QStringLiteral("Image source")).has_value());
    EXPECT_TRUE(PanesRunElement(pid, QStringLiteral("Clipboard to set")).has_value());

    int side = 6;
    for (const TestSupport::AccessibleToolkit toolkit :
         {TestSupport::AccessibleToolkit::Qt, TestSupport::AccessibleToolkit::Gtk})
    {
        SCOPED_TRACE(TestSupport::ToolkitName(toolkit));
        if (TestSupport::ToolkitUnavailable(toolkit))
            continue;
        ++side;
        const QString picture = TestSupport::TestRoot() + QStringLiteral("/picture-%1.png").arg(side);
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(picture, "PNG"));
        TestSupport::AccessibleTestApplication copier(display, {QStringLiteral("--copy-image"), picture},
                                                      toolkit);
        ASSERT_TRUE(copier.WaitForLine(QStringLiteral("copied %1x%1").arg(side), 20));
        const auto wellFocused = [&]
        { return well->CopyAttributeValueAsBoolean(u"AXFocused"_qs).value_or(false); };
        if (toolkit == TestSupport::AccessibleToolkit::Qt)
        {
            // By the keyboard alone: Tab from the account field until the well holds the focus.
            for (int tab = 0; tab < 24 && !wellFocused(); ++tab)
            {
                ASSERT_TRUE(PanesRunXdotool(display, {QStringLiteral("key"), QStringLiteral("Tab")}));
                RunMainLoopUntil(wellFocused, 1);
            }
            ASSERT_TRUE(wellFocused()) << "Tab never reached the image well";
        }
        else
        {
            // By the mouse: the focus elsewhere first, then a click on the well takes it.
            ASSERT_TRUE(TestSupport::ClickOnElement(display, *account));
            ASSERT_TRUE(RunMainLoopUntil([&] { return !wellFocused(); }, 10));
            ASSERT_TRUE(PanesRunSettled(*well, place, extent));
            ASSERT_TRUE(TestSupport::ClickOnElement(display, *well));
            ASSERT_TRUE(RunMainLoopUntil(wellFocused, 10)) << "a click did not focus the image well";
        }
        ASSERT_TRUE(PanesRunXdotool(
            display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+v")}));
        EXPECT_TRUE(RunMainLoopUntil(
            [&] { return (saved = ClipboardPanesRunSaved()).value(QStringLiteral("width")).toInt() == side; },
            30))
            << QJsonDocument(saved).toJson(QJsonDocument::Compact).toStdString();
        copier.Stop();
    }

    // The engine reloaded the saved file and puts the pasted picture on the clipboard.
    const TestSupport::OutsideRun ran = TestSupport::RunToEnd(
        TestSupport::EngineProgram(),
        {QStringLiteral("--open-url"), QStringLiteral("qvtrigger://macro=Clipboard%20Steps")});
    EXPECT_EQ(ran.exitCode, 0) << ran.output.toStdString();
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            const TestSupport::OutsideRun targets = TestSupport::RunOnDisplay(
                display, TestSupport::OutsideProgram("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                 QStringLiteral("-t"), QStringLiteral("TARGETS")});
            return targets.exitCode == 0 && targets.output.contains(QStringLiteral("image/png"));
        },
        30));
}
