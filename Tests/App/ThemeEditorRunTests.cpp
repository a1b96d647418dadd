// The palette theme editor as a user meets it: the engine running on a macro file that Python's
// plistlib writes, with a group shown as a palette at all times; the editor started beside it,
// the group chosen and its Palette Style button clicked from another X client; in the theme
// editor, read over AT-SPI as a screen reader reads it, a new size typed from the keyboard. The
// saved file holds the group's new settings, the engine's palette window grows (xwininfo), and
// Copy leaves the settings on the X clipboard, read back with xclip and plistlib.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "MFramework/XAXApplicationElement.h"
#include "Macros/MMacroPreferenceFile.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{
using TestSupport::RunMainLoopUntil;

const char kTerWriteMacros[] = R"PY(
import plistlib, sys
def macro(n, name):
    return {"UID": "0E1D7A11-0000-4000-8000-0000000007B%d" % n, "Name": name, "CreationDate": 788000000.0,
            "ModificationDate": 788000000.0, "Triggers": [], "Actions": []}
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000701", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "Macros": []},
        {"UID": "0E1D7A11-0000-4000-8000-000000000702", "Name": "Kitchen", "CreationDate": 788000000.0,
         "Activate": "AlwaysWithPalette", "Macros": [macro(1, "Boil Water"), macro(2, "Slice Bread")]},
    ],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

const char kTerReadTheme[] = R"PY(
import json, plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
print(json.dumps({g["UID"]: g.get("Theme", {}) for g in root["MacroGroups"]}))
)PY";

// The clipboard's theme item, as another program reads it.
const char kTerReadClipboard[] = R"PY(
import json, plistlib, subprocess, sys
data = subprocess.run(["xclip", "-display", sys.argv[1], "-selection", "clipboard", "-t",
                       "com.tollmere.quavrel.themedpaletteinfo", "-o"], capture_output=True, timeout=10).stdout
print(json.dumps(plistlib.loads(data)) if data else "{}")
)PY";

const QString kTerKitchen = QStringLiteral("0E1D7A11-0000-4000-8000-000000000702");

QJsonObject TerSavedTheme()
{
    const TestSupport::OutsideRun read = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("/usr/bin/python3"),
        {QStringLiteral("-c"), QString::fromUtf8(kTerReadTheme), MMacroPreferenceFile::MacroFilePath()});
    return QJsonDocument::fromJson(read.output.toUtf8()).object().value(kTerKitchen).toObject();
}

::testing::AssertionResult TerXdotool(const QString& display, const QStringList& arguments)
{
    const TestSupport::OutsideRun run = TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xdotool"), arguments);
    if (run.exitCode != 0)
        return ::testing::AssertionFailure() << "xdotool: " << run.output.toStdString();
    return ::testing::AssertionSuccess();
}

// The width and height xwininfo gives the engine's window named `name`; empty when none shows.
QSize TerWindowSize(const QString& display, qint64 pid, const QString& name)
{
    const TestSupport::OutsideRun found = TestSupport::RunOnDisplay(
        display, TestSupport::OutsideProgram("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid),
         QStringLiteral("--name"), QStringLiteral("^%1$").arg(name)});
    const QStringList windows = found.output.split(u'\n', Qt::SkipEmptyParts);
    if (windows.isEmpty())
        return {};
    const TestSupport::OutsideRun info = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("xwininfo"), {QStringLiteral("-display"), display, QStringLiteral("-id"), windows.first()});
    const QRegularExpressionMatch width = QRegularExpression(QStringLiteral("Width:\\s*(\\d+)")).match(info.output);
    const QRegularExpressionMatch height = QRegularExpression(QStringLiteral("Height:\\s*(\\d+)")).match(info.output);
    if (!width.hasMatch() || !height.hasMatch())
        return {};
    return QSize(width.captured(1).toInt(), height.captured(1).toInt());
}

// The names a screen reader reads in the program's windows now.
QStringList TerNames(qint64 pid)
{
    QList<std::pair<QString, XAXUIElement>> elements;
    TestSupport::WalkElements(XAXApplicationElement(pid), 0, elements);
    QStringList names;
    for (const auto& [name, element] : elements)
        if (!name.isEmpty())
            names << name;
    return names;
}

::testing::AssertionResult TerClick(const QString& display, qint64 pid, const QString& title)
{
    std::optional<XAXUIElement> element;
    if (!RunMainLoopUntil([&] { return (element = TestSupport::ElementTitled(pid, title)).has_value(); }, 20))
        return ::testing::AssertionFailure() << "nothing titled " << title.toStdString() << "; these are: "
                                             << TerNames(pid).join(u'|').toStdString();
    return TestSupport::ClickOnElement(display, *element);
}
} // namespace

TEST(ThemeEditorRun, AGroupsPaletteStyleReachesTheFileTheEngineAndTheClipboard)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString written = TestSupport::TestRoot() + QStringLiteral("/theme-editor.plist");
    const TestSupport::OutsideRun wrote = TestSupport::RunToEnd(TestSupport::OutsideProgram("/usr/bin/python3"),
                                                                {QStringLiteral("-c"), QString::fromUtf8(kTerWriteMacros), written});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();

    // The engine runs first, as after a login, and shows the group's palette.
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = written}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    const qint64 enginePid = engine.Process().processId();
    QSize before;
    ASSERT_TRUE(RunMainLoopUntil([&] { return !(before = TerWindowSize(display, enginePid, QStringLiteral("Kitchen"))).isEmpty(); }, 30))
        << "the engine never showed the group's palette";

    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    const qint64 pid = editor.Process().processId();
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, pid, QStringLiteral("Kitchen")));
    ASSERT_TRUE(TerXdotool(display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+e")}));
    ASSERT_TRUE(TerClick(display, pid, QStringLiteral("Palette Style")));
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::WindowViewable(display, QStringLiteral("Palette Theme Editor")); }, 20));

    // Every control of the window is named for the screen reader.
    QStringList names;
    const QStringList wanted{QStringLiteral("Use Title"), QStringLiteral("Shrink"), QStringLiteral("Use Text"),
                             QStringLiteral("Use Icon"), QStringLiteral("Use Trigger"), QStringLiteral("Center Text"),
                             QStringLiteral("Horizontal First"), QStringLiteral("Size"), QStringLiteral("Columns"),
                             QStringLiteral("Theme"), QStringLiteral("Opacity"), QStringLiteral("Copy Style"),
                             QStringLiteral("Paste Style"), QStringLiteral("Revert Style"), QStringLiteral("Default Style")};
    EXPECT_TRUE(RunMainLoopUntil([&] {
        names = TerNames(pid);
        return std::all_of(wanted.begin(), wanted.end(), [&](const QString& name) { return names.contains(name); });
    }, 20)) << names.join(u'|').toStdString();

    // Opened, the Size field has the keyboard: a new size typed there.
    ASSERT_TRUE(TerXdotool(display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a"),
                                     QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("32")}));
    ASSERT_TRUE(TerXdotool(display, {QStringLiteral("key"), QStringLiteral("Return")}));
    QJsonObject saved;
    EXPECT_TRUE(RunMainLoopUntil([&] { return (saved = TerSavedTheme()).value(u"Size").toInt() == 32; }, 20))
        << QJsonDocument(saved).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_EQ(saved.value(u"UseDefaultInstead"), QJsonValue(false));
    QSize after;
    EXPECT_TRUE(RunMainLoopUntil([&] {
        after = TerWindowSize(display, enginePid, QStringLiteral("Kitchen"));
        return after.height() > before.height();
    }, 30)) << "the palette stayed " << before.width() << "x" << before.height() << ", now " << after.width() << "x"
            << after.height();

    // Copy: another program reads the settings off the clipboard.
    ASSERT_TRUE(TerClick(display, pid, QStringLiteral("Copy Style")));
    QJsonObject copied;
    EXPECT_TRUE(RunMainLoopUntil([&] {
        const TestSupport::OutsideRun read = TestSupport::RunToEnd(
            TestSupport::OutsideProgram("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kTerReadClipboard), display});
        copied = QJsonDocument::fromJson(read.output.toUtf8()).object();
        return !copied.isEmpty();
    }, 20));
    EXPECT_EQ(copied, (QJsonObject{{QStringLiteral("UseDefaultInstead"), false}, {QStringLiteral("Size"), 32}}));

    // Paste from another program that owns the clipboard: the settings it offers reach the file.
    const QString offered = TestSupport::TestRoot() + QStringLiteral("/offered-theme.plist");
    ASSERT_EQ(TestSupport::RunPython(R"PY(
import plistlib, sys
with open(sys.argv[1], "wb") as f:
    plistlib.dump({"UseDefaultInstead": False, "Size": 24, "Columns": 2}, f, fmt=plistlib.FMT_BINARY)
)PY", {offered}).exitCode, 0);
    QProcess owner;
    owner.start(TestSupport::OutsideProgram("xclip"),
                {QStringLiteral("-display"), display, QStringLiteral("-quiet"), QStringLiteral("-selection"),
                 QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("com.tollmere.quavrel.themedpaletteinfo"),
                 QStringLiteral("-i"), offered});
    ASSERT_TRUE(owner.waitForStarted(5000));
    std::optional<XAXUIElement> paste;
    EXPECT_TRUE(RunMainLoopUntil([&] {
        paste = TestSupport::ElementTitled(pid, QStringLiteral("Paste Style"));
        return paste && paste->CopyAttributeValue(QStringLiteral("AXEnabled")) == QVariant(true);
    }, 20)) << "Paste stayed disabled";
    ASSERT_TRUE(TerClick(display, pid, QStringLiteral("Paste Style")));
    EXPECT_TRUE(RunMainLoopUntil([&] {
        saved = TerSavedTheme();
        return saved.value(u"Size").toInt() == 24 && saved.value(u"Columns").toInt() == 2;
    }, 20)) << QJsonDocument(saved).toJson(QJsonDocument::Compact).toStdString();
    owner.kill();
    owner.waitForFinished(5000);
}
