// The action rows of the editor program as a user meets them: the editor started on a macro file
// that Python's plistlib writes (five actions, one disabled, one a group holding another), its
// macro chosen and edited from another X client, its rows read over AT-SPI as a screen reader
// reads them (each an "Action Group" named by its action's title, the disabled one saying so), a
// double-click on the group's row opening it, the file read back with plistlib, and the engine
// the editor launched running the macro from the saved file.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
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

const char kRowsRunWrite[] = R"PY(
import plistlib, sys
def log(uid, text, **extra):
    action = {"MacroActionType": "Log", "ActionUID": uid, "Text": text}
    action.update(extra)
    return action
actions = [
    log(951, "Row One"),
    log(952, "Row Two", IsActive=False),
    {"MacroActionType": "Group", "ActionUID": 953, "IsDisclosed": False, "ActionListDisclosed": True,
     "Actions": [log(954, "Row Inner")]},
    log(955, "Row Four"),
    log(956, "Row Five"),
]
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000951", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "Macros": []},
        {"UID": "0E1D7A11-0000-4000-8000-000000000952", "Name": "Rows Run", "CreationDate": 788000000.0,
         "Macros": [{"UID": "0E1D7A11-0000-4000-8000-0000000009C1", "Name": "Five Steps",
                     "CreationDate": 788000000.0, "ModificationDate": 788000000.0, "Triggers": [],
                     "Actions": actions}]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F951",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// The macro's actions as plistlib reads the saved file: UID, IsDisclosed and ActionName.
const char kRowsRunRead[] = R"PY(
import json, plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
for g in root["MacroGroups"]:
    for m in g.get("Macros", []):
        if m["Name"] == "Five Steps":
            print(json.dumps([{"uid": a["ActionUID"], "disclosed": a.get("IsDisclosed", True),
                               "name": a.get("ActionName")} for a in m["Actions"]]))
)PY";

QJsonArray RowsRunSaved()
{
    const TestSupport::OutsideRun read =
        TestSupport::RunToEnd(TestSupport::OutsideProgram("/usr/bin/python3"),
                              {QStringLiteral("-c"), QString::fromUtf8(kRowsRunRead), MMacroPreferenceFile::MacroFilePath()});
    return read.exitCode == 0 ? QJsonDocument::fromJson(read.output.toUtf8()).array() : QJsonArray();
}

// The rows the screen reader finds now: elements described as "Action Group", by title.
QList<std::pair<QString, XAXUIElement>> RowsRunRows(qint64 pid)
{
    QList<std::pair<QString, XAXUIElement>> elements;
    TestSupport::WalkElements(XAXApplicationElement(pid), 0, elements);
    QList<std::pair<QString, XAXUIElement>> rows;
    for (const auto& entry : elements)
        if (entry.second.GetAttributeValueAsString(QStringLiteral("AXDescription")) == QStringLiteral("Action Group"))
            rows.append(entry);
    return rows;
}

QStringList RowsRunTitles(const QList<std::pair<QString, XAXUIElement>>& rows)
{
    QStringList titles;
    for (const auto& [title, element] : rows)
        titles << title;
    return titles;
}

::testing::AssertionResult RowsRunXdotool(const QString& display, const QStringList& arguments)
{
    const TestSupport::OutsideRun run =
        TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xdotool"), arguments);
    if (run.exitCode != 0)
        return ::testing::AssertionFailure() << "xdotool: " << run.output.toStdString();
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(ActionRowsRun, TheRowsReadAsActionGroupsAndADoubleClickOpensTheGroup)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    TestSupport::EditorOnX11 editor;
    qint64 pid = 0;
    ASSERT_TRUE(TestSupport::OpenMacroForEditingOnX11(display, editor, kRowsRunWrite, QStringLiteral("Rows Run"),
                                                      QStringLiteral("Five Steps"), pid));

    // Five rows, each an action group named by its title; the disabled one says so.
    QList<std::pair<QString, XAXUIElement>> rows;
    RunMainLoopUntil([&] { return (rows = RowsRunRows(pid)).size() == 5; }, 30);
    const QStringList titles = RowsRunTitles(rows);
    ASSERT_EQ(titles.size(), 5) << titles.join(u'|').toStdString();
    EXPECT_TRUE(titles[0].contains(QStringLiteral("Row One"))) << titles[0].toStdString();
    EXPECT_TRUE(titles[1].contains(QStringLiteral("Row Two")) && titles[1].endsWith(QStringLiteral(". Disabled")))
        << titles[1].toStdString();
    EXPECT_FALSE(titles[0].endsWith(QStringLiteral(". Disabled")));
    EXPECT_TRUE(titles[3].contains(QStringLiteral("Row Four"))) << titles[3].toStdString();

    // A double-click on the group's row opens it: its inner action shows as a row, and the save
    // a second later holds it open.
    QPointF position;
    QSizeF size;
    ASSERT_TRUE(rows[2].second.GetPosition(position) && rows[2].second.GetSize(size));
    ASSERT_TRUE(RowsRunXdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                         QString::number(int(position.x() + size.width() / 2)),
                                         QString::number(int(position.y() + size.height() / 2))}));
    ASSERT_TRUE(RowsRunXdotool(display, {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                         QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
    EXPECT_TRUE(RunMainLoopUntil([&] { return RowsRunRows(pid).size() == 6; }, 30))
        << RowsRunTitles(RowsRunRows(pid)).join(u'|').toStdString();
    QJsonArray saved;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            saved = RowsRunSaved();
            return saved.size() == 5 && saved[2].toObject().value(QStringLiteral("disclosed")).toBool();
        },
        30))
        << QJsonDocument(saved).toJson(QJsonDocument::Compact).toStdString();
    for (int i : {0, 1, 3, 4})
        EXPECT_TRUE(saved[i].toObject().value(QStringLiteral("name")).isNull()) << i;

    // The engine reloaded the saved file and runs the macro: each enabled action once, in order.
    const TestSupport::OutsideRun ran = TestSupport::RunToEnd(
        TestSupport::EngineProgram(), {QStringLiteral("--open-url"), QStringLiteral("qvtrigger://macro=Five%20Steps")});
    EXPECT_EQ(ran.exitCode, 0) << ran.output.toStdString();
    const auto logged = [] {
        QStringList lines;
        for (const QString& line : TestSupport::EngineLogLines())
            if (line.contains(QStringLiteral("Row ")))
                lines << line.mid(line.indexOf(QStringLiteral("Row ")));
        return lines;
    };
    EXPECT_TRUE(RunMainLoopUntil([&] { return logged().size() >= 4; }, 30)) << logged().join(u'|').toStdString();
    EXPECT_EQ(logged(), (QStringList{QStringLiteral("Row One"), QStringLiteral("Row Inner"), QStringLiteral("Row Four"),
                                     QStringLiteral("Row Five")}));
}
