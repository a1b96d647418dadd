// The Set Action Delay and Set Next Engine Window panes in the editor program as a user meets
// them: the editor started on a macro file Python's plistlib writes, both panes opened from
// another X client, their fields found over AT-SPI by the names a screen reader reads, a delay
// typed and its kind chosen from the menu, the saved file read back with plistlib, and the engine
// running the saved macro with that delay between its actions.
#include <gtest/gtest.h>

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
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000961", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "Macros": []},
        {"UID": "0E1D7A11-0000-4000-8000-000000000962", "Name": "Panes Run", "CreationDate": 788000000.0,
         "Macros": [{"UID": "0E1D7A11-0000-4000-8000-0000000009D1", "Name": "Delayed Steps",
                     "CreationDate": 788000000.0, "ModificationDate": 788000000.0, "Triggers": [],
                     "Actions": actions}]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F961",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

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
    ASSERT_TRUE(TestSupport::OpenMacroForEditingOnX11(display, editor, kPanesRunWrite, QStringLiteral("Panes Run"),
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
