// The engine program on a private X server, started on a macro file python3's plistlib wrote,
// saves what another client (xclip) copied to a named clipboard and so to the named-clipboards
// file; the test then rewrites that file as the editor would and announces it on the bus with
// gdbus, and the engine's next paste from the named clipboard carries the new text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "LogTestSupport.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "Utility/Files/ChunkedFileRead.h"
#include "Utility/Files/ChunkedFileWrite.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::EngineMacroRuns;
using TestSupport::EngineOnX11;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{
const QString kStashUIDInX11EngineNamedClipboards = QStringLiteral("5A7E0C1B-0000-4000-8000-000000000050");

QString UIDInX11EngineNamedClipboards(int n)
{
    return QStringLiteral("5A7E0C1B-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// The named clipboards in the file: name → text.
QMap<QString, QString> NamedClipboardsOnDisk()
{
    const QByteArray bytes = TestSupport::ReadFile(CSClipboardDomain::FilePath());
    ChunkedFileRead reader(&bytes);
    QMap<QString, QString> clips;
    while (!reader.Error() && reader.GetTag() != kChunkedFileEndTag)
    {
        const auto clip = CSClipboardDataSet::MakeShared(reader);
        clips.insert(clip->GetDisplayName(), clip->GetClipboardDataSet()->PlainText().value_or(QString()));
    }
    return clips;
}

::testing::AssertionResult RunMacroInX11EngineNamedClipboards(EngineMacroRuns& runs, int n, const QString& name,
                                                             const QString& line)
{
    const qsizetype had = TestSupport::LogLines().filter(line).size();
    const int started = runs.Count(name);
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"),
                                          QVariantMap{{QStringLiteral("UID"), UIDInX11EngineNamedClipboards(n)}});
    if (auto ran = runs.WaitFor(name, started + 1); !ran)
        return ran;
    if (RunMainLoopUntil([&] { return TestSupport::LogLines().filter(line).size() > had; }, 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name.toStdString() << " did not log " << line.toStdString();
}
} // namespace

TEST(X11EngineNamedClipboards, TheFileCarriesNamedClipboardsBetweenTheEngineAndAnother)
{
    QV_PRIVATE_X_SERVER(display, true);
    QV_REQUIRE_PRIVATE_BUS();
    if (QStandardPaths::findExecutable(OutsideProgram("xclip")).isEmpty() ||
        QStandardPaths::findExecutable(OutsideProgram("gdbus")).isEmpty())
    {
        if (TestSupport::PrivateXServer::Required())
            FAIL() << "xclip or gdbus is not installed";
        GTEST_SKIP() << "xclip or gdbus is not installed";
    }
    const QString macros = QDir::temp().filePath(QStringLiteral("NamedClipboardMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-named-clipboard-macros.py")), macros});
    ASSERT_TRUE(python.waitForFinished(20000) && python.exitCode() == 0) << python.readAllStandardError().toStdString();

    QStringList announced;
    const auto observer = BlockNotificationObserver::blockNotificationObserver(
        kQVLoadClipDataNotification, [&](const std::optional<QVariantMap>& info)
        { announced << (info ? info->value(QStringLiteral("From")).toString() : QString()); });
    int changes = 0;
    XNotificationCenter::AddCocoaObserver(
        &changes, [&changes](const XNotification&) { ++changes; }, QStringLiteral("QV_SystemClipboardChanged"));

    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = macros},
                                              QStringLiteral("HExecuteActionListEntry CSClipboardDomain")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    // No file yet: the engine made its default named clipboard and said so.
    ASSERT_TRUE(RunMainLoopUntil([&] { return announced.contains(QStringLiteral("DefaultCreate")); }, 20));
    EngineMacroRuns runs;

    QTemporaryFile copied;
    ASSERT_TRUE(copied.open());
    copied.write("Copied by xclip");
    copied.flush();
    QProcess owner;
    owner.start(OutsideProgram("xclip"), {QStringLiteral("-display"), display, QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-quiet"),
                                          QStringLiteral("-i"), copied.fileName()});
    ASSERT_TRUE(RunMainLoopUntil([&] { return changes >= 1; }, 10));

    ASSERT_TRUE(RunMacroInX11EngineNamedClipboards(runs, 10, QStringLiteral("Stash It"), QStringLiteral("Log: Stashed")));
    ASSERT_TRUE(RunMainLoopUntil([&] { return announced.contains(QStringLiteral("EngineAction")); }, 20));
    const QMap<QString, QString> saved = NamedClipboardsOnDisk();
    EXPECT_EQ(saved.value(QStringLiteral("Stash")), QStringLiteral("Copied by xclip"));
    EXPECT_TRUE(saved.contains(QStringLiteral("Unnamed Clipboard")));

    // The editor's part: a new file, then the announcement, sent by a program of another kind.
    {
        QByteArray bytes;
        ChunkedFileWrite writer(&bytes);
        CSClipboardDataSet::MakeShared(QStringLiteral("Stash"), XClipboardDataSet::MakeShared(QStringLiteral("Rewritten")),
                                       kStashUIDInX11EngineNamedClipboards)
            ->SaveToChunkedFile(writer);
        writer.Close();
        ASSERT_TRUE(TestSupport::WriteFile(CSClipboardDomain::FilePath(), bytes));
    }
    QProcess plist;
    plist.start(OutsideProgram("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import plistlib,sys;"
                                "b=plistlib.dumps({'Engine':False,'From':'PrefBrowser'},fmt=plistlib.FMT_BINARY);"
                                "sys.stdout.write('['+', '.join('byte 0x%02x'%c for c in b)+']')")});
    ASSERT_TRUE(plist.waitForFinished(20000) && plist.exitCode() == 0) << plist.readAllStandardError().toStdString();
    const QString userInfo = QString::fromLatin1(plist.readAllStandardOutput());
    const qsizetype reloadsBefore = TestSupport::LogLines().filter(QStringLiteral("after a save from PrefBrowser")).size();
    QProcess gdbusEmit;
    gdbusEmit.start(OutsideProgram("gdbus"),
               {QStringLiteral("emit"), QStringLiteral("--session"), QStringLiteral("--object-path"),
                QStringLiteral("/com/tollmere/quavrel/notification"), QStringLiteral("--signal"),
                QStringLiteral("com.tollmere.quavrel.notification.QV_LoadClipData"), userInfo});
    ASSERT_TRUE(RunMainLoopUntil([&] { return gdbusEmit.state() == QProcess::NotRunning; }, 10));
    ASSERT_EQ(gdbusEmit.exitCode(), 0) << gdbusEmit.readAllStandardError().toStdString();
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            return TestSupport::LogLines().filter(QStringLiteral("after a save from PrefBrowser")).size() >
                   reloadsBefore;
        },
        20))
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_EQ(TestSupport::LogLines().filter(QStringLiteral("Reloaded 1 named clipboards")).size(), 1);

    ASSERT_TRUE(
        RunMacroInX11EngineNamedClipboards(runs, 11, QStringLiteral("Unstash It"), QStringLiteral("Log: Unstashed")));
    QProcess reader;
    reader.start(OutsideProgram("xclip"), {QStringLiteral("-display"), display, QStringLiteral("-selection"),
                                           QStringLiteral("clipboard"), QStringLiteral("-o")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return reader.state() == QProcess::NotRunning; }, 10));
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()), QStringLiteral("Rewritten"));

    XNotificationCenter::RemoveEveryCocoaObserver(&changes);
    owner.kill();
    owner.waitForFinished();
    EXPECT_TRUE(engine.Quit());
}
