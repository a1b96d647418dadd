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

// Writes the macro file: one macro named argv[2] in the group "Rows Run", its actions the Python
// expression argv[3] (which may use log(uid, text, ...)).
const char kRowsRunWrite[] = R"PY(
import plistlib, sys
def log(uid, text, **extra):
    action = {"MacroActionType": "Log", "ActionUID": uid, "Text": text}
    action.update(extra)
    return action
def group(uid, actions, **extra):
    action = {"MacroActionType": "Group", "ActionUID": uid, "IsDisclosed": False, "ActionListDisclosed": True,
              "Actions": actions}
    action.update(extra)
    return action
actions = eval(sys.argv[3])
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000951", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "Macros": []},
        {"UID": "0E1D7A11-0000-4000-8000-000000000952", "Name": "Rows Run", "CreationDate": 788000000.0,
         "Macros": [{"UID": "0E1D7A11-0000-4000-8000-0000000009C1", "Name": sys.argv[2],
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

// The actions of the macro named argv[2] as plistlib reads the saved file: UID, IsDisclosed,
// ActionName and the UIDs of a group's actions.
const char kRowsRunRead[] = R"PY(
import json, plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
for g in root["MacroGroups"]:
    for m in g.get("Macros", []):
        if m["Name"] == sys.argv[2]:
            print(json.dumps([{"uid": a["ActionUID"], "disclosed": a.get("IsDisclosed", True),
                               "name": a.get("ActionName"),
                               "nested": [n["ActionUID"] for n in a.get("Actions", [])]} for a in m["Actions"]]))
)PY";

// Writes the macro file at `path`; empty when that worked, else what Python said.
QString RowsRunWrite(const QString& path, const QString& macro, const QString& actions)
{
    const TestSupport::OutsideRun wrote =
        TestSupport::RunToEnd(TestSupport::OutsideProgram("/usr/bin/python3"),
                              {QStringLiteral("-c"), QString::fromUtf8(kRowsRunWrite), path, macro, actions});
    return wrote.exitCode == 0 ? QString() : wrote.output + QStringLiteral(" (exit code ") + QString::number(wrote.exitCode) + u')';
}

QJsonArray RowsRunSaved(const QString& macro = QStringLiteral("Five Steps"))
{
    const TestSupport::OutsideRun read = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("/usr/bin/python3"),
        {QStringLiteral("-c"), QString::fromUtf8(kRowsRunRead), MMacroPreferenceFile::MacroFilePath(), macro});
    return read.exitCode == 0 ? QJsonDocument::fromJson(read.output.toUtf8()).array() : QJsonArray();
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
    return TestSupport::Xdotool(display, arguments);
}

// The editor started as a user starts it on the file at `path`, with its engine, the macro
// `macro` of "Rows Run" chosen and its editor shown.
struct RowsRunEditor
{
    ::testing::AssertionResult Open(const QString& display, const QString& path, const QString& macro)
    {
        return TestSupport::OpenWrittenMacroForEditingOnX11(display, editor, path, QStringLiteral("Rows Run"), macro, pid);
    }

    TestSupport::EditorOnX11 editor;
    qint64 pid = 0;
};
} // namespace

TEST(ActionRowsRun, TheRowsReadAsActionGroupsAndADoubleClickOpensTheGroup)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString written = TestSupport::TestRoot() + QStringLiteral("/action-rows.plist");
    ASSERT_EQ(RowsRunWrite(written, QStringLiteral("Five Steps"),
                           QStringLiteral("[log(951, 'Row One'), log(952, 'Row Two', IsActive=False), "
                                          "group(953, [log(954, 'Row Inner')]), log(955, 'Row Four'), "
                                          "log(956, 'Row Five')]")),
              QString());
    // The engine the editor launches logs what its Log actions write.
    RowsRunEditor editor;
    ASSERT_TRUE(editor.Open(display, written, QStringLiteral("Five Steps")));
    const qint64 pid = editor.pid;

    // Five rows, each an action group named by its title; the disabled one says so.
    QList<std::pair<QString, XAXUIElement>> rows;
    RunMainLoopUntil([&] { return (rows = TestSupport::EditorActionRows(pid)).size() == 5; }, 30);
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
    EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::EditorActionRows(pid).size() == 6; }, 30))
        << RowsRunTitles(TestSupport::EditorActionRows(pid)).join(u'|').toStdString();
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

namespace
{
// The row of the screen reader's rows whose title holds `text`, or none.
std::optional<XAXUIElement> RowsRunRowTitled(qint64 pid, const QString& text)
{
    for (const auto& [title, element] : TestSupport::EditorActionRows(pid))
        if (title.contains(text))
            return element;
    return std::nullopt;
}

::testing::AssertionResult RowsRunClick(const QString& display, const XAXUIElement& row)
{
    QPointF position;
    QSizeF size;
    if (!row.GetPosition(position) || !row.GetSize(size))
        return ::testing::AssertionFailure() << "the row has no place on the screen";
    const auto moved = RowsRunXdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                QString::number(int(position.x() + size.width() / 2)),
                                                QString::number(int(position.y() + 12))});
    return moved ? RowsRunXdotool(display, {QStringLiteral("click"), QStringLiteral("1")}) : moved;
}

::testing::AssertionResult RowsRunKey(const QString& display, const char* key)
{
    return RowsRunXdotool(display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QString::fromLatin1(key)});
}
} // namespace

TEST(ActionRowsRun, TheKeyboardOpensClosesAndDeletesRowsAndUndoBringsTheActionBack)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString written = TestSupport::TestRoot() + QStringLiteral("/action-list.plist");
    ASSERT_EQ(RowsRunWrite(written, QStringLiteral("Six Steps"),
                           QStringLiteral("[log(961, 'Step One'), log(962, 'Step Two'), "
                                          "group(963, [log(964, 'Step Inner A'), log(965, 'Step Inner B')]), "
                                          "log(966, 'Step Four'), log(967, 'Step Five'), log(968, 'Step Six')]")),
              QString());
    RowsRunEditor editor;
    ASSERT_TRUE(editor.Open(display, written, QStringLiteral("Six Steps")));
    const qint64 pid = editor.pid;
    const auto rowsAre = [&](qsizetype count) {
        return RunMainLoopUntil([&] { return TestSupport::EditorActionRows(pid).size() == count; }, 30);
    };
    ASSERT_TRUE(rowsAre(6)) << RowsRunTitles(TestSupport::EditorActionRows(pid)).join(u'|').toStdString();

    // The group's row selected: → opens it (its two actions read as rows below it), ← closes it,
    // Alt+→ opens every row.
    const std::optional<XAXUIElement> group = TestSupport::EditorActionRows(pid).value(2).second;
    ASSERT_TRUE(group && RowsRunClick(display, *group));
    ASSERT_TRUE(RowsRunKey(display, "Right"));
    ASSERT_TRUE(rowsAre(8)) << RowsRunTitles(TestSupport::EditorActionRows(pid)).join(u'|').toStdString();
    const QStringList open = RowsRunTitles(TestSupport::EditorActionRows(pid));
    EXPECT_TRUE(open[3].contains(QStringLiteral("Step Inner A")) && open[4].contains(QStringLiteral("Step Inner B")))
        << open.join(u'|').toStdString();
    ASSERT_TRUE(RowsRunKey(display, "Left"));
    ASSERT_TRUE(rowsAre(6)) << RowsRunTitles(TestSupport::EditorActionRows(pid)).join(u'|').toStdString();
    ASSERT_TRUE(RowsRunKey(display, "alt+Right"));
    ASSERT_TRUE(rowsAre(8)) << RowsRunTitles(TestSupport::EditorActionRows(pid)).join(u'|').toStdString();

    // Delete on the selected second row takes its action out.
    const std::optional<XAXUIElement> second = RowsRunRowTitled(pid, QStringLiteral("Step Two"));
    ASSERT_TRUE(second && RowsRunClick(display, *second));
    ASSERT_TRUE(RowsRunKey(display, "Delete"));
    ASSERT_TRUE(rowsAre(7)) << RowsRunTitles(TestSupport::EditorActionRows(pid)).join(u'|').toStdString();
    EXPECT_FALSE(RowsRunRowTitled(pid, QStringLiteral("Step Two")));

    // The save holds the list without it, the group open with both its actions.
    QJsonArray saved;
    const auto uids = [&] {
        QList<qint64> result;
        for (const QJsonValue& action : saved)
            result << action.toObject().value(QStringLiteral("uid")).toInteger();
        return result;
    };
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            saved = RowsRunSaved(QStringLiteral("Six Steps"));
            return uids() == QList<qint64>{961, 963, 966, 967, 968} &&
                   saved[1].toObject().value(QStringLiteral("disclosed")).toBool();
        },
        30))
        << QJsonDocument(saved).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_EQ(saved[1].toObject().value(QStringLiteral("nested")).toArray(), (QJsonArray{964, 965}));

    // The engine runs the saved macro: the remaining actions in order.
    const TestSupport::OutsideRun ran = TestSupport::RunToEnd(
        TestSupport::EngineProgram(), {QStringLiteral("--open-url"), QStringLiteral("qvtrigger://macro=Six%20Steps")});
    EXPECT_EQ(ran.exitCode, 0) << ran.output.toStdString();
    const auto logged = [] {
        QStringList lines;
        for (const QString& line : TestSupport::EngineLogLines())
            if (line.contains(QStringLiteral("Step ")))
                lines << line.mid(line.indexOf(QStringLiteral("Step ")));
        return lines;
    };
    EXPECT_TRUE(RunMainLoopUntil([&] { return logged().size() >= 6; }, 30)) << logged().join(u'|').toStdString();
    EXPECT_EQ(logged(), (QStringList{QStringLiteral("Step One"), QStringLiteral("Step Inner A"),
                                     QStringLiteral("Step Inner B"), QStringLiteral("Step Four"),
                                     QStringLiteral("Step Five"), QStringLiteral("Step Six")}));

    // Undo brings the deleted action back, in the rows and in the file.
    ASSERT_TRUE(RowsRunKey(display, "ctrl+z"));
    EXPECT_TRUE(RunMainLoopUntil([&] { return RowsRunRowTitled(pid, QStringLiteral("Step Two")).has_value(); }, 30));
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            saved = RowsRunSaved(QStringLiteral("Six Steps"));
            return uids() == QList<qint64>{961, 962, 963, 966, 967, 968};
        },
        30))
        << QJsonDocument(saved).toJson(QJsonDocument::Compact).toStdString();
}
