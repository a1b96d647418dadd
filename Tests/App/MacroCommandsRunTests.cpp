// The Macros window's add, rename and delete commands as a user meets them: the editor started
// on a macro file Python's plistlib writes, a group chosen with a click from another X client,
// the New Macro button found and pressed over AT-SPI as a screen reader does, the new macro's
// name typed into the name field that took the focus, and a macro that another one executes
// deleted from the keyboard (Control+Backspace in the macros list). Each change is read back
// from the saved file with plistlib, and the in-use alert is read over AT-SPI.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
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

const char kMcrWriteMacros[] = R"PY(
import plistlib, sys
def macro(n, name, actions=()):
    return {"UID": "0E1D7A11-0000-4000-8000-0000000007B%d" % n, "Name": name, "CreationDate": 788000000.0,
            "ModificationDate": 788000000.0, "Triggers": [], "Actions": list(actions)}
execute = {"MacroActionType": "ExecuteMacro", "ActionUID": 7001, "MacroUID": "0E1D7A11-0000-4000-8000-0000000007B1"}
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000701", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "Macros": []},
        {"UID": "0E1D7A11-0000-4000-8000-000000000702", "Name": "Kitchen", "CreationDate": 788000000.0,
         "Macros": [macro(1, "Boil Water"), macro(2, "Make Tea", [execute])]},
        {"UID": "0E1D7A11-0000-4000-8000-000000000703", "Name": "Letters", "CreationDate": 788000000.0,
         "Macros": [macro(3, "Check Mail")]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// The names of the macros of every group of the saved file, by group name, as JSON; an untitled
// macro's name is not stored.
const char kMcrReadNames[] = R"PY(
import json, plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
print(json.dumps({g["Name"]: sorted(m.get("Name", "(untitled)") for m in g.get("Macros", [])) for g in root["MacroGroups"]}))
)PY";

QJsonObject McrSaved()
{
    const TestSupport::OutsideRun read = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("/usr/bin/python3"),
        {QStringLiteral("-c"), QString::fromUtf8(kMcrReadNames), MMacroPreferenceFile::MacroFilePath()});
    return read.exitCode == 0 ? QJsonDocument::fromJson(read.output.toUtf8()).object() : QJsonObject();
}

::testing::AssertionResult McrSavedUntil(const QString& group, const QStringList& names)
{
    QJsonObject saved;
    const auto holds = [&] {
        saved = McrSaved();
        QStringList found;
        for (const QJsonValue& name : saved.value(group).toArray())
            found.append(name.toString());
        return found == names;
    };
    if (RunMainLoopUntil(holds, 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the file holds "
                                         << QJsonDocument(saved).toJson(QJsonDocument::Compact).toStdString();
}
} // namespace

TEST(MacroCommandsRun, ANewMacroIsNamedByTypingAndACalledMacroIsDeletedWithAWarning)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    const QString written = TestSupport::TestRoot() + QStringLiteral("/macro-commands.plist");
    const TestSupport::OutsideRun wrote = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kMcrWriteMacros), written});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();
    QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    const qint64 pid = editor.Process().processId();

    // New Macro in the chosen group: untitled, and its name field has the focus, so typing names
    // it.
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, pid, QStringLiteral("Kitchen")));
    std::optional<XAXUIElement> button;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (button = TestSupport::ElementTitled(pid, QStringLiteral("New Macro"))).has_value(); }, 20));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *button));
    ASSERT_TRUE(McrSavedUntil(QStringLiteral("Kitchen"), {QStringLiteral("(untitled)"), QStringLiteral("Boil Water"),
                                                         QStringLiteral("Make Tea")}));
    ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a"),
                                     QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                     QStringLiteral("Fill Kettle")}));
    ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")}));
    EXPECT_TRUE(McrSavedUntil(QStringLiteral("Kitchen"), {QStringLiteral("Boil Water"), QStringLiteral("Fill Kettle"),
                                                         QStringLiteral("Make Tea")}));

    // Control+Backspace in the macros list deletes the macro, and the macro that executes it is
    // named in the alert.
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, pid, QStringLiteral("Boil Water")));
    ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                     QStringLiteral("ctrl+BackSpace")}));
    EXPECT_TRUE(McrSavedUntil(QStringLiteral("Kitchen"), {QStringLiteral("Fill Kettle"), QStringLiteral("Make Tea")}));
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            QList<std::pair<QString, XAXUIElement>> elements;
            TestSupport::WalkElements(XAXApplicationElement(pid), 0, elements);
            for (const auto& [title, element] : elements)
                if (title.contains(QStringLiteral("“Make Tea” still executes a deleted macro")))
                    return true;
            return false;
        },
        20))
        << "the in-use alert does not name the caller";
    EXPECT_EQ(McrSaved().value(QStringLiteral("Letters")).toArray().size(), 1);
    QVPreferences::Remove(QVPreferences::kLeaveEngineAloneID);
}
