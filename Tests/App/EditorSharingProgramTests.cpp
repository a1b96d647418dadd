// Sharing through a sync file with the real editor and the engine it launches, driven from
// outside: a click (xdotool) reaches the sync file; another computer's save (python3 replacing the
// sync file) reaches the engine, which hands it to the editor, which makes it its macro file; and
// a sync file from a newer version brings up the editor's warning, read over AT-SPI, after which
// the editor's saves leave the sync file alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroPreferenceFile.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "Utility/Text/QVBasicStringExtension.h"

using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;
using TestSupport::RunToEnd;

namespace
{
// A macro file as another computer's editor saves it, replacing the sync file in one step:
// argv: path, version, name of the second macro.
const char kWriteSyncFile[] = R"PY(
import os, plistlib, sys
def macro(uid, name, action_uid):
    return {"UID": uid, "Name": name, "CreationDate": 788000000.0, "ModificationDate": 788000000.0, "Triggers": [],
            "Actions": [{"MacroActionType": "Comment", "ActionUID": action_uid, "Title": "Action of " + name, "Text": ""}]}
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000601", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "Macros": []},
        {"UID": "0E1D7A11-0000-4000-8000-000000000602", "Name": "Shared", "CreationDate": 788000000.0, "Macros": [
            macro("0E1D7A11-0000-4000-8000-0000000006B1", "Hello", 601),
            macro("0E1D7A11-0000-4000-8000-0000000006B2", sys.argv[3], 602)]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F6%02d" % len(sys.argv[3]),
    "Version": sys.argv[2],
}
with open(sys.argv[1] + ".part", "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
os.replace(sys.argv[1] + ".part", sys.argv[1])
)PY";

// Whether two files hold the same property list, as plistlib reads them.
const char kSameContent[] = R"PY(
import plistlib, sys
with open(sys.argv[1], "rb") as a, open(sys.argv[2], "rb") as b:
    print("same" if plistlib.load(a) == plistlib.load(b) else "different")
)PY";

TestSupport::OutsideRun SharingPython(const char* script, const QStringList& arguments)
{
    return RunToEnd(OutsideProgram("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
}

bool SameContent(const QString& a, const QString& b)
{
    return SharingPython(kSameContent, {a, b}).output.trimmed() == QLatin1String("same");
}
} // namespace

TEST(EditorSharingProgram, ASyncFileCarriesEditsBothWays)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString folder = TestSupport::TestRoot() + QStringLiteral("/Shared Folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString sync = folder + QStringLiteral("/Macros.qvsync");
    ASSERT_EQ(SharingPython(kWriteSyncFile, {sync, MMacroDomain::GetOurVersion(), QStringLiteral("First")}).exitCode, 0);
    QVPreferences::Set(QVPreferences::kMacroSharingFileID, sync);
    struct Restore
    {
        ~Restore() { QVPreferences::Remove(QVPreferences::kMacroSharingFileID); }
    } restore;
    const QString macroFile = MMacroPreferenceFile::MacroFilePath();

    // The editor starts from the sync file.
    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = sync}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    qint64 engine = 0;
    ASSERT_TRUE(editor.WaitForEngine(engine));
    const qint64 pid = editor.Process().processId();
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return TestSupport::WindowViewable(display, TestSupport::EditorWindowTitle(QStringLiteral("Global Macro Group"))); },
        20));
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, pid, QStringLiteral("Shared")));
    std::optional<XAXUIElement> hello;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (hello = TestSupport::ElementTitled(pid, QStringLiteral("Hello"))).has_value(); }, 20));

    // Hello switched off in the window: the save goes to the macro file and out to the sync file.
    const QByteArray syncBefore = TestSupport::ReadFile(sync);
    ASSERT_TRUE(TestSupport::SwitchMacroInEditorWindow(display, pid, QStringLiteral("Hello")));
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::ReadFile(sync) != syncBefore; }, 20))
        << "the edit never reached the sync file; the editor logged:\n"
        << TestSupport::EditorLogLines().join(u'\n').toStdString();
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::ReadFile(macroFile) == TestSupport::ReadFile(sync); }, 20));
    const QByteArray localEdit = TestSupport::ReadFile(macroFile);

    // Another computer saves: the engine hands it over and the editor takes it as its file,
    // keeping the local edit it replaced.
    ASSERT_EQ(SharingPython(kWriteSyncFile, {sync, MMacroDomain::GetOurVersion(), QStringLiteral("From afar")}).exitCode, 0);
    const QString remoteCopy = TestSupport::TestRoot() + QStringLiteral("/remote.plist");
    ASSERT_TRUE(TestSupport::WriteFile(remoteCopy, TestSupport::ReadFile(sync)));
    ASSERT_TRUE(RunMainLoopUntil([&] { return SameContent(macroFile, remoteCopy); }, 30))
        << "the other computer's save never became the macro file";
    const QString revision = MMacroPreferenceFile::RevisionsFolder() + QStringLiteral("/9999_01_03.plist");
    ASSERT_TRUE(RunMainLoopUntil([&] { return QFileInfo::exists(revision); }, 20));
    EXPECT_EQ(TestSupport::ReadFile(revision), localEdit);
    EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::ElementTitled(pid, QStringLiteral("From afar")).has_value(); }, 20))
        << "the window never showed the other computer's macro";

}

// A sync file that a newer version wrote while this editor was not running: the editor warns at
// start, loads its own macro file, and its saves leave the sync file alone. It needs no engine.
TEST(EditorSharingProgram, ANewerSyncFileIsWarnedOfAndLeftAlone)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString folder = TestSupport::TestRoot() + QStringLiteral("/Shared Folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString sync = folder + QStringLiteral("/Macros.qvsync");
    const QString local = TestSupport::TestRoot() + QStringLiteral("/local.plist");
    ASSERT_EQ(SharingPython(kWriteSyncFile, {local, MMacroDomain::GetOurVersion(), QStringLiteral("From afar")}).exitCode, 0);
    ASSERT_EQ(SharingPython(kWriteSyncFile, {sync, QStringLiteral("99.0"), QStringLiteral("From the future")}).exitCode, 0);
    const QByteArray newer = TestSupport::ReadFile(sync);
    QVPreferences::Set(QVPreferences::kMacroSharingFileID, sync);
    QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
    struct Restore
    {
        ~Restore()
        {
            QVPreferences::Remove(QVPreferences::kMacroSharingFileID);
            QVPreferences::Remove(QVPreferences::kLeaveEngineAloneID);
        }
    } restore;
    const QString macroFile = MMacroPreferenceFile::MacroFilePath();

    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = local}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    const qint64 pid = editor.Process().processId();
    const QString title = qvr::localized(QStringLiteral("SharingDisabledBecauseOfNewerWarningTitle"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::ElementTitled(pid, title).has_value(); }, 30))
        << "the editor never showed the newer-version warning";
    // The user leaves it (the third button); the next local edit is saved, and the sync file
    // stays as the newer version left it.
    std::optional<XAXUIElement> ignore;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            return (ignore = TestSupport::ElementTitled(
                        pid, qvr::localized(QStringLiteral("SharingDisabledBecauseOfNewerIgnoreButton"))))
                .has_value();
        },
        20));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *ignore));
    ASSERT_TRUE(RunMainLoopUntil([&] { return !TestSupport::ElementTitled(pid, title).has_value(); }, 20))
        << "the warning stayed";
    // Its own file is the one loaded.
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, pid, QStringLiteral("Shared")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::ElementTitled(pid, QStringLiteral("From afar")).has_value(); }, 20));
    EXPECT_FALSE(TestSupport::ElementTitled(pid, QStringLiteral("From the future")).has_value());
    const QByteArray beforeClick = TestSupport::ReadFile(macroFile);
    ASSERT_TRUE(TestSupport::SwitchMacroInEditorWindow(display, pid, QStringLiteral("From afar")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::ReadFile(macroFile) != beforeClick; }, 20))
        << "the edit after the warning was not saved; the editor logged:\n"
        << TestSupport::EditorLogLines().join(u'\n').toStdString();
    EXPECT_EQ(TestSupport::ReadFile(sync), newer);
}
