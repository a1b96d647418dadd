// Two engine programs on the loopback interface: one started as a user's session starts it on the
// private X server, receiving clipboards through its web server; the other, on a simulated
// desktop with a HOME and session bus of its own, starts with clipboards queued for the first in
// its history file and delivers them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>

#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "MFramework/XClipboardHistory.h"
#include "OutsidePrograms.h"
#include "Platform/Clock.h"
#include "Platform/Folders.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Platform.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "MFramework/XClipboardDataSet.h"

namespace
{

constexpr int kReceiverPort = 4492;

QByteArray PasteOn(const QString& display)
{
    QProcess xclip;
    xclip.start(TestSupport::OutsideProgram("xclip"),
                {QStringLiteral("-display"), display, QStringLiteral("-selection"), QStringLiteral("clipboard"),
                 QStringLiteral("-o")});
    TestSupport::RunMainLoopUntil([&] { return xclip.state() == QProcess::NotRunning; }, 10);
    return xclip.readAllStandardOutput();
}

bool Listening(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    return socket.waitForConnected(1000);
}

// The sender's engine preferences, written by python3's plistlib as another program would.
::testing::AssertionResult WriteSenderPreferences(const QString& configHome, const QString& debug)
{
    const QString folder = configHome + QStringLiteral("/com.tollmere.quavrel");
    QDir().mkpath(folder);
    QProcess python;
    python.start(TestSupport::OutsideProgram("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import plistlib, sys, time\n"
                                 "record = {'name': 'desk', 'host': '127.0.0.1', 'port': int(sys.argv[2]),\n"
                                 "          'when': time.time()}\n"
                                 "with open(sys.argv[1], 'wb') as f:\n"
                                 "    plistlib.dump({'ClipboardDestinations': {'desk': record}, 'Debug': sys.argv[3],\n"
                                 "                   'SaveClipboardHistory': True},\n"
                                 "                  f, fmt=plistlib.FMT_BINARY)\n"),
                  folder + QStringLiteral("/com.tollmere.quavrel.engine.plist"), QString::number(kReceiverPort), debug});
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        return ::testing::AssertionFailure() << python.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

// Two clipboards copied in this process, both queued for "desk", saved as the engine saves its
// history, then moved to `dataHome`: this process's own history stays empty.
::testing::AssertionResult WriteSenderHistory(const QString& dataHome)
{
    auto pasteboard = std::make_shared<Platform::MemoryPasteboard>();
    Platform::XPasteboard::Install(pasteboard);
    XClipboardHistory::ResetForTesting();
    QVPreferences::SetBoolean(QVPreferences::kSaveClipboardHistoryID, true);
    for (const char* text : {"sent first", "sent newest"})
    {
        if (!pasteboard->Write({{Platform::Utf8TextMimeType(), QByteArray(text)}}).ok())
            return ::testing::AssertionFailure() << "the memory clipboard refused a write";
        XClipboardHistory::Sync();
        XClipboardHistory::Send(XClipboardHistory::Get(0), QStringLiteral("desk"));
    }
    XClipboardHistory::Stop();
    const QString path = XClipboardHistory::HistoryFilePath();
    const QString relative = QDir(Platform::DataHomeFolder()).relativeFilePath(path);
    const QString target = dataHome + u'/' + relative;
    QDir().mkpath(QFileInfo(target).absolutePath());
    const bool moved = QFile::rename(path, target) || (QFile::copy(path, target) && QFile::remove(path));
    XClipboardHistory::ResetForTesting();
    Platform::XPasteboard::Install(nullptr);
    if (!moved)
        return ::testing::AssertionFailure() << "the history file " << path.toStdString() << " was not moved";
    return ::testing::AssertionSuccess();
}

// The texts of the received clipboards in this HOME's history file, newest first, read back as
// the engine reads it at start.
QStringList ReceivedInHistoryFile()
{
    auto pasteboard = std::make_shared<Platform::MemoryPasteboard>();
    Platform::XPasteboard::Install(pasteboard);
    XClipboardHistory::ResetForTesting();
    XClipboardHistory::Load();
    QStringList texts;
    for (int i = 0; i < XClipboardHistory::Count(); ++i)
        if (XClipboardHistory::IsReceived(i))
            texts << XClipboardHistory::Get(i)->PlainText().value_or(QString());
    XClipboardHistory::ResetForTesting();
    Platform::XPasteboard::Install(nullptr);
    return texts;
}

} // namespace

TEST(ClipboardSenderReal, QueuedClipboardsReachAnotherEngine)
{
    QV_PRIVATE_X_SERVER(display, true);
    QV_REQUIRE_PRIVATE_BUS();

    // The sending engine's HOME.
    const QString home = QDir::tempPath() + QStringLiteral("/sending-engine");
    QDir(home).removeRecursively();
    for (const char* sub : {"config", "data", "state", "cache"})
        ASSERT_TRUE(QDir().mkpath(home + u'/' + QString::fromLatin1(sub)));
    ASSERT_TRUE(WriteSenderHistory(home + QStringLiteral("/data")));
    ASSERT_TRUE(WriteSenderPreferences(home + QStringLiteral("/config"), QStringLiteral("ClipboardTransfer EngineServices")));

    // The receiving engine: the test's HOME and bus, its web server on the receiving port.
    QVPreferences::SetBoolean(QVPreferences::kWebServerEnabledID, true);
    QVPreferences::Set(QVPreferences::kWebServerHTTPPortID, uint32_t(kReceiverPort));
    QVPreferences::SetBoolean(QVPreferences::kWebServerReplaceCurrentClipboardID, true);
    TestSupport::EngineOnX11 receiver;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(receiver, {.fixture = QStringLiteral("Engine/EngineMacros.plist")},
                                              QStringLiteral("WebServer")));
    ASSERT_TRUE(receiver.WaitUntilLaunched());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return Listening(kReceiverPort); }, 20));

    QProcess bus;
    bus.start(TestSupport::OutsideProgram("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return bus.canReadLine() || bus.state() == QProcess::NotRunning; }, 20));
    const QString busAddress = QString::fromUtf8(bus.readLine()).trimmed();
    ASSERT_FALSE(busAddress.isEmpty());
    QProcessEnvironment environment = TestSupport::EngineStartEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    TestSupport::StartedEngine sender;
    sender.process.setProcessEnvironment(environment);
    sender.process.setProcessChannelMode(QProcess::ForwardedChannels);
    sender.process.start(TestSupport::EngineProgram(), {QStringLiteral("--desktop=simulated")});
    ASSERT_TRUE(sender.process.waitForStarted(10000));
    const QString senderLog = home + QStringLiteral("/state/Quavrel/Engine.log");
    const auto senderLines = [&] { return TestSupport::LogLinesOf(senderLog); };

    // Started: from here the sender's first attempt is five seconds away.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] {
        const QStringList lines = senderLines();
        return sender.process.state() != QProcess::Running ||
               std::any_of(lines.begin(), lines.end(),
                           [](const QString& line) { return line.startsWith(QStringLiteral("Quavrel Engine started")); });
    }, 40)) << senderLines().join(u'\n').toStdString();
    ASSERT_EQ(sender.process.state(), QProcess::Running) << senderLines().join(u'\n').toStdString();

    QByteArray pasted;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] {
        pasted = PasteOn(display);
        return pasted == "sent newest" || sender.process.state() != QProcess::Running;
    }, 10)) << pasted.toStdString() << "\n" << senderLines().join(u'\n').toStdString();
    EXPECT_EQ(pasted, "sent newest");
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] {
        const QStringList lines = senderLines();
        return std::any_of(lines.begin(), lines.end(), [](const QString& line) {
            return line.contains(QStringLiteral("ClipboardTransfer success desk"));
        });
    }, 10)) << senderLines().join(u'\n').toStdString();

    sender.process.terminate();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return sender.process.state() == QProcess::NotRunning; }, 40));
    ASSERT_TRUE(receiver.Quit());
    EXPECT_EQ(ReceivedInHistoryFile(), (QStringList{QStringLiteral("sent newest"), QStringLiteral("sent first")}));
    bus.terminate();
    bus.waitForFinished();
    QDir(home).removeRecursively();
    QVPreferences::Remove(QVPreferences::kWebServerEnabledID);
    QVPreferences::Remove(QVPreferences::kWebServerHTTPPortID);
    QVPreferences::Remove(QVPreferences::kWebServerReplaceCurrentClipboardID);
    QVPreferences::Remove(QVPreferences::kSaveClipboardHistoryID);
}
