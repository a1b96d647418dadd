// Two engine programs on the loopback interface: one started as a user's session starts it on the
// private X server, receiving clipboards through its web server over HTTP and HTTPS; the other, on
// a simulated desktop with a HOME and session bus of its own, starts with clipboards queued for
// the first in its history file and delivers them. Last, the other way round: the engine on the
// X server sends what the user picks in its clipboard switcher to one on a simulated desktop.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QCryptographicHash>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "MFramework/XClipboardHistory.h"
#include "OutsidePrograms.h"
#include "Platform/Clock.h"
#include "Platform/Folders.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Platform.h"
#include "AccessibleTestApplication.h"
#include "PrivateKeyring.h"
#include "RealRunSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "MFramework/XClipboardDataSet.h"
#include "XCAF/XPropertyList.h"

namespace
{

// Two consecutive ports nobody listens on now.
int FreePortPair()
{
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        QTcpServer first;
        QTcpServer second;
        if (first.listen(QHostAddress::Any, 0) && first.serverPort() < 65535 &&
            second.listen(QHostAddress::Any, quint16(first.serverPort() + 1)))
            return first.serverPort();
    }
    return 0;
}

// The receiving engine's web server: plain on this port, TLS on the next. Chosen free once per
// test process, since test processes of this program run side by side.
int ReceiverPort()
{
    static const int port = FreePortPair();
    return port;
}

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

// The hexadecimal SHA-256 of the certificate the server on `port` presents, as any TLS client
// sees it; empty while it presents none (a receiver closes its first secure connection while it
// makes its identity).
QByteArray PresentedIdentity(int port)
{
    QSslSocket socket;
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(port));
    TestSupport::RunMainLoopUntil(
        [&] { return socket.isEncrypted() || socket.state() == QAbstractSocket::UnconnectedState; }, 10);
    if (!socket.isEncrypted())
        return {};
    return socket.peerCertificate().digest(QCryptographicHash::Sha256).toHex();
}

// Until the receiver presents an identity; its digest.
QByteArray WaitForIdentity(int port)
{
    QByteArray digest;
    TestSupport::RunMainLoopUntil([&] { return !(digest = PresentedIdentity(port)).isEmpty(); }, 30);
    return digest;
}

// The sender's engine preferences, written by python3's plistlib as another program would: the
// destination "desk" on the loopback interface, at `port` under `portKey` ("port" plain, "ports"
// secure).
::testing::AssertionResult WriteSenderPreferences(const QString& configHome, const QString& debug,
                                                  const QString& portKey = QStringLiteral("port"),
                                                  int port = ReceiverPort())
{
    const QString folder = configHome + QStringLiteral("/com.tollmere.quavrel");
    QDir().mkpath(folder);
    QProcess python;
    python.start(TestSupport::OutsideProgram("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import plistlib, sys, time\n"
                                 "record = {'name': 'desk', 'host': '127.0.0.1', sys.argv[4]: int(sys.argv[2]),\n"
                                 "          'when': time.time()}\n"
                                 "with open(sys.argv[1], 'wb') as f:\n"
                                 "    plistlib.dump({'ClipboardDestinations': {'desk': record}, 'Debug': sys.argv[3],\n"
                                 "                   'SaveClipboardHistory': True},\n"
                                 "                  f, fmt=plistlib.FMT_BINARY)\n"),
                  folder + QStringLiteral("/com.tollmere.quavrel.engine.plist"), QString::number(port), debug,
                  portKey});
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        return ::testing::AssertionFailure() << python.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

// The sender's engine preferences as the sender last saved them.
QVariantMap SenderPreferences(const QString& configHome)
{
    QFile file(configHome + QStringLiteral("/com.tollmere.quavrel/com.tollmere.quavrel.engine.plist"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return PlistDictionary(PlistFromData(file.readAll()).value_or(QVariant())).value_or(QVariantMap());
}

// Clipboards copied in this process, each queued for "desk", saved as the engine saves its
// history, then moved to `dataHome` (over what is there): this process's own history stays empty.
::testing::AssertionResult WriteSenderHistory(const QString& dataHome,
                                              const QStringList& texts = {QStringLiteral("sent first"),
                                                                          QStringLiteral("sent newest")})
{
    auto pasteboard = std::make_shared<Platform::MemoryPasteboard>();
    Platform::XPasteboard::Install(pasteboard);
    XClipboardHistory::ResetForTesting();
    QVPreferences::SetBoolean(QVPreferences::kSaveClipboardHistoryID, true);
    for (const QString& text : texts)
    {
        if (!pasteboard->Write({{Platform::Utf8TextMimeType(), text.toUtf8()}}).ok())
            return ::testing::AssertionFailure() << "the memory clipboard refused a write";
        XClipboardHistory::Sync();
        XClipboardHistory::Send(XClipboardHistory::Get(0), QStringLiteral("desk"));
    }
    XClipboardHistory::Stop();
    const QString path = XClipboardHistory::HistoryFilePath();
    const QString relative = QDir(Platform::DataHomeFolder()).relativeFilePath(path);
    const QString target = dataHome + u'/' + relative;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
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

// The receiving engine: the test's HOME and bus, its web server on the receiving ports, the
// clipboards it receives put on its display's clipboard.
::testing::AssertionResult StartReceiver(TestSupport::EngineOnX11& receiver)
{
    QVPreferences::SetBoolean(QVPreferences::kWebServerEnabledID, true);
    QVPreferences::Set(QVPreferences::kWebServerHTTPPortID, uint32_t(ReceiverPort()));
    QVPreferences::SetBoolean(QVPreferences::kWebServerReplaceCurrentClipboardID, true);
    QVPreferences::SetBoolean(QVPreferences::kWebServerReceiveClipboardsID, true);
    if (::testing::AssertionResult started = TestSupport::StartEngineOnX11(
            receiver, {.fixture = QStringLiteral("Engine/EngineMacros.plist")}, QStringLiteral("WebServer"));
        !started)
        return started;
    if (::testing::AssertionResult launched = receiver.WaitUntilLaunched(); !launched)
        return launched;
    if (!TestSupport::RunMainLoopUntil([] { return Listening(ReceiverPort()); }, 20))
        return ::testing::AssertionFailure() << "the receiver does not listen on " << ReceiverPort();
    return ::testing::AssertionSuccess();
}

// The sending engine's HOME, with a session bus of its own.
class SendingHome
{
public:
    explicit SendingHome(const QString& name = QStringLiteral("sending-engine")) : mHome(QDir::tempPath() + u'/' + name)
    {
        QDir(mHome).removeRecursively();
        for (const char* sub : {"config", "data", "state", "cache"})
            QDir().mkpath(mHome + u'/' + QString::fromLatin1(sub));
    }
    ~SendingHome()
    {
        if (mBus.state() != QProcess::NotRunning)
        {
            mBus.terminate();
            mBus.waitForFinished();
        }
        QDir(mHome).removeRecursively();
    }
    SendingHome(const SendingHome&) = delete;
    SendingHome& operator=(const SendingHome&) = delete;

    QString Config() const { return mHome + QStringLiteral("/config"); }
    QString Data() const { return mHome + QStringLiteral("/data"); }
    QString LogFile() const { return mHome + QStringLiteral("/state/Quavrel/Engine.log"); }
    QStringList LogLines() const { return TestSupport::LogLinesOf(LogFile()); }
    // The log's lines from line `from` on that contain `text`.
    qsizetype LinesWith(const QString& text, qsizetype from = 0) const
    {
        const QStringList lines = LogLines().mid(from);
        return std::count_if(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(text); });
    }

    // The history file an engine of this HOME saves.
    QString HistoryFile() const
    {
        return Data() + u'/' + QDir(Platform::DataHomeFolder()).relativeFilePath(XClipboardHistory::HistoryFilePath());
    }

    // Starts the engine program on a simulated desktop in this HOME and waits for it to say it
    // started: from then its first attempt to send is five seconds away.
    ::testing::AssertionResult StartSender(TestSupport::StartedEngine& sender)
    {
        if (mBus.state() == QProcess::NotRunning)
        {
            mBus.start(TestSupport::OutsideProgram("dbus-daemon"),
                       {TestSupport::PrivateBusConfigArgument(), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
            TestSupport::RunMainLoopUntil([&] { return mBus.canReadLine() || mBus.state() == QProcess::NotRunning; },
                                          20);
            mBusAddress = QString::fromUtf8(mBus.readLine()).trimmed();
        }
        if (mBusAddress.isEmpty())
            return ::testing::AssertionFailure() << "the sender's session bus did not start";
        QProcessEnvironment environment = TestSupport::EngineStartEnvironment();
        environment.insert(QStringLiteral("HOME"), mHome);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Config());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Data());
        environment.insert(QStringLiteral("XDG_STATE_HOME"), mHome + QStringLiteral("/state"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), mHome + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), mBusAddress);
        const qsizetype from = LogLines().size();
        sender.process.setProcessEnvironment(environment);
        sender.process.setProcessChannelMode(QProcess::ForwardedChannels);
        sender.process.start(TestSupport::EngineProgram(), {QStringLiteral("--desktop=simulated")});
        if (!sender.process.waitForStarted(10000))
            return ::testing::AssertionFailure() << "the sending engine did not start";
        TestSupport::RunMainLoopUntil(
            [&] {
                return sender.process.state() != QProcess::Running ||
                       LinesWith(QStringLiteral("Quavrel Engine started"), from) > 0;
            },
            40);
        if (sender.process.state() != QProcess::Running || LinesWith(QStringLiteral("Quavrel Engine started"), from) == 0)
            return ::testing::AssertionFailure() << LogLines().join(u'\n').toStdString();
        return ::testing::AssertionSuccess();
    }

    // Asks the sending engine to quit, as a session ends, and waits for it.
    static ::testing::AssertionResult Quit(TestSupport::StartedEngine& sender)
    {
        sender.process.terminate();
        if (TestSupport::RunMainLoopUntil([&] { return sender.process.state() == QProcess::NotRunning; }, 40))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the sending engine did not quit";
    }

private:
    QString mHome;
    QProcess mBus;
    QString mBusAddress;
};

// One preference domain of an engine's HOME, written by python3's plistlib as another program
// would, from `json` (an object).
::testing::AssertionResult WriteDomain(const QString& configHome, const QString& domain, const QByteArray& json)
{
    const QString folder = configHome + QStringLiteral("/com.tollmere.quavrel");
    QDir().mkpath(folder);
    QProcess python;
    python.start(TestSupport::OutsideProgram("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, plistlib, sys\n"
                                 "with open(sys.argv[1], 'wb') as f:\n"
                                 "    plistlib.dump(json.loads(sys.argv[2]), f, fmt=plistlib.FMT_BINARY)\n"),
                  folder + QStringLiteral("/com.tollmere.quavrel.") + domain + QStringLiteral(".plist"),
                  QString::fromUtf8(json)});
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        return ::testing::AssertionFailure() << python.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

// Every element of the program titled `title`, as the walk finds them now.
QList<XAXUIElement> ElementsTitled(qint64 pid, const QString& title)
{
    QList<std::pair<QString, XAXUIElement>> elements;
    TestSupport::WalkElements(XAXApplicationElement(pid), 0, elements);
    QList<XAXUIElement> found;
    for (const auto& [name, element] : elements)
        if (name == title)
            found.append(element);
    return found;
}

// Every element of the program whose value (a text field's text) is `value`.
QList<XAXUIElement> ElementsValued(qint64 pid, const QString& value)
{
    QList<std::pair<QString, XAXUIElement>> elements;
    TestSupport::WalkElements(XAXApplicationElement(pid), 0, elements);
    QList<XAXUIElement> found;
    for (const auto& [name, element] : elements)
        if (element.GetAttributeValueAsString(QStringLiteral("AXValue")) == value)
            found.append(element);
    return found;
}

std::optional<QPointF> PlaceOf(const XAXUIElement& element)
{
    QPointF position;
    QSizeF size;
    if (!element.GetPosition(position) || !element.GetSize(size) || size.isEmpty())
        return std::nullopt;
    return position;
}

void ForgetReceiverPreferences()
{
    QVPreferences::Remove(QVPreferences::kWebServerEnabledID);
    QVPreferences::Remove(QVPreferences::kWebServerHTTPPortID);
    QVPreferences::Remove(QVPreferences::kWebServerReplaceCurrentClipboardID);
    QVPreferences::Remove(QVPreferences::kWebServerReceiveClipboardsID);
    QVPreferences::Remove(QVPreferences::kSaveClipboardHistoryID);
}

} // namespace

TEST(ClipboardSenderReal, QueuedClipboardsReachAnotherEngine)
{
    QV_PRIVATE_X_SERVER(display, true);
    QV_REQUIRE_PRIVATE_BUS();

    // The receiver's history starts empty.
    QFile::remove(XClipboardHistory::HistoryFilePath());
    SendingHome home;
    ASSERT_TRUE(WriteSenderHistory(home.Data()));
    ASSERT_TRUE(WriteSenderPreferences(home.Config(), QStringLiteral("ClipboardTransfer EngineServices")));
    TestSupport::EngineOnX11 receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    TestSupport::StartedEngine sender;
    ASSERT_TRUE(home.StartSender(sender));

    QByteArray pasted;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] {
        pasted = PasteOn(display);
        return pasted == "sent newest" || sender.process.state() != QProcess::Running;
    }, 10)) << pasted.toStdString() << "\n" << home.LogLines().join(u'\n').toStdString();
    EXPECT_EQ(pasted, "sent newest");
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return home.LinesWith(QStringLiteral("ClipboardTransfer success desk")) > 0; }, 10))
        << home.LogLines().join(u'\n').toStdString();

    ASSERT_TRUE(SendingHome::Quit(sender));
    ASSERT_TRUE(receiver.Quit());
    EXPECT_EQ(ReceivedInHistoryFile(), (QStringList{QStringLiteral("sent newest"), QStringLiteral("sent first")}));
    ForgetReceiverPreferences();
}

// Over TLS: the first delivery keeps the identity the receiver presented; after the receiver
// comes back with an identity of its own making anew (its identity file gone), the sender, started
// again, refuses it and tries again on its schedule, and nothing reaches the receiver.
TEST(ClipboardSenderReal, ASecureDeliveryKeepsTheReceiversIdentityAndRefusesANewOne)
{
    QV_REQUIRE_PRIVATE_KEYRING();
    QV_PRIVATE_X_SERVER(display, true);

    // The receiver's history starts empty.
    QFile::remove(XClipboardHistory::HistoryFilePath());
    SendingHome home;
    ASSERT_TRUE(WriteSenderHistory(home.Data()));
    ASSERT_TRUE(WriteSenderPreferences(home.Config(), QStringLiteral("ClipboardTransfer EngineServices"),
                                       QStringLiteral("ports"), ReceiverPort() + 1));
    const QString identityFile = QVPreferences::FilePath(QStringLiteral("Quavrel Web Server Identity.p12"));
    QFile::remove(identityFile);
    QByteArray first;
    {
        TestSupport::EngineOnX11 receiver;
        ASSERT_TRUE(StartReceiver(receiver));
        first = WaitForIdentity(ReceiverPort() + 1);
        ASSERT_FALSE(first.isEmpty()) << "the receiver never presented an identity";

        TestSupport::StartedEngine sender;
        ASSERT_TRUE(home.StartSender(sender));
        QByteArray pasted;
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] {
            pasted = PasteOn(display);
            return pasted == "sent newest" || sender.process.state() != QProcess::Running;
        }, 10)) << pasted.toStdString() << "\n" << home.LogLines().join(u'\n').toStdString();
        // The log reaches its file a little after the delivery.
        const QString pinned = QStringLiteral("desk is known by its identity ") + QString::fromLatin1(first);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil(
            [&] {
                return home.LinesWith(QStringLiteral("ClipboardTransfer success desk")) > 0 &&
                       home.LinesWith(pinned) > 0;
            },
            10))
            << home.LogLines().join(u'\n').toStdString();
        EXPECT_EQ(home.LinesWith(pinned), 1);
        ASSERT_TRUE(SendingHome::Quit(sender));
        ASSERT_TRUE(receiver.Quit());
    }
    const QVariantMap desk = PlistDictionary(PlistDictionary(SenderPreferences(home.Config())
                                                                 .value(QStringLiteral("ClipboardDestinations")))
                                                 .value_or(QVariantMap())
                                                 .value(QStringLiteral("desk")))
                                 .value_or(QVariantMap());
    EXPECT_EQ(PlistString(desk.value(QStringLiteral("certificateSHA256"))), QString::fromLatin1(first));

    // The receiver makes itself a new identity; the sender has another clipboard for it.
    ASSERT_TRUE(QFile::remove(identityFile));
    TestSupport::EngineOnX11 receiver;
    ASSERT_TRUE(StartReceiver(receiver));
    const QByteArray second = WaitForIdentity(ReceiverPort() + 1);
    ASSERT_FALSE(second.isEmpty()) << "the receiver never presented its new identity";
    ASSERT_NE(second, first);
    ASSERT_TRUE(WriteSenderHistory(home.Data(), {QStringLiteral("never received")}));
    const qsizetype from = home.LogLines().size();
    TestSupport::StartedEngine sender;
    ASSERT_TRUE(home.StartSender(sender));
    const QString refused = QStringLiteral("desk presented another identity (") + QString::fromLatin1(second) +
                            QStringLiteral(", expected ") + QString::fromLatin1(first) + QStringLiteral("): not sent");
    // Refused at five seconds, then again when the schedule says (five seconds on).
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] {
            return home.LinesWith(QStringLiteral("ClipboardTransferfail desk"), from) >= 2 ||
                   sender.process.state() != QProcess::Running;
        },
        30))
        << home.LogLines().mid(from).join(u'\n').toStdString();
    EXPECT_GE(home.LinesWith(refused, from), 2) << home.LogLines().mid(from).join(u'\n').toStdString();
    EXPECT_EQ(home.LinesWith(QStringLiteral("ClipboardTransfer success desk"), from), 0);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] {
        return PlistInteger(PlistDictionary(SenderPreferences(home.Config()).value(QStringLiteral("ClipboardRetries")))
                                .value_or(QVariantMap())
                                .value(QStringLiteral("desk")))
                   .value_or(0) >= 2;
    }, 10)) << "the failures were not counted where a restart finds them";
    EXPECT_NE(PasteOn(display), "never received");

    ASSERT_TRUE(SendingHome::Quit(sender));
    ASSERT_TRUE(receiver.Quit());
    // The one identity kept is still the first.
    const QVariantMap kept = PlistDictionary(PlistDictionary(SenderPreferences(home.Config())
                                                                 .value(QStringLiteral("ClipboardDestinations")))
                                                 .value_or(QVariantMap())
                                                 .value(QStringLiteral("desk")))
                                 .value_or(QVariantMap());
    EXPECT_EQ(PlistString(kept.value(QStringLiteral("certificateSHA256"))), QString::fromLatin1(first));
    EXPECT_EQ(ReceivedInHistoryFile(), (QStringList{QStringLiteral("sent newest"), QStringLiteral("sent first")}));
    ForgetReceiverPreferences();
    QFile::remove(identityFile);
}

// The user's way: the sending engine runs on the private X server as a session starts it; xdotool
// opens its clipboard history switcher with the hot key of its macro file, a screen reader finds
// the rows, a click selects one and another clicks Send, and in the sheet that shows the
// destination the sheet's Send. The receiver, on a simulated desktop with a HOME and bus of its
// own, keeps what it received in its history file.
TEST(ClipboardSenderReal, TheSwitcherSendsTheSelectedClipboardThroughTheSheet)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility reader;
    ASSERT_TRUE(reader) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    SendingHome receiving(QStringLiteral("receiving-engine"));
    ASSERT_TRUE(WriteDomain(receiving.Config(), QStringLiteral("editor"),
                            QStringLiteral("{\"WebServerEnabled\": true, \"WebServerHTTPPort\": %1, \"WebServerReceiveClipboards\": true}")
                                .arg(ReceiverPort())
                                .toUtf8()));
    ASSERT_TRUE(WriteDomain(receiving.Config(), QStringLiteral("engine"),
                            "{\"SaveClipboardHistory\": true, \"Debug\": \"WebServer\"}"));
    TestSupport::StartedEngine receiver;
    ASSERT_TRUE(receiving.StartSender(receiver));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return Listening(ReceiverPort()); }, 20))
        << receiving.LogLines().join(u'\n').toStdString();

    // The sender: this test's HOME, the destination known, the macros a fixture script wrote.
    QVPreferences::Set(QVPreferences::kClipboardDestinationsID,
                       QVariantMap{{QStringLiteral("desk"),
                                    QVariantMap{{QStringLiteral("name"), QStringLiteral("desk")},
                                                {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                                                {QStringLiteral("port"), qint64(ReceiverPort())},
                                                {QStringLiteral("when"),
                                                 double(QDateTime::currentMSecsSinceEpoch()) / 1000.0}}}});
    const QString macros = TestSupport::TestRoot() + QStringLiteral("/clipboard-switcher-macros.plist");
    const TestSupport::OutsideRun written = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("python3"),
        {QStringLiteral("-B"), TestSupport::Fixture(QStringLiteral("Engine/make-clipboard-switcher-macros.py")), macros});
    ASSERT_EQ(written.exitCode, 0) << written.output.toStdString();
    TestSupport::EngineOnX11 sender;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(sender, {.path = macros},
                                              QStringLiteral("ClipboardTransfer HExecuteActionListEntry")));
    ASSERT_TRUE(sender.WaitUntilLaunched());
    const qint64 pid = sender.Process().processId();
    XNotificationCenter::PostNotification(
        QStringLiteral("QV_ExecuteMacro"),
        QVariantMap{{QStringLiteral("UID"), QStringLiteral("5A1E4B00-0000-4000-8000-000000000020")}});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return TestSupport::LogLines().filter(QStringLiteral("Log: Seeded")).size() > 0; },
                                              20))
        << TestSupport::LogLines().join(u'\n').toStdString();

    // F6 opens the switcher; a click on a row selects it, and Send asks where to.
    ASSERT_EQ(TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xdotool"), {QStringLiteral("key"), QStringLiteral("F6")})
                  .exitCode,
              0);
    std::optional<XAXUIElement> row;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] {
            row = TestSupport::ElementTitled(pid, QStringLiteral("pasted words"));
            return row && PlaceOf(*row);
        },
        20))
        << "no row a screen reader can find";
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *row));
    const QList<XAXUIElement> switcherSend = ElementsTitled(pid, QStringLiteral("Send"));
    ASSERT_EQ(switcherSend.size(), 1);
    const std::optional<QPointF> switcherSendPlace = PlaceOf(switcherSend.front());
    ASSERT_TRUE(switcherSendPlace);
    ASSERT_TRUE(TestSupport::ClickOnElement(display, switcherSend.front()));

    // The sheet lists the destination, marked as one reached without encryption; being the only
    // one, it is chosen already.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return !ElementsValued(pid, QStringLiteral("desk (\u26A0)")).isEmpty(); }, 20))
        << "the sheet shows no row for the destination";
    std::optional<XAXUIElement> sheetSend;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] {
            for (const XAXUIElement& button : ElementsTitled(pid, QStringLiteral("Send")))
                if (const std::optional<QPointF> place = PlaceOf(button); place && *place != *switcherSendPlace)
                    sheetSend = button;
            return sheetSend.has_value();
        },
        20))
        << "the sheet has no Send button";
    const qsizetype before = TestSupport::LogLines().size();
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *sheetSend));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return TestSupport::LogLines().mid(before).filter(QStringLiteral("ClipboardTransfer success desk")).size() > 0; },
        20))
        << TestSupport::LogLines().mid(before).join(u'\n').toStdString();
    EXPECT_EQ(TestSupport::LogLines().mid(before).filter(QStringLiteral("ClipboardTransfer ClipboardSenderObject try desk (1 clipboards)")).size(), 1);
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kLastSentClipboardDestinationID), QStringLiteral("desk"));

    // What the receiver kept, read from its history file as an engine reads it.
    reader.Stop();
    ASSERT_TRUE(sender.Quit());
    ASSERT_TRUE(SendingHome::Quit(receiver));
    QFile::remove(XClipboardHistory::HistoryFilePath());
    QDir().mkpath(QFileInfo(XClipboardHistory::HistoryFilePath()).absolutePath());
    ASSERT_TRUE(QFile::copy(receiving.HistoryFile(), XClipboardHistory::HistoryFilePath()))
        << receiving.HistoryFile().toStdString();
    EXPECT_EQ(ReceivedInHistoryFile(), QStringList{QStringLiteral("pasted words")});
    QFile::remove(XClipboardHistory::HistoryFilePath());
    QVPreferences::Remove(QVPreferences::kClipboardDestinationsID);
    QVPreferences::Remove(QVPreferences::kLastSentClipboardDestinationID);
}
