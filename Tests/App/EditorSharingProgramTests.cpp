// Sharing through a sync file with the real editor and the engine it launches, driven from
// outside: a click (xdotool) reaches the sync file; another computer's save (python3 replacing the
// sync file) reaches the engine, which hands it to the editor, which makes it its macro file; and
// a sync file from a newer version brings up the editor's warning, read over AT-SPI, after which
// the editor's saves leave the sync file alone. Two editor and engine pairs, each in a session of
// its own, pass an edit to each other through one sync file as two computers would.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroPreferenceFile.h"
#include "MFramework/XAXApplicationElement.h"
#include "OtherSession.h"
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

// Files of one name written into a folder (linked or moved in, as atomic writes do, or written in
// place), from the object's creation on: the kernel keeps the events, so a file that is
// written and taken away again at once is still seen.
class FilesWrittenInto
{
public:
    FilesWrittenInto(const QString& folder, const QString& name) : mName(name.toUtf8())
    {
        mFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (mFd >= 0)
            mWatch = ::inotify_add_watch(mFd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~FilesWrittenInto()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    FilesWrittenInto(const FilesWrittenInto&) = delete;
    FilesWrittenInto& operator=(const FilesWrittenInto&) = delete;

    bool Watching() const { return mWatch >= 0; }
    int Count()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(mFd, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && mName == event->name)
                    ++mCount;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        return mCount;
    }

private:
    QByteArray mName;
    int mFd = -1;
    int mWatch = -1;
    int mCount = 0;
};

// The element titled `text` in one of the program's windows other than its Macros window, whose
// many rows a walk then need not read.
std::optional<XAXUIElement> ElementTitledOutsideMacrosWindow(qint64 pid, const QString& text)
{
    const std::optional<QVariantList> windows =
        XAXApplicationElement(pid).CopyAttributeValueAsArray(QStringLiteral("AXChildren"));
    for (const QVariant& window : windows.value_or(QVariantList()))
    {
        if (!window.canConvert<Platform::AccessibleElement>())
            continue;
        const XAXUIElement element(window.value<Platform::AccessibleElement>());
        if (element.GetTitle(QString()).value_or(QString()).startsWith(QStringLiteral("Quavrel Editor")))
            continue;
        QList<std::pair<QString, XAXUIElement>> found;
        if (TestSupport::WalkElements(element, 0, found, text))
            return found.back().second;
    }
    return std::nullopt;
}

// The address of the accessibility bus that the test's own session starts.
QString AccessibilityBusAddress()
{
    const QDBusReply<QString> reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("GetAddress")));
    return reply.isValid() ? reply.value() : QString();
}

// A script's call to the editor of the session whose environment is `environment`.
TestSupport::OutsideRun EditorScriptCall(const QProcessEnvironment& environment, const QString& method,
                                         const QString& arguments)
{
    return RunToEnd(OutsideProgram("gdbus"),
                    {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                     QStringLiteral("com.tollmere.quavrel.editor"), QStringLiteral("--object-path"),
                     QStringLiteral("/com/tollmere/quavrel/editor"), QStringLiteral("--method"),
                     QStringLiteral("com.tollmere.quavrel.editor.") + method, arguments},
                    environment);
}
// The sync file in a shared folder of the test's own, as the first computer wrote it, and this
// computer's sharing file until the end of the test.
struct SharedSyncFile
{
    SharedSyncFile()
    {
        const QString folder = TestSupport::TestRoot() + QStringLiteral("/Shared Folder");
        path = folder + QStringLiteral("/Macros.qvsync");
        ready = QDir().mkpath(folder) &&
                SharingPython(kWriteSyncFile, {path, MMacroDomain::GetOurVersion(), QStringLiteral("First")}).exitCode == 0;
        QVPreferences::Set(QVPreferences::kMacroSharingFileID, path);
    }
    ~SharedSyncFile() { QVPreferences::Remove(QVPreferences::kMacroSharingFileID); }
    QString path;
    bool ready = false;
};
} // namespace

TEST(EditorSharingProgram, ASyncFileCarriesEditsBothWays)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const SharedSyncFile shared;
    ASSERT_TRUE(shared.ready);
    const QString& sync = shared.path;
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

// Two computers share one sync file: the first pair runs in the test's own session, the second in
// a session of its own (its HOME, folders and bus), both on one X server. Each editor's edit
// reaches the other through the sync file: a script's in the second, then one made with the mouse
// in the first, which the second engine hands to the second editor, which makes it its macro file
// and keeps its own edit that it replaced as a revision. A sync file that a newer version writes
// then brings up the second editor's warning, and its next save, asked for by a script on its bus,
// leaves the sync file as the newer version wrote it.
TEST(EditorSharingProgram, TwoComputersShareOneSyncFile)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    const QString accessibilityBus = AccessibilityBusAddress();
    ASSERT_FALSE(accessibilityBus.isEmpty()) << "the accessibility bus gave no address";

    // Sharing set up on both computers: each has the sync file as its preference and its macros.
    const SharedSyncFile shared;
    ASSERT_TRUE(shared.ready);
    const QString& sync = shared.path;
    ASSERT_TRUE(TestSupport::PrepareEngineStart({.path = sync}, QStringLiteral("HExecuteActionListEntry MacroSharing")));
    QVPreferences::Set(
        QVPreferences::PreferenceID{QString::fromLatin1(QVPreferences::kEditorDomain), QStringLiteral("Debug")},
        QStringLiteral("display MacrosWindow MacroSharing"));
    TestSupport::OtherSession second(QStringLiteral("second computer"));
    ASSERT_TRUE(second.Start());
    ASSERT_TRUE(second.ShareAccessibilityBus(accessibilityBus));
    const QString macroFile = MMacroPreferenceFile::MacroFilePath();
    const QString secondMacroFile = second.Path(macroFile);

    // One screen has one accessibility bus, which both editors join.
    TestSupport::EditorOnX11 secondEditor;
    secondEditor.InSession(second);
    ASSERT_TRUE(TestSupport::StartEditorOnX11(secondEditor, {}));
    ASSERT_TRUE(secondEditor.WaitUntilLaunched());
    qint64 secondEngine = 0;
    ASSERT_TRUE(secondEditor.WaitForEngine(secondEngine));
    const qint64 secondPid = secondEditor.Process().processId();
    // Its window goes to the right, clear of where the first editor's will be placed, so that
    // the mouse reaches the first editor's rows whichever window is in front.
    const TestSupport::OutsideRun moved = TestSupport::RunOnDisplay(
        display, OutsideProgram("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
         QString::number(secondPid), QStringLiteral("--name"), QStringLiteral("^Quavrel Editor"),
         QStringLiteral("windowmove"), QStringLiteral("--sync"), QStringLiteral("1300"), QStringLiteral("0")});
    ASSERT_EQ(moved.exitCode, 0) << moved.output.toStdString();

    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = sync}, QStringLiteral("display MacrosWindow MacroSharing")));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    qint64 engine = 0;
    ASSERT_TRUE(editor.WaitForEngine(engine));
    ASSERT_NE(engine, secondEngine);
    const qint64 pid = editor.Process().processId();
    // Both windows have the same title: the first editor's is found by its process.
    const TestSupport::OutsideRun shown = TestSupport::RunOnDisplay(
        display, OutsideProgram("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
         QString::number(pid), QStringLiteral("--name"), QStringLiteral("^Quavrel Editor")});
    ASSERT_EQ(shown.exitCode, 0) << "the first editor's window never mapped: " << shown.output.toStdString();

    // The second computer's own edit first, asked for by a script on its bus: it goes out to the
    // sync file, and the first editor takes it as its macro file.
    const QByteArray syncAtStart = TestSupport::ReadFile(sync);
    const TestSupport::OutsideRun disabled = EditorScriptCall(
        secondEditor.Environment(), QStringLiteral("SetMacroEnable"), QStringLiteral("{'direct': <'First'>, 'enable': <false>}"));
    ASSERT_EQ(disabled.exitCode, 0) << disabled.output.toStdString();
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::ReadFile(sync) != syncAtStart; }, 20))
        << "the second editor's edit never reached the sync file; it logged:\n"
        << secondEditor.EditorLog().join(u'\n').toStdString();
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::ReadFile(secondMacroFile) == TestSupport::ReadFile(sync); }, 20));
    const QByteArray secondLocal = TestSupport::ReadFile(secondMacroFile);
    const QString secondEdited = TestSupport::TestRoot() + QStringLiteral("/second-edited.plist");
    ASSERT_TRUE(TestSupport::WriteFile(secondEdited, secondLocal));
    ASSERT_TRUE(RunMainLoopUntil([&] { return SameContent(macroFile, secondEdited); }, 30))
        << "the first editor never took the second's edit; it logged:\n"
        << editor.EditorLog().join(u'\n').toStdString();

    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::ElementTitled(pid, QStringLiteral("Shared")).has_value(); }, 20))
        << "the first editor's window never listed the Shared group";
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, pid, QStringLiteral("Shared")));
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::ElementTitled(pid, QStringLiteral("Hello")).has_value(); }, 20));

    // Hello switched off in the first editor with the mouse: its save goes out to the sync file,
    // the second engine copies that to its incoming file, and the second editor saves it as its
    // own, keeping its local edit that the sync replaced as a revision.
    const QByteArray syncBefore = TestSupport::ReadFile(sync);
    FilesWrittenInto incoming(QFileInfo(secondMacroFile).absolutePath(),
                              QFileInfo(second.Path(MMacroPreferenceFile::SharedIncomingFilePath())).fileName());
    ASSERT_TRUE(incoming.Watching());
    ASSERT_TRUE(TestSupport::SwitchMacroInEditorWindow(display, pid, QStringLiteral("Hello")));
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::ReadFile(sync) != syncBefore; }, 20))
        << "the edit never reached the sync file; the editor logged:\n"
        << editor.EditorLog().join(u'\n').toStdString();
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::ReadFile(macroFile) == TestSupport::ReadFile(sync); }, 20));
    const QString edited = TestSupport::TestRoot() + QStringLiteral("/edited.plist");
    ASSERT_TRUE(TestSupport::WriteFile(edited, TestSupport::ReadFile(sync)));
    EXPECT_TRUE(RunMainLoopUntil([&] { return incoming.Count() > 0; }, 20))
        << "the second engine never wrote its incoming file; it logged:\n"
        << secondEditor.EngineLog().join(u'\n').toStdString();
    ASSERT_TRUE(RunMainLoopUntil([&] { return SameContent(secondMacroFile, edited); }, 30))
        << "the second editor never took the edit as its macro file; it logged:\n"
        << secondEditor.EditorLog().join(u'\n').toStdString();
    const QString revision = second.Path(MMacroPreferenceFile::RevisionsFolder()) + QStringLiteral("/9999_01_03.plist");
    ASSERT_TRUE(RunMainLoopUntil([&] { return QFileInfo::exists(revision); }, 20));
    EXPECT_EQ(TestSupport::ReadFile(revision), secondLocal);

    // A newer version saves on a third computer: the second editor warns, which a screen reader
    // reads, and saves nothing over the newer file.
    ASSERT_EQ(SharingPython(kWriteSyncFile, {sync, QStringLiteral("99.0"), QStringLiteral("From the future")}).exitCode, 0);
    const QByteArray newer = TestSupport::ReadFile(sync);
    const QString title = qvr::localized(QStringLiteral("SharingDisabledBecauseOfNewerWarningTitle"));
    std::optional<XAXUIElement> warning;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (warning = ElementTitledOutsideMacrosWindow(secondPid, title)).has_value(); }, 30))
        << "the second editor never showed the newer-version warning; it logged:\n"
        << secondEditor.EditorLog().join(u'\n').toStdString();
    EXPECT_TRUE(ElementTitledOutsideMacrosWindow(
                    secondPid, qvr::localized(QStringLiteral("SharingDisabledBecauseOfNewerWarningMessage")))
                    .has_value())
        << "the warning does not say why";
    const QByteArray secondWarned = TestSupport::ReadFile(secondMacroFile);
    const TestSupport::OutsideRun enabled = EditorScriptCall(
        secondEditor.Environment(), QStringLiteral("SetMacroEnable"), QStringLiteral("{'direct': <'Hello'>, 'enable': <true>}"));
    ASSERT_EQ(enabled.exitCode, 0) << enabled.output.toStdString();
    EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::ReadFile(secondMacroFile) != secondWarned; }, 20))
        << "the second editor's edit after the warning was not saved; it logged:\n"
        << secondEditor.EditorLog().join(u'\n').toStdString();
    EXPECT_EQ(TestSupport::ReadFile(sync), newer);
}
