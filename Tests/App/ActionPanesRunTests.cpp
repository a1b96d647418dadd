// The Set Action Delay and Set Next Engine Window panes in the editor program as a user meets
// them: the editor started on a macro file Python's plistlib writes, both panes opened from
// another X client, their fields found over AT-SPI by the names a screen reader reads, a delay
// typed and its kind chosen from the menu, the saved file read back with plistlib, and the engine
// running the saved macro with that delay between its actions. The Write File pane the same way:
// its source chosen from its menu, a text typed, the file chosen in the save panel (its name field
// filled over AT-SPI), the format the path's extension gives saved, and the engine writing the file.
// The keychain and clipboard image panes too: an account typed, pictures pasted into the image
// well from a Qt and a GTK program.
#include <gtest/gtest.h>

#include <string>

#include <QFile>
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

// The macro file around the Python writer's `actions`: the group `group` holding the one macro
// `macro`, their identifiers made from `number`, written where the writer is told.
const char kPanesRunFile[] = R"PY(
uid = lambda n: "0E1D7A11-0000-4000-8000-%012X" % n
root = {
    "MacroGroups": [
        {"UID": uid(number), "Name": "Global Macro Group", "CreationDate": 788000000.0, "Macros": []},
        {"UID": uid(number + 1), "Name": group, "CreationDate": 788000000.0,
         "Macros": [{"UID": uid(number + 2), "Name": macro, "CreationDate": 788000000.0,
                     "ModificationDate": 788000000.0, "Triggers": [], "Actions": actions}]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": uid(number + 3),
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

const std::string kPanesRunWrite = std::string{R"PY(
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
group, macro, number = "Panes Run", "Delayed Steps", 961
)PY"} + kPanesRunFile;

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

// What the Python reader `reader` prints of the saved file, as JSON.
QJsonObject PanesRunRead(const char* reader)
{
    const TestSupport::OutsideRun read =
        TestSupport::RunToEnd(TestSupport::OutsideProgram("/usr/bin/python3"),
                              {QStringLiteral("-c"), QString::fromUtf8(reader), MMacroPreferenceFile::MacroFilePath()});
    return read.exitCode == 0 ? QJsonDocument::fromJson(read.output.toUtf8()).object() : QJsonObject();
}

QJsonObject PanesRunSaved()
{
    return PanesRunRead(kPanesRunRead);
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
    ASSERT_TRUE(TestSupport::OpenMacroForEditingOnX11(display, editor, kPanesRunWrite.c_str(), QStringLiteral("Panes Run"),
                                                      QStringLiteral("Delayed Steps"), pid));

    // Both panes open on a double-click on their rows, and read as their labelled fields.
    std::optional<XAXUIElement> row;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (row = TestSupport::ActionRowTitled(pid, QStringLiteral("Window"))).has_value(); }, 30));
    ASSERT_TRUE(TestSupport::DoubleClickElement(display, *row));
    EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::ElementTitledDeep(pid, QStringLiteral("Window action")).has_value(); }, 30));
    for (const char* name : {"Horizontal", "Vertical", "Width", "Height"})
        EXPECT_TRUE(TestSupport::ElementTitledDeep(pid, QString::fromLatin1(name)).has_value()) << name;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (row = TestSupport::ActionRowTitled(pid, QStringLiteral("Delay"))).has_value(); }, 30));
    ASSERT_TRUE(TestSupport::DoubleClickElement(display, *row));
    std::optional<XAXUIElement> value;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (value = TestSupport::ElementTitledDeep(pid, QStringLiteral("Delay in seconds"))).has_value(); }, 30));
    for (const char* name : {"Set or reset", "Delay", "For how long"})
        EXPECT_TRUE(TestSupport::ElementTitledDeep(pid, QString::fromLatin1(name)).has_value()) << name;

    // Between Actions chosen from the kind menu, then 0.5 typed: a kind chosen takes its own
    // value, so the value is typed for the kind it belongs to. Menus are not among a program's
    // elements for a screen reader: the menu's first item, Between Actions, is clicked by its
    // place, the top eighth of the menu's eight.
    const std::optional<XAXUIElement> kinds = TestSupport::ElementTitledDeep(pid, QStringLiteral("Delay"));
    ASSERT_TRUE(kinds);
    QPointF place;
    QSizeF extent;
    ASSERT_TRUE(TestSupport::ElementSettled(*kinds, place, extent));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *kinds));
    const std::optional<QRect> menu = TestSupport::EditorOpenMenuFrame(display);
    ASSERT_TRUE(menu.has_value()) << "the kind menu never opened";
    ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                          QString::number(menu->center().x()),
                                          QString::number(menu->top() + menu->height() / 16), QStringLiteral("click"),
                                          QStringLiteral("1")}));
    ASSERT_TRUE(RunMainLoopUntil([&] { return !TestSupport::EditorOpenMenuFrame(display).has_value() ||
                                              PanesRunSaved().value(QStringLiteral("preference")) == QStringLiteral("InterAction"); }, 30));
    ASSERT_TRUE(TestSupport::ElementSettled(*value, place, extent));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *value));
    ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("type"), QStringLiteral("0.5")}));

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
const std::string kWriteFileRunWrite = std::string{R"PY(
import plistlib, sys
actions = [
    {"MacroActionType": "WriteFile", "ActionUID": 971, "Source": "Clipboard",
     "Destination": "", "Format": "RTF", "Format2": "RTF", "Encoding": "UTF8", "Append": False,
     "IsDisclosed": False},
    {"MacroActionType": "Log", "ActionUID": 972, "Text": "Greeting written"},
]
group, macro, number = "Files Run", "Write Greeting", 971
)PY"} + kPanesRunFile;

// The Write File action as plistlib reads the saved file.
const char kWriteFileRunRead[] = R"PY(
import json, plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
for g in root["MacroGroups"]:
    for m in g.get("Macros", []):
        if m["Name"] == "Write Greeting":
            a = m["Actions"][0]
            print(json.dumps({k: a.get(k) for k in ("Source", "Text", "Destination", "Format2", "Format")}))
)PY";

QJsonObject WriteFileRunSaved()
{
    const TestSupport::OutsideRun read = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("/usr/bin/python3"),
        {QStringLiteral("-c"), QString::fromUtf8(kWriteFileRunRead), MMacroPreferenceFile::MacroFilePath()});
    return read.exitCode == 0 ? QJsonDocument::fromJson(read.output.toUtf8()).object() : QJsonObject();
}

// The titles of the program's elements, for a failure's message.
void WriteFileRunTitles(const XAXUIElement& element, QStringList& titles, int depth = 0)
{
    if (depth > 26 || titles.size() > 400)
        return;
    if (const QString title = element.GetTitle(QString()).value_or(QString()); !title.isEmpty())
        titles << title;
    const std::optional<QVariantList> children = element.CopyAttributeValueAsArray(QStringLiteral("AXChildren"));
    if (children)
        for (const QVariant& child : *children)
            if (child.canConvert<Platform::AccessibleElement>())
                WriteFileRunTitles(XAXUIElement(child.value<Platform::AccessibleElement>()), titles, depth + 1);
}

void WriteFileRunTitled(const XAXUIElement& element, const QString& title, QList<XAXUIElement>& found, int depth = 0)
{
    if (depth > 26)
        return;
    if (element.GetTitle(QString()).value_or(QString()) == title)
        found << element;
    const std::optional<QVariantList> children = element.CopyAttributeValueAsArray(QStringLiteral("AXChildren"));
    if (children)
        for (const QVariant& child : *children)
            if (child.canConvert<Platform::AccessibleElement>())
                WriteFileRunTitled(XAXUIElement(child.value<Platform::AccessibleElement>()), title, found, depth + 1);
}

QString WriteFileRunShown(qint64 pid)
{
    QStringList titles;
    WriteFileRunTitles(XAXApplicationElement(pid), titles);
    return titles.join(u'|');
}

// Clicks the item `index` of the `count` equal items of the menu that has just opened.
::testing::AssertionResult WriteFileRunChooseItem(const QString& display, int index, int count)
{
    const std::optional<QRect> menu = TestSupport::EditorOpenMenuFrame(display);
    if (!menu)
        return ::testing::AssertionFailure() << "the menu never opened";
    return TestSupport::Xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                     QString::number(menu->center().x()),
                                     QString::number(menu->top() + menu->height() * (2 * index + 1) / (2 * count)),
                                     QStringLiteral("click"), QStringLiteral("1")});
}
} // namespace

namespace
{
// The editor started as a user starts it on a written macro file, with that macro open for
// editing, read by a screen reader.
class FilePanesRun : public TestSupport::ScreenReaderRealRun
{
protected:
    ::testing::AssertionResult Open(const std::string& writer, const QString& group, const QString& macro)
    {
        return TestSupport::OpenMacroForEditingOnX11(mDisplay, editor, writer.c_str(), group, macro, pid);
    }

    TestSupport::EditorOnX11 editor;
    qint64 pid = 0;
};
} // namespace

TEST_F(FilePanesRun, AWriteFilePaneFilledByAUserWritesItsTextWhenTheEngineRunsIt)
{
    ASSERT_TRUE(Open(kWriteFileRunWrite, u"Files Run"_qs, u"Write Greeting"_qs));
    const QString& display = mDisplay;
    std::optional<XAXUIElement> row;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (row = TestSupport::ActionRowTitled(pid, QStringLiteral("File"))).has_value(); }, 30));
    ASSERT_TRUE(TestSupport::DoubleClickElement(display, *row));

    // The pane reads as its named controls.
    std::optional<XAXUIElement> source;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (source = TestSupport::ElementTitledDeep(pid, QStringLiteral("Source"))).has_value(); }, 30))
        << WriteFileRunShown(pid).toStdString();
    for (const char* name : {"File to Write", "Choose File to Write", "Format", "Encoding"})
        EXPECT_TRUE(TestSupport::ElementTitledDeep(pid, QString::fromLatin1(name)).has_value()) << name;

    // Write Text is the fifth of the source menu's twelve items.
    QPointF place;
    QSizeF extent;
    ASSERT_TRUE(TestSupport::ElementSettled(*source, place, extent));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *source));
    ASSERT_TRUE(WriteFileRunChooseItem(display, 4, 12));
    std::optional<XAXUIElement> text;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (text = TestSupport::ElementTitledDeep(pid, QStringLiteral("Text to Write"))).has_value(); }, 30))
        << "the text box never showed";
    ASSERT_TRUE(TestSupport::ElementSettled(*text, place, extent));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *text));
    ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("type"), QStringLiteral("hello")}));
    EXPECT_TRUE(RunMainLoopUntil([&] { return WriteFileRunSaved().value(QStringLiteral("Text")) == QStringLiteral("hello"); }, 30));

    // The save panel: its name field filled over AT-SPI, then its Save button pressed.
    const std::optional<XAXUIElement> choose = TestSupport::ElementTitledDeep(pid, QStringLiteral("Choose File to Write"));
    ASSERT_TRUE(choose);
    ASSERT_TRUE(TestSupport::ElementSettled(*choose, place, extent));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *choose));
    // The label and the field it names share their title: the field is the one that takes a value.
    const QString target = TestSupport::TestRoot() + QStringLiteral("/out.txt");
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            QList<XAXUIElement> named;
            WriteFileRunTitled(XAXApplicationElement(pid), QStringLiteral("File name:"), named);
            for (const XAXUIElement& element : named)
                if (Platform::Accessibility::Current().SetAttributeValue(element.Element(), QStringLiteral("AXValue"),
                                                                         target) == 0)
                    return true;
            return false;
        },
        30))
        << "the save panel never showed a name field that takes the path";
    std::optional<XAXUIElement> save;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (save = TestSupport::ElementTitledDeep(pid, QStringLiteral("Save"))).has_value(); }, 30));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *save));

    // The path's extension chose plain text over the RTF the action had.
    QJsonObject saved;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            saved = WriteFileRunSaved();
            return saved.value(QStringLiteral("Destination")).toString().endsWith(QStringLiteral("/out.txt")) &&
                   saved.value(QStringLiteral("Format2")) == QStringLiteral("PlainText");
        },
        30))
        << QJsonDocument(saved).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_EQ(saved.value(QStringLiteral("Source")), QStringLiteral("Text"));
    EXPECT_EQ(saved.value(QStringLiteral("Format")), QStringLiteral("PlainText"));

    // The engine reloads the saved file and writes the text.
    const TestSupport::OutsideRun ran = TestSupport::RunToEnd(
        TestSupport::EngineProgram(), {QStringLiteral("--open-url"), QStringLiteral("qvtrigger://macro=Write%20Greeting")});
    EXPECT_EQ(ran.exitCode, 0) << ran.output.toStdString();
    QByteArray written;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            QFile file(target);
            written = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return written == "hello";
        },
        30))
        << "the file holds \"" << written.toStdString() << "\"; " << TestSupport::EngineLogLines().join(u'|').toStdString();
}

namespace
{
const std::string kFilePanesRunWrite = std::string{R"PY(
import plistlib, sys
def a(uid, kind, **keys):
    keys.update({"MacroActionType": kind, "ActionUID": uid, "IsDisclosed": True})
    return keys
actions = [
    a(983, "NewFolder", Destination=""),
    a(981, "File", Operation="Move", Source="~/Desktop/report.txt", Destination="~/Documents"),
    a(982, "ReadFile", Destination="Variable", Variable="Contents", Source="~/Desktop/notes.txt"),
    a(984, "GetFileAttribute", Attribute="FileSize", Path="~/Desktop/report.txt", Variable="Size"),
    a(985, "SetFileAttribute", Attribute="Comment", Path="~/Desktop/report.txt", Text="checked"),
    a(986, "SplitPath", Path="/srv/report.final.txt", Parent="Folder", FileName="Name", BaseName="Base",
      Extension="Ext"),
    a(987, "SetFileIcon", Path="~/Desktop/report.txt"),
    a(988, "Open1File", Path="~/Desktop/report.txt", IsDefaultApplication=True),
    a(989, "OpenFinderSelection"),
]
group, macro, number = "Files Panes", "Every File Pane", 981
)PY"} + kPanesRunFile;

const char kFilePanesRunRead[] = R"PY(
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
for g in root["MacroGroups"]:
    for m in g.get("Macros", []):
        if m["Name"] == "Every File Pane":
            print(m["Actions"][0].get("Destination", ""))
)PY";
} // namespace

TEST_F(FilePanesRun, EveryFilePaneReadsAsItsNamedControlsAndTakesTypedPaths)
{
    ASSERT_TRUE(Open(kFilePanesRunWrite, u"Files Panes"_qs, u"Every File Pane"_qs));
    const QString& display = mDisplay;
    // The panes open with their rows; each reads as the controls it shows.
    const QStringList names{"Operation", "Item Path", "Choose Item", "Destination Path", "File to Read",
                            "Destination", "Variable", "Folder to Create", "Choose Folder to Create", "Attribute",
                            "File", "Choose File", "Value", "Insert Token", "Path", "Parent Variable",
                            "Extension Variable", "Extension Now", "Item to Open", "Application"};
    QStringList missing;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            QStringList titles;
            WriteFileRunTitles(XAXApplicationElement(pid), titles);
            missing.clear();
            for (const QString& name : names)
                if (!titles.contains(name))
                    missing << name;
            return missing.isEmpty();
        },
        30))
        << "not read: " << missing.join(u", "_qs).toStdString();

    // A folder path typed into the New Folder pane, the first and so on the screen, is saved.
    const std::optional<XAXUIElement> folder = TestSupport::ElementTitledDeep(pid, QStringLiteral("Folder to Create"));
    ASSERT_TRUE(folder);
    QPointF place;
    QSizeF extent;
    ASSERT_TRUE(TestSupport::ElementSettled(*folder, place, extent));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *folder));
    ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("type"), QStringLiteral("/srv/made")}));
    QString saved;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            const TestSupport::OutsideRun read = TestSupport::RunToEnd(
                TestSupport::OutsideProgram("/usr/bin/python3"),
                {QStringLiteral("-c"), QString::fromUtf8(kFilePanesRunRead), MMacroPreferenceFile::MacroFilePath()});
            saved = read.output.trimmed();
            return saved == QStringLiteral("/srv/made");
        },
        30))
        << "saved \"" << saved.toStdString() << "\"";
}

namespace
{
const std::string kClipboardPanesRunWrite = std::string{R"PY(
import plistlib, sys
actions = [
    {"MacroActionType": "SetKeychainPasswordToText", "ActionUID": 971, "PasswordName": "Mail",
     "PasswordAccount": "bob", "Text": "pw", "IsDisclosed": False},
    {"MacroActionType": "SetClipboardToImage", "ActionUID": 972, "IsDisclosed": False},
    {"MacroActionType": "Pause", "ActionUID": 973, "Time": "0", "TimeOutAbortsMacro": True},
]
group, macro, number = "Clipboard Panes Run", "Clipboard Steps", 981
)PY"} + kPanesRunFile;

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
    return PanesRunRead(kClipboardPanesRunRead);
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
        display, editor, kClipboardPanesRunWrite.c_str(),
        QStringLiteral("Clipboard Panes Run"), QStringLiteral("Clipboard Steps"), pid));
    // Room for both panes open at once, so that every control is on the screen.
    ASSERT_TRUE(
        TestSupport::Xdotool(display, {QStringLiteral("search"), QStringLiteral("--name"),
                                  QStringLiteral("Clipboard Steps"), QStringLiteral("windowsize"),
                                  QStringLiteral("--sync"), QStringLiteral("1400"), QStringLiteral("1000")}));

    std::optional<XAXUIElement> row;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (row = TestSupport::ActionRowTitled(pid, QStringLiteral("Keychain"))).has_value(); }, 30));
    ASSERT_TRUE(TestSupport::DoubleClickElement(display, *row));
    std::optional<XAXUIElement> account;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (account = TestSupport::ElementTitledDeep(pid, QStringLiteral("Account"))).has_value(); }, 30));
    for (const char* name : {"Password name", "Password text", "Insert token into account"})
        EXPECT_TRUE(TestSupport::ElementTitledDeep(pid, QString::fromLatin1(name)).has_value()) << name;
    QPointF place;
    QSizeF extent;
    ASSERT_TRUE(TestSupport::ElementSettled(*account, place, extent));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *account));
    ASSERT_TRUE(TestSupport::Xdotool(
        display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("type"), QStringLiteral("carol")}));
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
        [&] { return (row = TestSupport::ActionRowTitled(pid, QStringLiteral("to Image"))).has_value(); }, 30));
    ASSERT_TRUE(TestSupport::DoubleClickElement(display, *row));
    const QString wellName = QStringLiteral("Image, paste or drop a picture here");
    std::optional<XAXUIElement> well;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (well = TestSupport::ElementTitledDeep(pid, wellName)).has_value(); }, 30));
    EXPECT_TRUE(TestSupport::ElementTitledDeep(pid, QStringLiteral("Image source")).has_value());
    EXPECT_TRUE(TestSupport::ElementTitledDeep(pid, QStringLiteral("Clipboard to set")).has_value());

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
                ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("key"), QStringLiteral("Tab")}));
                RunMainLoopUntil(wellFocused, 1);
            }
            ASSERT_TRUE(wellFocused()) << "Tab never reached the image well";
        }
        else
        {
            // By the mouse: the focus elsewhere first, then a click on the well takes it.
            ASSERT_TRUE(TestSupport::ClickOnElement(display, *account));
            ASSERT_TRUE(RunMainLoopUntil([&] { return !wellFocused(); }, 10));
            ASSERT_TRUE(TestSupport::ElementSettled(*well, place, extent));
            ASSERT_TRUE(TestSupport::ClickOnElement(display, *well));
            ASSERT_TRUE(RunMainLoopUntil(wellFocused, 10)) << "a click did not focus the image well";
        }
        ASSERT_TRUE(TestSupport::Xdotool(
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

namespace
{
const std::string kVariablePanesRunWrite = std::string{R"PY(
import plistlib, sys
actions = [
    {"MacroActionType": "SetVariableToText", "ActionUID": 991, "Variable": "Greeting", "Text": "",
     "Where": "Set", "IsDisclosed": False},
    {"MacroActionType": "SetVariableToCalculation", "ActionUID": 993, "Variable": "Answer", "Text": "1",
     "UseFormat": True, "Format": "0", "IsDisclosed": False},
    {"MacroActionType": "Pause", "ActionUID": 992, "Time": "0", "TimeOutAbortsMacro": True},
]
group, macro, number = "Variable Panes Run", "Variable Steps", 991
)PY"} + kPanesRunFile;

const char kVariablePanesRunRead[] = R"PY(
import json, plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
for g in root["MacroGroups"]:
    for m in g.get("Macros", []):
        if m["Name"] == "Variable Steps":
            a, c = m["Actions"][0], m["Actions"][1]
            print(json.dumps({"variable": a.get("Variable"), "text": a.get("Text"),
                              "calculation": c.get("Text"), "format": c.get("Format")}))
)PY";

QJsonObject VariablePanesRunSaved()
{
    return PanesRunRead(kVariablePanesRunRead);
}

// The engine's variable, read by another process over the engine's scripting interface.
QString VariablePanesRunEngineVariable(const QString& name)
{
    const TestSupport::OutsideRun run = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("gdbus"),
        {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
         QStringLiteral("com.tollmere.quavrel.engine"), QStringLiteral("--object-path"),
         QStringLiteral("/com/tollmere/quavrel/engine"), QStringLiteral("--method"),
         QStringLiteral("com.tollmere.quavrel.engine.GetVariable"), QStringLiteral("{'direct': <'%1'>}").arg(name)});
    return run.exitCode == 0 ? run.output.trimmed() : QString();
}
} // namespace

// The Set Variable to Text and Set Variable to Calculation panes: their fields read by name, a
// variable, a text, a calculation and a number format typed, the saved file read back with
// plistlib, and the engine setting the variables the panes named.
TEST(ActionPanesRun, AVariableAndTextTypedInTheirPaneAreSavedAndSetByTheEngine)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    TestSupport::EditorOnX11 editor;
    qint64 pid = 0;
    ASSERT_TRUE(TestSupport::OpenMacroForEditingOnX11(display, editor, kVariablePanesRunWrite.c_str(),
                                                      QStringLiteral("Variable Panes Run"),
                                                      QStringLiteral("Variable Steps"), pid));
    // Room for both panes open at once, so that every control is on the screen.
    ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("search"), QStringLiteral("--name"),
                                               QStringLiteral("Variable Steps"), QStringLiteral("windowsize"),
                                               QStringLiteral("--sync"), QStringLiteral("1400"), QStringLiteral("1000")}));
    std::optional<XAXUIElement> row;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (row = TestSupport::ActionRowTitled(pid, QStringLiteral("Greeting"))).has_value(); }, 30));
    ASSERT_TRUE(TestSupport::DoubleClickElement(display, *row));
    std::optional<XAXUIElement> variable;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (variable = TestSupport::ElementTitledDeep(pid, QStringLiteral("Variable"))).has_value(); }, 30))
        << WriteFileRunShown(pid).toStdString();
    for (const char* name : {"Choose a variable", "Insert Token", "Result"})
        EXPECT_TRUE(TestSupport::ElementTitledDeep(pid, QString::fromLatin1(name)).has_value()) << name;

    QPointF place;
    QSizeF extent;
    ASSERT_TRUE(TestSupport::ElementSettled(*variable, place, extent));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *variable));
    ASSERT_TRUE(TestSupport::Xdotool(
        display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("type"), QStringLiteral("Said")}));
    QJsonObject saved;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return (saved = VariablePanesRunSaved()).value(QStringLiteral("variable")) == QStringLiteral("Said"); },
        30))
        << QJsonDocument(saved).toJson(QJsonDocument::Compact).toStdString();
    std::optional<XAXUIElement> text = TestSupport::ElementTitledDeep(pid, QStringLiteral("Text"));
    ASSERT_TRUE(text);
    ASSERT_TRUE(TestSupport::ElementSettled(*text, place, extent));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *text));
    ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("type"), QStringLiteral("hello there")}));
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return (saved = VariablePanesRunSaved()).value(QStringLiteral("text")) == QStringLiteral("hello there"); },
        30))
        << QJsonDocument(saved).toJson(QJsonDocument::Compact).toStdString();

    // The calculation pane: a calculation and a number format typed.
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (row = TestSupport::ActionRowTitled(pid, QStringLiteral("Answer"))).has_value(); }, 30));
    ASSERT_TRUE(TestSupport::DoubleClickElement(display, *row));
    const struct
    {
        const char* field;
        const char* typed;
        const char* key;
    } typing[] = {{"Calculation", "6*7", "calculation"}, {"Number format", "#,##0.00", "format"}};
    for (const auto& step : typing)
    {
        SCOPED_TRACE(step.field);
        std::optional<XAXUIElement> field;
        ASSERT_TRUE(RunMainLoopUntil(
            [&] { return (field = TestSupport::ElementTitledDeep(pid, QString::fromLatin1(step.field))).has_value(); }, 30))
            << WriteFileRunShown(pid).toStdString();
        ASSERT_TRUE(TestSupport::ElementSettled(*field, place, extent));
        ASSERT_TRUE(TestSupport::ClickOnElement(display, *field));
        ASSERT_TRUE(TestSupport::Xdotool(
            display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("type"), QString::fromLatin1(step.typed)}));
        EXPECT_TRUE(RunMainLoopUntil(
            [&] {
                return (saved = VariablePanesRunSaved()).value(QString::fromLatin1(step.key)) ==
                       QString::fromLatin1(step.typed);
            },
            30))
            << QJsonDocument(saved).toJson(QJsonDocument::Compact).toStdString();
    }
    EXPECT_TRUE(TestSupport::ElementTitledDeep(pid, QStringLiteral("Format result")).has_value());

    const TestSupport::OutsideRun ran = TestSupport::RunToEnd(
        TestSupport::EngineProgram(),
        {QStringLiteral("--open-url"), QStringLiteral("qvtrigger://macro=Variable%20Steps")});
    EXPECT_EQ(ran.exitCode, 0) << ran.output.toStdString();
    QString value;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return (value = VariablePanesRunEngineVariable(QStringLiteral("Said"))).contains(QStringLiteral("'hello there'")); },
        30))
        << value.toStdString();
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return (value = VariablePanesRunEngineVariable(QStringLiteral("Answer"))).contains(QStringLiteral("'42.00'")); },
        30))
        << value.toStdString();
}
