// The summaries of the file, script and web actions as a user sees them: the editor started on a
// macro file written by another program (Python's plistlib) with one macro per family holding
// every action type of it, each macro chosen with a click from another X client and the pane read
// over AT-SPI. A plug-in is then installed by hand, the editor told over the bus to read plug-ins
// afresh, and the macro that uses it shows its parameters; the engine then runs that macro from
// a link and the plug-in's script writes its file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "AccessibleTestApplication.h"
#include "Actions/Scripts/APlugIn.h"
#include "Defines/QVPreferences.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;
using TestSupport::RunToEnd;

namespace
{
const char kWriteFileScriptWebMacros[] = R"PY(
import plistlib, sys
out, written = sys.argv[1], sys.argv[2]
def macro(n, name, actions):
    return {"UID": "0E1D7A11-0000-4000-8000-0000000005B%d" % n, "Name": name, "CreationDate": 788000000.0,
            "ModificationDate": 788000000.0, "Triggers": [], "Actions": actions}
chrome = {"WebBrowser": "Google Chrome"}
files = [
    {"MacroActionType": "File", "Operation": "Move", "Source": "~/in.txt", "Destination": "~/Archive"},
    {"MacroActionType": "File", "Operation": "RecursiveDelete", "Source": "~/old", "Destination": ""},
    {"MacroActionType": "ReadFile", "Destination": "Variable", "Variable": "Contents", "Source": "~/notes.txt"},
    {"MacroActionType": "WriteFile", "Source": "Text", "Text": "Hello file", "Format2": "PlainText",
     "Encoding": "UTF16", "Destination": "~/out.txt", "Append": False},
    {"MacroActionType": "NewFolder", "Path": "~/Fresh"},
    {"MacroActionType": "SplitPath", "Path": "~/a/b.txt", "Parent": "Folder", "Extension": "1st"},
    {"MacroActionType": "GetFileAttribute", "Path": "~/sizes.txt", "Attribute": "FileSize", "Variable": "Size"},
    {"MacroActionType": "SetFileAttribute", "Path": "~/dates.txt", "Attribute": "ModificationDate", "Value": "NOW()"},
    {"MacroActionType": "Open1File", "Path": "~/notes.txt", "IsDefaultApplication": True},
    {"MacroActionType": "OpenFinderSelection"},
    {"MacroActionType": "SystemPrefPane", "PreferencePane": "Keyboard"},
]
scripts = [
    {"MacroActionType": "ExecuteAppleScript", "UseText": True, "Text": "beep"},
    {"MacroActionType": "ExecuteShellScript", "UseText": True, "Text": "echo shell", "TrimResultsNew": True,
     "Source": "Clipboard"},
    {"MacroActionType": "ExecuteShortcut", "Shortcut": "Daily", "ExecuteOrEdit": "Edit"},
    {"MacroActionType": "ExecuteJavaScriptForAutomation", "UseText": False, "Path": "~/tidy.js"},
    {"MacroActionType": "ExecuteSwift", "UseText": True, "Text": "swiftly"},
    {"MacroActionType": "ExecuteWorkflow", "Path": "~/Tidy.workflow"},
]
web = [
    {"MacroActionType": "Open1Password", "BookmarkUID": "U1"},
    {"MacroActionType": "OpenURL", "URL": "https://example.com/", "IsDefaultApplication": True},
    {"MacroActionType": "GetURL", "URL": "https://example.com/", "Parameter": "abc", "Variable": "Page"},
    dict(MacroActionType="ExecuteJavaScript", UseText=True, Text="document.title", **chrome),
    dict(MacroActionType="SafariControl", Command="ClickLink", Argument="About", **chrome),
    dict(MacroActionType="SetVariableToSafariField", Variable="Field", Field="document.forms[0][0]", **chrome),
    dict(MacroActionType="SetSafariFieldToText", Text="typed in", Field="document.forms[0][0]", **chrome),
    dict(MacroActionType="SetSafariCheckbox", Value="1-1", Field="document.forms[0].box", **chrome),
    dict(MacroActionType="SetSafariRadio", Value="a", Field="//input[@name='pick']", **chrome),
]
plug = [
    {"MacroActionType": "PlugIn", "PlugInFolderName": "Write Word",
     "PlugInParameters": {"Word": "from the macro", "Target": written}, "DisplayKind": "None"},
]
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000501", "Name": "Families", "CreationDate": 788000000.0,
         "Macros": [macro(1, "Files Family", files), macro(2, "Scripts Family", scripts),
                    macro(3, "Web Family", web), macro(4, "Plug In Macro", plug)]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F501",
    "Version": "1.0",
}
with open(out, "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// The plug-in as its author installs it: a folder with its description and its script.
const char kWritePlugIn[] = R"PY(
import os, plistlib, sys
folder = sys.argv[1]
os.makedirs(folder)
with open(os.path.join(folder, "Quavrel Action.plist"), "wb") as f:
    plistlib.dump({"Name": "Write Word", "Script": "write.sh", "Results": "None",
                   "Parameters": [{"Label": "Word", "Type": "String", "Default": "none"},
                                  {"Label": "Target", "Type": "String", "Default": ""},
                                  {"Label": "Secret", "Type": "Hidden", "Default": "kept back"}]}, f)
with open(os.path.join(folder, "write.sh"), "w") as f:
    f.write('#!/bin/sh\nprintf "%s" "$QVPARAM_Word" > "$QVPARAM_Target"\n')
)PY";

// Clicks the macro's row and waits until the pane shows `first`; the pane's text.
QString ShowMacro(const QString& display, qint64 pid, XAXUIElement& pane, const char* macro,
                  const QString& first)
{
    std::optional<XAXUIElement> row;
    if (!RunMainLoopUntil(
            [&] { return (row = TestSupport::ElementTitled(pid, QString::fromUtf8(macro))).has_value(); },
            20))
    {
        ADD_FAILURE() << "no row titled " << macro;
        return QString();
    }
    EXPECT_TRUE(TestSupport::ClickOnElement(display, *row, 80));
    QString text;
    const bool shows = RunMainLoopUntil(
        [&]
        {
            text = pane.GetAttributeValueAsString(QStringLiteral("AXValue"));
            return text.contains(first);
        },
        20);
    EXPECT_TRUE(shows) << macro << ": " << text.toStdString();
    return text;
}
} // namespace

TEST(EditorFileScriptWebSummary, EachFamilyShowsItsSummariesAndAPlugInRunsOnceInstalled)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString macros = TestSupport::TestRoot() + QStringLiteral("/file-script-web-macros.plist");
    const QString written = TestSupport::TestRoot() + QStringLiteral("/plug-in-wrote.txt");
    const TestSupport::OutsideRun wrote =
        RunToEnd(OutsideProgram("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kWriteFileScriptWebMacros), macros, written});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();

    QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
    struct Restore
    {
        ~Restore() { QVPreferences::Remove(QVPreferences::kLeaveEngineAloneID); }
    } restore;
    {
        TestSupport::EditorOnX11 editor;
        ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = macros}));
        ASSERT_TRUE(editor.WaitUntilLaunched());
        const qint64 pid = editor.Process().processId();
        // The group chosen lists the macros.
        ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, pid, QStringLiteral("Families")));
        std::optional<XAXUIElement> pane;
        ASSERT_TRUE(RunMainLoopUntil(
            [&] { return (pane = TestSupport::ElementTitled(pid, QStringLiteral("Details"))).has_value(); },
            20))
            << "the editor has no area named Details";

        struct Case
        {
            const char* macro;
            std::vector<const char*> shown;
        };
        const Case cases[] = {
            {"Files Family",
             {"To: ~/Archive", "Warning: This can be very destructive. Use caution.", "File: ~/notes.txt",
              "Hello file", "To file: ~/out.txt", "With format Plain Text (UTF-16).", "Capturing:",
              "Parent path to Folder", "Extension to 1st", "From file: ~/sizes.txt", "File: ~/dates.txt"}},
            {"Scripts Family",
             {"Execute AppleScript", "beep", "Execute Shell Script", "With input from the system clipboard.",
              "echo shell", "Display trimmed results in a window.", "Path: ~/tidy.js", "Execute Swift Script",
              "swiftly", "Execute Workflow", "Path: ~/Tidy.workflow"}},
            {"Web Family",
             {"With parameter: abc", "Save trimmed results to variable \u201CPage\u201D.",
              "Execute Google Chrome JavaScript", "document.title", "typed in"}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.macro);
            const QString text = ShowMacro(display, pid, *pane, c.macro, QString::fromUtf8(c.shown.front()));
            for (const char* wanted : c.shown)
                EXPECT_TRUE(text.contains(QString::fromUtf8(wanted)))
                    << wanted << " missing from: " << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("{{")) || text.contains(QStringLiteral("{%")))
                << text.toStdString();
        }

        // Not installed yet: the macro shows no parameters.
        const QString before = ShowMacro(display, pid, *pane, "Plug In Macro", QStringLiteral("Write Word"));
        EXPECT_FALSE(before.contains(QStringLiteral("from the macro"))) << before.toStdString();

        const QString folder = QDir(APlugIn::PlugInsFolder()).filePath(QStringLiteral("Write Word"));
        const TestSupport::OutsideRun installed =
            RunToEnd(OutsideProgram("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(kWritePlugIn), folder});
        ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
        const TestSupport::OutsideRun reload =
            RunToEnd(OutsideProgram("gdbus"),
                     {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                      QStringLiteral("com.tollmere.quavrel.editor"), QStringLiteral("--object-path"),
                      QStringLiteral("/com/tollmere/quavrel/editor"), QStringLiteral("--method"),
                      QStringLiteral("com.tollmere.quavrel.editor.Reload"), QStringLiteral("@a{sv} {}")});
        // The scripting interface's reload reads plug-in folders afresh; it answers nothing.
        ASSERT_EQ(reload.exitCode, 0) << reload.output.toStdString();

        // Another macro first, so that choosing the plug-in's macro draws its summary afresh.
        ShowMacro(display, pid, *pane, "Web Family", QStringLiteral("With parameter: abc"));
        const QString after =
            ShowMacro(display, pid, *pane, "Plug In Macro", QStringLiteral("Word: from the macro"));
        EXPECT_TRUE(after.contains(QStringLiteral("Target: ") + written)) << after.toStdString();
        EXPECT_FALSE(after.contains(QStringLiteral("Secret")))
            << "a hidden parameter shows: " << after.toStdString();

        accessibility.Stop();
        ASSERT_TRUE(editor.Quit());
    }

    // The engine runs the macro from a link that another program opens.
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = macros}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    const TestSupport::OutsideRun opened =
        RunToEnd(TestSupport::EngineProgram(),
                 {QStringLiteral("--open-url"), QStringLiteral("qvtrigger://m=Plug%20In%20Macro")});
    EXPECT_EQ(opened.exitCode, 0) << opened.output.toStdString();
    QString contents;
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            QFile file(written);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            contents = QString::fromUtf8(file.read(1024));
            return !contents.isEmpty();
        },
        30))
        << "the plug-in's script wrote nothing";
    EXPECT_EQ(contents, QStringLiteral("from the macro"));
    ASSERT_TRUE(engine.Quit());
}
