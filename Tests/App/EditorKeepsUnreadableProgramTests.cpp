// What this version cannot read stays in the macro file however often the editor starts, edits
// and quits: an action of a type a newer version writes, a trigger it cannot build, actions nested
// deeper than it loads, a macro and a group it cannot read, in the editor program as a user starts
// it, read back with plistlib.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Macros/MMacroPreferenceFile.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{
const char kWriteUnreadableFile[] = R"PY(
import plistlib, sys
def comment(uid, title):
    return {"MacroActionType": "Comment", "ActionUID": uid, "Title": title, "Text": ""}
def macro(uid, name, actions, triggers=[]):
    return {"UID": uid, "Name": name, "CreationDate": 788000000.0, "ModificationDate": 788000000.0,
            "Triggers": triggers, "Actions": actions}
deep = comment(9000, "Innermost")
for level in range(150):
    deep = {"MacroActionType": "Group", "ActionUID": 8000 + level, "Actions": [deep]}
root = {
    "MacroGroups": [
        {"UID": "5C41B000-0000-4000-8000-000000000201", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "ToggleMacroUID": "5C41B000-0000-4000-8000-0000000002C1", "Macros": [
            macro("5C41B000-0000-4000-8000-0000000002B1", "Future", [
                comment(501, "Before"),
                {"MacroActionType": "FromTheFuture", "ActionUID": 502, "Wish": ["a", 7, b"\x00\x01"]}],
                [{"MacroTriggerType": "FromTheFuture", "When": "soon"}]),
            macro("5C41B000-0000-4000-8000-0000000002B2", "Deep", [deep]),
            macro("5C41B000-0000-4000-8000-0000000002B3", "Other", [comment(503, "Other")]),
            {"UID": "5C41B000-0000-4000-8000-0000000002B4", "Name": "No actions", "Triggers": [],
             "ActionTree": {"Wish": b"\x02"}}]},
        {"UID": "5C41B000-0000-4000-8000-000000000202", "Name": "Future group", "MacroList": [1, 2.5]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "5C41B000-0000-4000-8000-00000000F201",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// The three unreadable items as plistlib reads them, then whether "Other" is enabled.
const char kReadUnreadableItems[] = R"PY(
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
macros = {m["Name"]: m for g in root["MacroGroups"] for m in g.get("Macros", [])}
future = macros["Future"]
print(repr([a for a in future["Actions"] if a["MacroActionType"] == "FromTheFuture"]))
print(repr(future["Triggers"]))
depth, action = 0, macros["Deep"]["Actions"][0]
while action["MacroActionType"] == "Group":
    depth, action = depth + 1, action["Actions"][0]
print(depth, repr(action))
print(repr([m for g in root["MacroGroups"] for m in g.get("Macros", []) if "Actions" not in m]))
print(repr([g for g in root["MacroGroups"] if "Macros" not in g]))
print("Other enabled:", macros["Other"].get("IsActive", True))
)PY";


QStringList UnreadableItems(const QString& path)
{
    return TestSupport::PythonLines(kReadUnreadableItems, {path});
}

} // namespace

TEST(EditorKeepsUnreadableProgram, TwoStartsAndAnEditLeaveWhatCannotBeReadUnchanged)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString written = TestSupport::TestRoot() + QStringLiteral("/unreadable-macros.plist");
    const TestSupport::OutsideRun wrote = TestSupport::RunPython(kWriteUnreadableFile, {written});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();
    const QStringList original = UnreadableItems(written);
    ASSERT_EQ(original.size(), 6) << original.join(u'\n').toStdString();
    ASSERT_TRUE(original[2].startsWith(QStringLiteral("150 "))) << original[2].toStdString();
    ASSERT_NE(original[3], QStringLiteral("[]"));
    ASSERT_NE(original[4], QStringLiteral("[]"));
    const QString macroFile = MMacroPreferenceFile::MacroFilePath();
    // What a save killed before its rename leaves beside the file goes at the next start.
    const QString stale = QFileInfo(macroFile).absolutePath() + QStringLiteral("/.Quavrel Macros.plist.k1L2m3");
    {
        QDir().mkpath(QFileInfo(stale).absolutePath());
        QFile file(stale);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    QString start = written;
    for (const bool enable : {false, true})
    {
        SCOPED_TRACE(enable);
        TestSupport::EditorOnX11 editor;
        ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = start}));
        ASSERT_TRUE(editor.WaitUntilLaunched());
        EXPECT_FALSE(QFile::exists(stale));
        // An edit of another macro makes the editor save the whole file.
        const TestSupport::OutsideRun edit = TestSupport::EditorBusCall(
            QStringLiteral("SetMacroEnable"),
            QStringLiteral("{'direct': <'Other'>, 'enable': <%1>}").arg(enable ? QStringLiteral("true") : QStringLiteral("false")));
        ASSERT_EQ(edit.exitCode, 0) << edit.output.toStdString();
        const QString edited = QStringLiteral("Other enabled: %1").arg(enable ? QStringLiteral("True") : QStringLiteral("False"));
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return UnreadableItems(macroFile).value(5) == edited; }, 20))
            << UnreadableItems(macroFile).join(u'\n').toStdString();
        ASSERT_TRUE(editor.Quit());
        EXPECT_EQ(UnreadableItems(macroFile).mid(0, 5), original.mid(0, 5));
        // The next start begins from what this one left.
        start = TestSupport::TestRoot() + QStringLiteral("/after-start.plist");
        QFile::remove(start);
        ASSERT_TRUE(QFile::copy(macroFile, start));
    }
}
