// The editor's desktop entries and its quavrel: links as the desktop hands them over: the entries
// pass the packagers' check; installed into the test's data folder and chosen with `gio mime`,
// `gio open` of a link selects its macro in the running editor, and with no editor running it
// starts one, which selects the macro once its window exists; a link the running editor refuses
// fails the start that handed it over. The selection is read over AT-SPI as a screen reader reads
// it: the actions beside the list are those of the selected macro.
#include <gtest/gtest.h>

#include <csignal>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "AccessibleTestApplication.h"
#include "App/QVEditorBusService.h"
#include "LogTestSupport.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

using Platform::AccessibleElement;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{
using LinkRun = TestSupport::OutsideRun;

const char kWriteLinkMacroFile[] = R"PY(
import plistlib, sys
def macro(uid, name, title, action_uid):
    return {"UID": uid, "Name": name, "CreationDate": 788000000.0, "ModificationDate": 788000000.0, "Triggers": [],
            "Actions": [{"MacroActionType": "Comment", "ActionUID": action_uid, "Title": title, "Text": ""}]}
root = {
    "MacroGroups": [{"UID": "0E1D7A11-0000-4000-8000-000000000011", "Name": "Global Macro Group",
                     "CreationDate": 788000000.0, "ToggleMacroUID": "0E1D7A11-0000-4000-8000-0000000000D1",
                     "Macros": [macro("0E1D7A11-0000-4000-8000-0000000000E1", "Hello World", "Greet the world", 301),
                                macro("0E1D7A11-0000-4000-8000-0000000000E2", "Other", "Something else", 302)]}],
    "FavoriteActions": [], "MacroDefaultsVersion": 102, "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01", "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F011", "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

LinkRun RunLinkProgram(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    // The output goes to a file, not a pipe: a program that gio starts inherits it and outlives
    // gio, and a closed pipe would end it at its first line.
    static int runs = 0;
    const QString output = TestSupport::TestRoot() + QStringLiteral("/link-run-%1.txt").arg(++runs);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(output);
    process.setStandardErrorFile(output, QIODevice::Append);
    process.start(program, arguments);
    LinkRun run;
    run.finished = RunMainLoopUntil([&] { return process.state() == QProcess::NotRunning; }, 20);
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(TestSupport::ReadFile(output));
    return run;
}

QString DesktopResource(const QString& name)
{
    return TestSupport::Fixture(QStringLiteral("../../Resources/Desktop/") + name);
}

// The editor's entry and file types, as a package installs them, but naming the built editor.
::testing::AssertionResult InstallEditorEntries(const QProcessEnvironment& environment)
{
    const QString data = environment.value(QStringLiteral("XDG_DATA_HOME"));
    if (data.isEmpty())
        return ::testing::AssertionFailure() << "no XDG_DATA_HOME";
    QDir().mkpath(data + QStringLiteral("/applications"));
    QDir().mkpath(data + QStringLiteral("/mime/packages"));
    QByteArray entry = TestSupport::ReadFile(DesktopResource(QStringLiteral("com.tollmere.quavrel.editor.desktop")));
    if (!entry.contains("Exec=quavrel-editor "))
        return ::testing::AssertionFailure() << "the entry does not start quavrel-editor";
    entry.replace("Exec=quavrel-editor ", "Exec=" + TestSupport::EditorProgram().toUtf8() + ' ');
    if (!TestSupport::WriteFile(data + QStringLiteral("/applications/com.tollmere.quavrel.editor.desktop"), entry) ||
        !QFile::copy(DesktopResource(QStringLiteral("quavrel-editor-files.xml")),
                     data + QStringLiteral("/mime/packages/quavrel-editor-files.xml")))
        return ::testing::AssertionFailure() << "the entries could not be written";
    const LinkRun chose = RunLinkProgram(OutsideProgram("gio"),
                                         {QStringLiteral("mime"), QStringLiteral("x-scheme-handler/quavrel"),
                                          QStringLiteral("com.tollmere.quavrel.editor.desktop")},
                                         environment);
    if (chose.exitCode != 0)
        return ::testing::AssertionFailure() << "gio mime: " << chose.output.toStdString();
    return ::testing::AssertionSuccess();
}

// Waits until the editor's Macros window, as the X server has it, is titled with `name`: the one
// macro or group selected.
::testing::AssertionResult WaitForShownMacro(const QString& display, const QString& name)
{
    if (RunMainLoopUntil([&] { return TestSupport::WindowViewable(display, TestSupport::EditorWindowTitle(name)); }, 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window's title never named \"" << name.toStdString() << "\"";
}

qint64 EditorOnTheBus()
{
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(kEditorBusName);
    return pid.isValid() ? qint64(pid.value()) : 0;
}
} // namespace

TEST(EditorLinks, TheDesktopEntriesPassTheirCheck)
{
    for (const char* name : {"com.tollmere.quavrel.editor.desktop", "com.tollmere.quavrel.engine.desktop"})
    {
        SCOPED_TRACE(name);
        const LinkRun checked =
            RunLinkProgram(OutsideProgram("desktop-file-validate"), {DesktopResource(QString::fromLatin1(name))});
        EXPECT_TRUE(checked.finished);
        EXPECT_EQ(checked.exitCode, 0) << checked.output.toStdString();
        EXPECT_EQ(checked.output.trimmed(), QString());
    }
}

TEST(EditorLinks, GioOpenSelectsTheMacroInTheRunningEditorOrInOneItStarts)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString written = TestSupport::TestRoot() + QStringLiteral("/link-macros.plist");
    const LinkRun wrote = RunLinkProgram(OutsideProgram("/usr/bin/python3"),
                                         {QStringLiteral("-c"), QString::fromUtf8(kWriteLinkMacroFile), written});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();

    QProcessEnvironment environment;
    {
        TestSupport::EditorOnX11 editor;
        ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
        ASSERT_TRUE(editor.WaitUntilLaunched());
        // Its engine up first, so that quitting the editor's engines later finds it.
        qint64 engine = 0;
        ASSERT_TRUE(editor.WaitForEngine(engine));
        environment = editor.Environment();
        ASSERT_TRUE(InstallEditorEntries(environment));
        const qint64 pid = editor.Process().processId();
        ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::ElementTitled(pid, QStringLiteral("Other")).has_value(); },
                                     20))
            << "the editor's rows never showed";
        // A new window has its first group chosen and no macro selected.
        EXPECT_TRUE(WaitForShownMacro(display, QStringLiteral("Global Macro Group")));

        const LinkRun opened = RunLinkProgram(OutsideProgram("gio"),
                                              {QStringLiteral("open"), QStringLiteral("quavrel://m=Hello%20World")},
                                              environment);
        ASSERT_EQ(opened.exitCode, 0) << opened.output.toStdString();
        EXPECT_TRUE(WaitForShownMacro(display, QStringLiteral("Hello World")));
        // Only the one editor: the second start handed the link over and ended.
        EXPECT_EQ(EditorOnTheBus(), pid);
        // A link the running editor refuses: the start that handed it over says why and fails.
        const LinkRun refused = RunLinkProgram(
            TestSupport::EditorProgram(), {QStringLiteral("--open-url"), QStringLiteral("other://m=Hello%20World")},
            environment);
        EXPECT_TRUE(refused.finished);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.output.contains(QStringLiteral("unknown URL specified"))) << refused.output.toStdString();
        EXPECT_EQ(EditorOnTheBus(), pid);
        ASSERT_TRUE(editor.Quit());
    }
    TestSupport::QuitEnginesOnThisBus();
    ASSERT_TRUE(RunMainLoopUntil([] { return EditorOnTheBus() == 0; }, 10));

    // No editor: the link starts one, and the request waits for its window.
    const qsizetype logStart = TestSupport::EditorLogLines().size();
    const qsizetype engineLogStart = TestSupport::EngineLogLines().size();
    const LinkRun opened = RunLinkProgram(
        OutsideProgram("gio"), {QStringLiteral("open"), QStringLiteral("QUAVREL:/m=Hello%20World")}, environment);
    ASSERT_EQ(opened.exitCode, 0) << opened.output.toStdString();
    qint64 started = 0;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (started = EditorOnTheBus()) != 0; }, 30)) << "no editor started";
    const auto stopStarted = qScopeGuard([&] {
        ::kill(pid_t(started), SIGTERM);
        if (!RunMainLoopUntil([&] { return EditorOnTheBus() == 0; }, 10))
            ::kill(pid_t(started), SIGKILL);
        TestSupport::QuitEnginesOnThisBus();
    });
    EXPECT_TRUE(WaitForShownMacro(display, QStringLiteral("Hello World")));
    // The engine this editor launches is up before the editor and its engines are ended: one
    // launched after that would outlive the test.
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            return TestSupport::EngineLogLines().mid(engineLogStart).filter(QStringLiteral("Quavrel Engine started")).size() > 0;
        },
        TestSupport::kColdStartSeconds));
    EXPECT_TRUE(TestSupport::EditorLogLines().mid(logStart).contains(
        QStringLiteral("Edit macro 0E1D7A11-0000-4000-8000-0000000000E1: selected")))
        << TestSupport::EditorLogLines().mid(logStart).join(u'\n').right(3000).toStdString();
}
