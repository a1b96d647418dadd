// The editor program answering the desktop's search as GNOME Shell asks it: over the session bus
// with gdbus, from another process. A result chosen there is selected in the editor's window,
// which a screen reader then reads.
#include <gtest/gtest.h>

#include "AccessibleTestApplication.h"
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
const QString kSearchHelloUID = QStringLiteral("0E1D7A11-0000-4000-8000-0000000005B1");

const char kWriteSearchMacroFile[] = R"PY(
import plistlib, sys
def macro(uid, name, title, action_uid):
    return {"UID": uid, "Name": name, "CreationDate": 788000000.0, "ModificationDate": 788000000.0, "Triggers": [],
            "Actions": [{"MacroActionType": "Comment", "ActionUID": action_uid, "Title": title, "Text": ""}]}
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000501", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "Macros": []},
        {"UID": "0E1D7A11-0000-4000-8000-000000000502", "Name": "Greetings", "CreationDate": 788000000.0, "Macros": [
            macro(sys.argv[2], "Hello", "Say hello to everyone", 501),
            macro("0E1D7A11-0000-4000-8000-0000000005B2", "Good Bye", "Wave good bye", 502)]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F501",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

TestSupport::OutsideRun SearchProviderCall(const QProcessEnvironment& environment, const QString& method,
                                           const QStringList& arguments)
{
    return RunToEnd(OutsideProgram("gdbus"),
                    QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                QStringLiteral("com.tollmere.quavrel.editor"), QStringLiteral("--object-path"),
                                QStringLiteral("/com/tollmere/quavrel/editor/SearchProvider"), QStringLiteral("--method"),
                                QStringLiteral("org.gnome.Shell.SearchProvider2.") + method} +
                        arguments,
                    environment);
}
} // namespace

TEST(EditorSearchProvider, FindsHelloOverTheBusAndSelectsItInTheWindow)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString written = TestSupport::TestRoot() + QStringLiteral("/search-macros.plist");
    const TestSupport::OutsideRun wrote =
        RunToEnd(OutsideProgram("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kWriteSearchMacroFile), written, kSearchHelloUID});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();

    // The search is the editor's alone.
    QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
    struct Restore
    {
        ~Restore() { QVPreferences::Remove(QVPreferences::kLeaveEngineAloneID); }
    } restore;
    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    const qint64 pid = editor.Process().processId();
    // A new window lists the macros of its first group, which Hello is not in.
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return TestSupport::WindowViewable(display, TestSupport::EditorWindowTitle(QStringLiteral("Global Macro Group"))); },
        20))
        << "the editor's window never mapped";
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::ElementTitled(pid, QStringLiteral("Greetings")).has_value(); }, 20))
        << "the Greetings group's row never showed";
    EXPECT_FALSE(TestSupport::ElementTitled(pid, QStringLiteral("Hello")).has_value());

    const TestSupport::OutsideRun found =
        SearchProviderCall(editor.Environment(), QStringLiteral("GetInitialResultSet"), {QStringLiteral("['hello']")});
    ASSERT_EQ(found.exitCode, 0) << found.output.toStdString();
    EXPECT_TRUE(found.output.contains(kSearchHelloUID)) << found.output.toStdString();
    EXPECT_FALSE(found.output.contains(QStringLiteral("0E1D7A11-0000-4000-8000-0000000005B2"))) << found.output.toStdString();

    const TestSupport::OutsideRun narrowed = SearchProviderCall(
        editor.Environment(), QStringLiteral("GetSubsearchResultSet"),
        {QStringLiteral("['%1']").arg(kSearchHelloUID), QStringLiteral("['hello', 'everyone']")});
    ASSERT_EQ(narrowed.exitCode, 0) << narrowed.output.toStdString();
    EXPECT_TRUE(narrowed.output.contains(kSearchHelloUID)) << narrowed.output.toStdString();

    const TestSupport::OutsideRun metas = SearchProviderCall(editor.Environment(), QStringLiteral("GetResultMetas"),
                                                             {QStringLiteral("['%1']").arg(kSearchHelloUID)});
    ASSERT_EQ(metas.exitCode, 0) << metas.output.toStdString();
    EXPECT_TRUE(metas.output.contains(QStringLiteral("'name': <'Hello'>"))) << metas.output.toStdString();
    EXPECT_TRUE(metas.output.contains(QStringLiteral("'description': <'Macro'>"))) << metas.output.toStdString();

    const TestSupport::OutsideRun activated =
        SearchProviderCall(editor.Environment(), QStringLiteral("ActivateResult"),
                           {kSearchHelloUID, QStringLiteral("['hello']"), QStringLiteral("0")});
    ASSERT_EQ(activated.exitCode, 0) << activated.output.toStdString();

    // Hello is the selected macro, shown through its group: the title names it and the detail
    // area shows its summary.
    EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::WindowViewable(display, TestSupport::EditorWindowTitle(QStringLiteral("Hello"))); }, 20))
        << "the window's title never named Hello";
    EXPECT_TRUE(TestSupport::ElementTitled(pid, QStringLiteral("Hello")).has_value());
    std::optional<XAXUIElement> pane;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (pane = TestSupport::ElementTitled(pid, QStringLiteral("Details"))).has_value(); }, 20))
        << "the editor has no area named Details";
    QString text;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            text = pane->GetAttributeValueAsString(QStringLiteral("AXValue"));
            return text.contains(QStringLiteral("Say hello to everyone"));
        },
        20))
        << "the pane shows: " << text.toStdString();

    editor.Process().terminate();
    ASSERT_TRUE(RunMainLoopUntil([&] { return editor.Process().state() == QProcess::NotRunning; }, 20));
}
