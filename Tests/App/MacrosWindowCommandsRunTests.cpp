// The Macros window's copy, alias, enable and history commands in the editor program as a user
// starts it: on a macro file that plistlib writes, on the private X server; rows chosen with
// clicks and the commands' keys pressed from another X client (xdotool), the clipboard read back
// with xclip, the saved macro file read back with plistlib, the engine asked through its own
// command line, and the macro editor's name field read over AT-SPI.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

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
const char kCmdRunMailUID[] = "0E1D7A11-0000-4000-8000-0000000007B1";
const char kCmdRunNotesUID[] = "0E1D7A11-0000-4000-8000-0000000007B2";

const char kCmdRunWriteFile[] = R"PY(
import plistlib, sys
def macro(uid, name, action_uid):
    return {"UID": uid, "Name": name, "CreationDate": 788000000.0, "ModificationDate": 788000000.0, "Triggers": [],
            "Actions": [{"MacroActionType": "Comment", "ActionUID": action_uid, "Title": "Step of " + name, "Text": ""}]}
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000701", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "ToggleMacroUID": "0E1D7A11-0000-4000-8000-0000000007C1", "Macros": []},
        {"UID": "0E1D7A11-0000-4000-8000-000000000702", "Name": "Mail Group", "CreationDate": 788000000.0,
         "ToggleMacroUID": "0E1D7A11-0000-4000-8000-0000000007C2", "Macros": [
            macro("0E1D7A11-0000-4000-8000-0000000007B1", "Open Mail", 701),
            macro("0E1D7A11-0000-4000-8000-0000000007B2", "Write Notes", 702)]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F701",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// One line per macro as plistlib reads the file: name, enabled flag, then the type and target
// of each action.
const char kCmdRunReadFile[] = R"PY(
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
for g in root["MacroGroups"]:
    for m in g.get("Macros", []):
        actions = ["%s>%s" % (a.get("MacroActionType"), a.get("MacroUID", "")) for a in m.get("Actions", [])]
        print("%s=%s %s" % (m["Name"], m.get("IsActive", True), " ".join(actions)))
)PY";

// The names of the groups and of the macros inside them in an XML property-list file.
const char kCmdRunReadXML[] = R"PY(
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    items = plistlib.load(f)
print(" ".join("%s[%s]" % (g["Name"], ",".join(m["Name"] for m in g.get("Macros", []))) for g in items))
)PY";

TestSupport::OutsideRun CmdRunPython(const char* script, const QStringList& arguments)
{
    return TestSupport::RunToEnd(TestSupport::OutsideProgram("/usr/bin/python3"),
                                 QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
}

// The names in the XML text, as plistlib reads it from a file.
QString CmdRunXMLNames(const QString& xml)
{
    const QString path = TestSupport::TestRoot() + QStringLiteral("/clipboard.xml");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write ") + path;
    file.write(xml.toUtf8());
    file.close();
    const TestSupport::OutsideRun read = CmdRunPython(kCmdRunReadXML, {path});
    return read.exitCode == 0 ? read.output.trimmed() : QString();
}

QStringList CmdRunFileLines(const QString& path)
{
    const TestSupport::OutsideRun read = CmdRunPython(kCmdRunReadFile, {path});
    return read.exitCode == 0 ? read.output.trimmed().split(u'\n') : QStringList{read.output};
}

QString CmdRunClipboard(const QString& display)
{
    const TestSupport::OutsideRun read = TestSupport::RunOnDisplay(
        display, TestSupport::OutsideProgram("xclip"),
        {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    return read.exitCode == 0 ? read.output : QString();
}

// Presses `keys` (xdotool's names) in the window that has the keyboard focus.
::testing::AssertionResult CmdRunPress(const QString& display, const QString& keys)
{
    const TestSupport::OutsideRun key =
        TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xdotool"),
                                  {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
    if (key.exitCode != 0)
        return ::testing::AssertionFailure() << "xdotool: " << key.output.toStdString();
    return ::testing::AssertionSuccess();
}

bool CmdRunEngineHas(const QString& name)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUAVREL_TEST_DEBUG"), QStringLiteral("1"));
    return TestSupport::RunToEnd(TestSupport::EngineProgram(),
                                 {QStringLiteral("--open-url"), QStringLiteral("qvtrigger://macro=") + name},
                                 environment)
               .exitCode == 0;
}

// The editor on the written file with its Macros window showing the macros of "Mail Group".
class MacrosWindowCommandsRun : public ::testing::Test
{
protected:
    // With `engine` the editor launches its engine; otherwise it leaves the engine alone.
    void Start(bool engine)
    {
        const QString written = TestSupport::TestRoot() + QStringLiteral("/commands-macros.plist");
        const TestSupport::OutsideRun wrote = CmdRunPython(kCmdRunWriteFile, {written});
        ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();
        if (!engine)
            QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
        ASSERT_TRUE(TestSupport::StartEditorOnX11(mEditor, {.path = written}));
        ASSERT_TRUE(mEditor.WaitUntilLaunched())
            << TestSupport::EditorLogLines().join(u'\n').right(4000).toStdString();
        mPid = mEditor.Process().processId();
        ASSERT_TRUE(TestSupport::ChooseInEditorWindow(mEditor.Display(), mPid, QStringLiteral("Mail Group")));
    }
    void TearDown() override
    {
        QVPreferences::Remove(QVPreferences::kLeaveEngineAloneID);
        if (mEditor.Process().state() != QProcess::NotRunning)
        {
            EXPECT_TRUE(mEditor.Quit());
        }
        TestSupport::QuitEnginesOnThisBus();
    }
    // The macro chosen with a click; the macro list keeps the keyboard focus.
    ::testing::AssertionResult Choose(const QString& macro)
    {
        return TestSupport::ChooseInEditorWindow(mEditor.Display(), mPid, macro);
    }
    // The text of the macro editor's name field: the line edit inside the field so named.
    QString ShownName() const
    {
        QList<std::pair<QString, XAXUIElement>> elements;
        TestSupport::WalkElements(XAXApplicationElement(mPid), 0, elements);
        // The field itself is named.
        for (qsizetype i = 0; i < elements.size(); ++i)
            if (elements[i].first == QLatin1String("Macro name"))
                return elements[i].second.GetAttributeValueAsString(QStringLiteral("AXValue"));
        return {};
    }

    TestSupport::EditorOnX11 mEditor;
    qint64 mPid = 0;
};

TEST_F(MacrosWindowCommandsRun, CopyUUIDAndCopyAsXMLPutTheSelectedMacroOnTheClipboard)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    ASSERT_NO_FATAL_FAILURE(Start(false));
    ASSERT_TRUE(Choose(QStringLiteral("Open Mail")));

    ASSERT_TRUE(CmdRunPress(display, QStringLiteral("ctrl+alt+shift+u")));
    QString text;
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return (text = CmdRunClipboard(display)) == QLatin1String(kCmdRunMailUID); }, 10))
        << "the clipboard holds " << text.toStdString();

    // Each macro goes inside its own group holding only it.
    ASSERT_TRUE(CmdRunPress(display, QStringLiteral("ctrl+alt+shift+x")));
    QString names;
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] {
            return (names = CmdRunXMLNames(CmdRunClipboard(display))) ==
                   QStringLiteral("Mail Group[Open Mail]");
        },
        10))
        << names.toStdString();
}

TEST_F(MacrosWindowCommandsRun, MakeAliasSavesAMacroThatExecutesTheChosenOne)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    ASSERT_NO_FATAL_FAILURE(Start(false));
    const QString macroFile = MMacroPreferenceFile::MacroFilePath();

    ASSERT_TRUE(Choose(QStringLiteral("Open Mail")));
    ASSERT_TRUE(CmdRunPress(display, QStringLiteral("ctrl+alt+shift+m")));
    // The alias is made, chosen and shown for editing; the save follows a second later.
    EXPECT_TRUE(
        TestSupport::RunMainLoopUntil([&] { return ShownName() == QStringLiteral("Open Mail alias"); }, 10))
        << ShownName().toStdString();
    const QString alias =
        QStringLiteral("Open Mail alias=True ExecuteMacro>") + QLatin1String(kCmdRunMailUID);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return CmdRunFileLines(macroFile).contains(alias); }, 10))
        << CmdRunFileLines(macroFile).join(u" | ").toStdString();
}

TEST_F(MacrosWindowCommandsRun, DisableMacroIsSavedAndTheEngineRunsWithoutIt)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    // The engine the editor launches comes up meanwhile: whether it reads the file before the
    // change and reloads it or reads it afterwards, it ends up without the disabled macro.
    ASSERT_NO_FATAL_FAILURE(Start(true));
    const QString macroFile = MMacroPreferenceFile::MacroFilePath();

    // The Enable command, titled after the selection, disables the macro chosen.
    ASSERT_TRUE(Choose(QStringLiteral("Open Mail")));
    ASSERT_TRUE(CmdRunPress(display, QStringLiteral("ctrl+alt+shift+d")));
    const QStringList disabled = {QStringLiteral("Open Mail=False Comment>"),
                                  QStringLiteral("Write Notes=True Comment>")};
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return CmdRunFileLines(macroFile) == disabled; }, 10))
        << CmdRunFileLines(macroFile).join(u" | ").toStdString();
    qint64 engine = 0;
    ASSERT_TRUE(mEditor.WaitForEngine(engine));
    // Asked until its macros are the saved ones: the other macro runs, the disabled one not.
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        []
        {
            return CmdRunEngineHas(QStringLiteral("Write%20Notes")) &&
                   !CmdRunEngineHas(QStringLiteral("Open%20Mail"));
        },
        10))
        << "the engine kept the disabled macro";
}

TEST_F(MacrosWindowCommandsRun, TheBackControlReturnsToTheMacroShownBefore)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    ASSERT_NO_FATAL_FAILURE(Start(false));
    // Shown in the macro editor one after the other.
    ASSERT_TRUE(CmdRunPress(display, QStringLiteral("ctrl+e")));
    for (const char* name : {"Open Mail", "Write Notes"})
    {
        ASSERT_TRUE(Choose(QString::fromUtf8(name)));
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return ShownName() == QString::fromUtf8(name); }, 10))
            << ShownName().toStdString();
    }
    std::optional<XAXUIElement> back;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return (back = TestSupport::ElementTitled(mPid, QStringLiteral("Back"))).has_value(); }, 10))
        << "the window has no Back control";
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *back));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return ShownName() == QStringLiteral("Open Mail"); }, 10))
        << ShownName().toStdString();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] {
            return TestSupport::WindowViewable(display,
                                               TestSupport::EditorWindowTitle(QStringLiteral("Open Mail")));
        },
        10));
}
} // namespace
