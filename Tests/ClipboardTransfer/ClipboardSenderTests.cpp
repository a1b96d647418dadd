// The sender against a receiver of the test's own on the loopback interface, which answers,
// holds its answer or refuses on demand. Time is the test clock's.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "ClipboardTransfer/ClipboardDestinations.h"
#include "ClipboardTransfer/ClipboardSender.h"
#include "ClipboardTransfer/ServiceBrowser.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "MFramework/XClipboardDataSet.h"
#include "OutsidePrograms.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/Clock.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/SoundPlayer.h"
#include "TestSupport.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{

constexpr double kSenderTest1970To2001 = 978307200.0;

// One request as the receiver read it.
struct ReceivedPost
{
    QByteArray head;
    QByteArray body;
};

// A self-signed key and certificate of the kind a receiving engine makes for itself.
struct ReceiverIdentity
{
    QSslCertificate certificate;
    QSslKey key;
    QByteArray SHA256() const { return certificate.digest(QCryptographicHash::Sha256).toHex(); }
};

std::optional<ReceiverIdentity> MakeIdentity(const QString& commonName)
{
    QTemporaryDir folder;
    const QString key = folder.filePath(QStringLiteral("key.pem"));
    const QString certificate = folder.filePath(QStringLiteral("certificate.pem"));
    QProcess openssl;
    openssl.start(TestSupport::OutsideProgram("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=") + commonName, QStringLiteral("-keyout"), key, QStringLiteral("-out"),
                   certificate});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return std::nullopt;
    QFile keyFile(key), certificateFile(certificate);
    if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    ReceiverIdentity identity{QSslCertificate(certificateFile.readAll()), QSslKey(keyFile.readAll(), QSsl::Rsa)};
    if (identity.certificate.isNull() || identity.key.isNull())
        return std::nullopt;
    return identity;
}

// Plain, or TLS with an identity.
class ReceiverListener : public QTcpServer
{
public:
    std::optional<ReceiverIdentity> identity;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!identity)
        {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor))
        {
            delete socket;
            return;
        }
        socket->setLocalCertificate(identity->certificate);
        socket->setPrivateKey(identity->key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        addPendingConnection(socket);
        socket->startServerEncryption();
    }
};

// Reads whole requests and answers each with `status`, or keeps the answer back while `hold`.
class LoopbackReceiver
{
public:
    explicit LoopbackReceiver(std::optional<ReceiverIdentity> identity = std::nullopt)
    {
        mServer.identity = std::move(identity);
        mServer.listen(QHostAddress::LocalHost);
        QObject::connect(&mServer, &QTcpServer::newConnection, &mServer, [this] {
            while (QTcpSocket* socket = mServer.nextPendingConnection())
            {
                auto* buffer = new QByteArray;
                QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray head = buffer->left(end);
                    qsizetype length = 0;
                    for (const QByteArray& line : head.split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    if (buffer->size() < end + 4 + length)
                        return;
                    posts.push_back({head, buffer->mid(end + 4, length)});
                    buffer->clear();
                    mWaiting.push_back(socket);
                    if (!hold)
                        AnswerAll();
                });
            }
        });
    }
    int Port() const { return mServer.serverPort(); }
    void AnswerAll()
    {
        for (QTcpSocket* socket : mWaiting)
        {
            const QByteArray reason = status == 404 ? "Not Found" : "OK";
            socket->write("HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n" + extraHeaders +
                          "Content-Length: 2\r\nConnection: close\r\n\r\nno");
            socket->disconnectFromHost();
        }
        mWaiting.clear();
    }
    // Connections are refused from now on, at the same port.
    void Refuse() { mServer.close(); }

    int status = 200;
    QByteArray extraHeaders;
    bool hold = false;
    std::vector<ReceivedPost> posts;

private:
    ReceiverListener mServer;
    std::vector<QTcpSocket*> mWaiting;
};

class ClipboardSenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::PrivateBus());
        mPasteboard = std::make_shared<Platform::MemoryPasteboard>();
        Platform::XPasteboard::Install(mPasteboard);
        mSounds = std::make_shared<Platform::SimulatedSoundPlayer>();
        Platform::SoundPlayer::Install(mSounds);
        QVPreferences::Remove(QVPreferences::kClipboardDestinationsID);
        QVPreferences::Remove(QVPreferences::kClipboardRetriesID);
        QVPreferences::Remove(QVPreferences::kSilenceClipboardSoundsID);
        ServiceBrowser::Install(std::make_shared<SimulatedServiceBrowser>());
    }
    void TearDown() override
    {
        if (ClipboardSender::IsStarted())
            ClipboardSender::Stop();
        if (ClipboardDestinations::IsStarted())
            ClipboardDestinations::Stop();
        ServiceBrowser::Install(nullptr);
        Platform::SoundPlayer::Install(nullptr);
        Platform::XPasteboard::Install(nullptr);
        XClipboardHistory::ResetForTesting();
        QVPreferences::Remove(QVPreferences::kClipboardRetriesID);
        QVPreferences::Remove(QVPreferences::kSilenceClipboardSoundsID);
    }

    // Another application copies `text`, and the user sends it to `destination`.
    void Queue(const QString& text, const QString& destination)
    {
        ASSERT_TRUE(mPasteboard->Write({{Platform::Utf8TextMimeType(), text.toUtf8()}}).ok());
        XClipboardHistory::Sync();
        XClipboardHistory::Send(XClipboardHistory::Get(0), destination);
    }

    // The destinations known before the engine starts: name → port on the loopback interface.
    void Known(const std::map<QString, int>& ports, bool secure = false)
    {
        QVariantMap table;
        const double now = Platform::Clock::Get().AbsoluteTime() + kSenderTest1970To2001;
        for (const auto& [name, port] : ports)
            table.insert(name, QVariantMap{{QStringLiteral("name"), name},
                                           {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                                           {secure ? QStringLiteral("ports") : QStringLiteral("port"), qint64(port)},
                                           {QStringLiteral("when"), now}});
        QVPreferences::Set(QVPreferences::kClipboardDestinationsID, table);
    }

    void StartEngineParts()
    {
        ClipboardSender::Start();
        ClipboardDestinations::Start();
    }

    static std::shared_ptr<ClipboardSenderObject> Sender() { return ClipboardSender::Current(); }
    static qint64 Count(const QString& name)
    {
        return PlistInteger(Sender()->retries().value(name)).value_or(-1);
    }
    static QVariantMap SavedRetries()
    {
        return QVPreferences::GetDictionary(QVPreferences::kClipboardRetriesID).value_or(QVariantMap());
    }

    // Moves the clock and lets what came due run.
    void Advance(double seconds)
    {
        mClock.Advance(seconds);
        Settle();
    }
    static void Settle()
    {
        for (int round = 0; round < 3; ++round)
        {
            PerformCoalesced::WaitForQueue();
            QCoreApplication::sendPostedEvents();
        }
    }
    static bool Until(const std::function<bool()>& done)
    {
        return TestSupport::RunMainLoopUntil([&] {
            PerformCoalesced::WaitForQueue();
            return done();
        });
    }
    bool UntilCountIs(const QString& name, qint64 count)
    {
        return Until([&] { return Count(name) == count && !Sender()->isConnected(name); });
    }
    double Now() const { return Platform::Clock::Get().AbsoluteTime(); }

    static int LinesWith(const QString& text)
    {
        int n = 0;
        for (const QString& line : ScopedLogPreferences::Lines())
            n += line.contains(text) ? 1 : 0;
        return n;
    }

    TestSupport::ScopedTestClock mClock;
    ScopedLogPreferences mLogs{{{QStringLiteral("Debug"), QStringLiteral("ClipboardTransfer UserNotifications")}}};
    std::shared_ptr<Platform::MemoryPasteboard> mPasteboard;
    std::shared_ptr<Platform::SimulatedSoundPlayer> mSounds;
};

TEST(ClipboardSenderSchedule, WaitsGrowThenSettleAtSixHoursThenStop)
{
    const struct
    {
        qint64 before;
        std::optional<double> wait;
    } cases[] = {
        {0, 5.0},          {1, 7.5},     {2, 11.25},     {4, 25.3125},   {20, 5.0 * std::pow(1.5, 20)},
        {21, 21600.0},     {48, 21600.0}, {49, std::nullopt}, {200, std::nullopt},
    };
    for (const auto& c : cases)
    {
        const std::optional<double> wait = ClipboardSenderObject::DelayAfterFailures(c.before);
        ASSERT_EQ(wait.has_value(), c.wait.has_value()) << c.before;
        if (wait)
        {
            EXPECT_DOUBLE_EQ(*wait, *c.wait) << c.before;
        }
    }
}

// Only a status line is an answer; its header's end is where reading stops.
TEST(ClipboardSenderAnswer, AStatusLineIsAnAnswerAndAHeaderEndEndsIt)
{
    const struct
    {
        const char* start;
        bool statusLine;
        bool headerEnded;
        int status;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nno", true, true, 200},
        {"HTTP/1.0 404 Not Found\r\nServer: x\r\n", true, false, 404},
        {"HTTP/1.1 302 Found\n\n", true, true, 302},
        {"HTTP/1.1 200 OK", false, false, 0},
        {"HTTP/1.1 2x0 OK\r\n\r\n", false, false, 0},
        {"HTTP/1.1\r\n\r\n", false, false, 0},
        {"SSH-2.0-OpenSSH\r\n\r\n", false, false, 0},
        {"\r\n\r\n", false, false, 0},
        {"", false, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        const ClipboardSenderAnswer answer = ClipboardSenderObject::ReadAnswer(QByteArray(c.start));
        EXPECT_EQ(answer.statusLine, c.statusLine);
        EXPECT_EQ(answer.headerEnded, c.headerEnded);
        EXPECT_EQ(answer.status, c.status);
    }
}

// A receiver that takes the connection and closes it without a word (as one does while it
// makes its identity) has not received anything.
TEST_F(ClipboardSenderTest, AConnectionClosedWithoutAnAnswerIsAFailure)
{
    QTcpServer closing;
    ASSERT_TRUE(closing.listen(QHostAddress::LocalHost));
    int accepted = 0;
    QObject::connect(&closing, &QTcpServer::newConnection, &closing, [&] {
        while (QTcpSocket* socket = closing.nextPendingConnection())
        {
            ++accepted;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->disconnectFromHost();
            });
        }
    });
    Known({{QStringLiteral("desk"), closing.serverPort()}});
    Queue(QStringLiteral("unheard"), QStringLiteral("desk"));
    StartEngineParts();
    Advance(5.0);
    ASSERT_TRUE(UntilCountIs(QStringLiteral("desk"), 1));
    EXPECT_EQ(accepted, 1);
    EXPECT_FALSE(XClipboardHistory::IsSent(0));
    EXPECT_EQ(LinesWith(QStringLiteral("ClipboardTransfer success")), 0);
    EXPECT_NEAR(*Sender()->tryAt(QStringLiteral("desk")) - Now(), 5.0, 0.01);
}

// Whatever the receiver answers, it answered: the clipboards arrived.
TEST_F(ClipboardSenderTest, AnyAnswerIsADeliveryWithSoundUnlessSilenced)
{
    const struct
    {
        int status;
        bool silenced;
    } cases[] = {{404, false}, {200, true}, {500, false}, {302, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.status);
        LoopbackReceiver receiver;
        receiver.status = c.status;
        // A redirect is not followed: its target would be a second delivery.
        LoopbackReceiver elsewhere;
        if (c.status == 302)
            receiver.extraHeaders = "Location: http://127.0.0.1:" + QByteArray::number(elsewhere.Port()) + "/clipboard/\r\n";
        QVPreferences::SetBoolean(QVPreferences::kSilenceClipboardSoundsID, c.silenced);
        Known({{QStringLiteral("desk"), receiver.Port()}});
        Queue(QStringLiteral("older ") + QString::number(c.status), QStringLiteral("desk"));
        Queue(QStringLiteral("newer ") + QString::number(c.status), QStringLiteral("desk"));
        mSounds->played.clear();
        const int notified = LinesWith(QStringLiteral("SentClipboard"));
        StartEngineParts();

        Advance(4.9);
        EXPECT_TRUE(receiver.posts.empty());
        Advance(0.1);
        ASSERT_TRUE(Until([&] { return XClipboardHistory::IsSent(0) && XClipboardHistory::IsSent(1); }));
        ASSERT_EQ(receiver.posts.size(), 1u);
        const ReceivedPost& post = receiver.posts[0];
        EXPECT_TRUE(post.head.startsWith("POST /clipboard/ HTTP/1.1\r\n")) << post.head.toStdString();
        EXPECT_TRUE(post.head.contains("Content-Type: application/binary\r\n")) << post.head.toStdString();
        EXPECT_TRUE(post.head.contains("Content-Length: " + QByteArray::number(post.body.size())));
        EXPECT_TRUE(post.body.startsWith("bplist00"));
        const QVariantList sets = PlistFromData(post.body).value_or(QVariant()).toList();
        EXPECT_EQ(sets.size(), 2);
        EXPECT_TRUE(Sender()->retries().isEmpty());
        EXPECT_EQ(mSounds->played.size(), c.silenced ? 0u : 1u);
        EXPECT_EQ(LinesWith(QStringLiteral("SentClipboard")), notified + 1);
        EXPECT_GE(LinesWith(QStringLiteral("ClipboardTransfer success desk")), 1);
        EXPECT_TRUE(elsewhere.posts.empty());

        ClipboardSender::Stop();
        ClipboardDestinations::Stop();
        XClipboardHistory::ResetForTesting();
    }
}

// A destination that keeps refusing, from a given count of earlier failures.
TEST_F(ClipboardSenderTest, ARefusalSchedulesTheNextAttemptOrGivesUp)
{
    const struct
    {
        qint64 before;
        std::optional<double> wait;
    } cases[] = {{4, 25.3125}, {21, 21600.0}, {49, std::nullopt}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.before);
        LoopbackReceiver receiver;
        const int port = receiver.Port();
        receiver.Refuse();
        Known({{QStringLiteral("desk"), port}});
        Queue(QStringLiteral("refused ") + QString::number(c.before), QStringLiteral("desk"));
        QVPreferences::Set(QVPreferences::kClipboardRetriesID, QVariantMap{{QStringLiteral("desk"), c.before}});
        const int abandoned = LinesWith(QStringLiteral("SentClipboardAbandonded"));
        StartEngineParts();
        Advance(5.0);
        if (c.wait)
        {
            ASSERT_TRUE(UntilCountIs(QStringLiteral("desk"), c.before + 1));
            EXPECT_NEAR(*Sender()->tryAt(QStringLiteral("desk")) - Now(), *c.wait, 0.01);
            EXPECT_EQ(PlistInteger(SavedRetries().value(QStringLiteral("desk"))), c.before + 1);
            // Still queued, no longer on its way.
            EXPECT_TRUE(XClipboardHistory::IsSending(0));
            EXPECT_FALSE(XClipboardHistory::IsSendingNow(0));
            EXPECT_FALSE(XClipboardHistory::IsSendingFailed(0));
            EXPECT_EQ(LinesWith(QStringLiteral("SentClipboardAbandonded")), abandoned);
        }
        else
        {
            ASSERT_TRUE(Until([&] { return LinesWith(QStringLiteral("SentClipboardAbandonded")) > abandoned; }));
            EXPECT_TRUE(Sender()->retries().isEmpty());
            EXPECT_TRUE(SavedRetries().isEmpty());
            EXPECT_FALSE(XClipboardHistory::IsSending(0));
            EXPECT_TRUE(XClipboardHistory::IsSendingFailed(0));
            EXPECT_FALSE(XClipboardHistory::AllSenders().count(QStringLiteral("desk")));
            EXPECT_GE(LinesWith(QStringLiteral("SendAbandonded")), 1);
        }
        ClipboardSender::Stop();
        ClipboardDestinations::Stop();
        XClipboardHistory::ResetForTesting();
    }
}

TEST_F(ClipboardSenderTest, OfTwoDueTogetherFewerFailuresGoFirstAndTheOtherAfterIt)
{
    LoopbackReceiver often, seldom;
    often.hold = seldom.hold = true;
    Known({{QStringLiteral("often"), often.Port()}, {QStringLiteral("seldom"), seldom.Port()}});
    Queue(QStringLiteral("for often"), QStringLiteral("often"));
    Queue(QStringLiteral("for seldom"), QStringLiteral("seldom"));
    QVPreferences::Set(QVPreferences::kClipboardRetriesID,
                       QVariantMap{{QStringLiteral("often"), qint64(3)}, {QStringLiteral("seldom"), qint64(1)}});
    StartEngineParts();
    Advance(5.0);
    ASSERT_TRUE(Until([&] { return seldom.posts.size() == 1; }));
    EXPECT_TRUE(Sender()->isConnected(QStringLiteral("seldom")));
    EXPECT_FALSE(Sender()->isConnected(QStringLiteral("often")));
    EXPECT_TRUE(often.posts.empty());
    seldom.AnswerAll();
    ASSERT_TRUE(Until([&] { return often.posts.size() == 1; }));
    often.AnswerAll();
    ASSERT_TRUE(Until([&] { return Sender()->retries().isEmpty(); }));
}

TEST_F(ClipboardSenderTest, AResolvedNameEndsTheWaitAtOnce)
{
    LoopbackReceiver receiver;
    const int port = receiver.Port();
    receiver.Refuse();
    Known({{QStringLiteral("desk"), port}});
    Queue(QStringLiteral("waiting"), QStringLiteral("desk"));
    QVPreferences::Set(QVPreferences::kClipboardRetriesID, QVariantMap{{QStringLiteral("desk"), qint64(30)}});
    StartEngineParts();
    Advance(5.0);
    ASSERT_TRUE(UntilCountIs(QStringLiteral("desk"), 31));
    EXPECT_NEAR(*Sender()->tryAt(QStringLiteral("desk")) - Now(), 21600.0, 0.01);

    // Back on the network, listening again.
    LoopbackReceiver back;
    ClipboardDestinations::Stop();
    Known({{QStringLiteral("desk"), back.Port()}});
    ClipboardDestinations::Start();
    XNotificationCenter::PostNotification(QStringLiteral("QV_NetServiceResolvedName"),
                                          QVariantMap{{QStringLiteral("ResolvedName"), QStringLiteral("desk")}});
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_FALSE(Sender()->tryAt(QStringLiteral("desk")));
    Advance(0.002);
    ASSERT_TRUE(Until([&] { return XClipboardHistory::IsSent(0); }));
    EXPECT_EQ(back.posts.size(), 1u);
}

TEST_F(ClipboardSenderTest, ARestartKeepsCountsOnlyForWhatIsStillQueuedAndTriesFromFiveSeconds)
{
    LoopbackReceiver receiver;
    Known({{QStringLiteral("desk"), receiver.Port()}});
    Queue(QStringLiteral("still queued"), QStringLiteral("desk"));
    QVPreferences::Set(QVPreferences::kClipboardRetriesID,
                       QVariantMap{{QStringLiteral("desk"), qint64(7)}, {QStringLiteral("delivered"), qint64(2)}});
    StartEngineParts();
    EXPECT_EQ(Sender()->retries(), (QVariantMap{{QStringLiteral("desk"), qint64(7)}}));
    Advance(4.99);
    EXPECT_TRUE(receiver.posts.empty());
    EXPECT_FALSE(Sender()->isConnected(QStringLiteral("desk")));
    Advance(0.01);
    ASSERT_TRUE(Until([&] { return XClipboardHistory::IsSent(0); }));
    EXPECT_EQ(receiver.posts.size(), 1u);
}

TEST_F(ClipboardSenderTest, SendingAgainResetsAFailingDestinationAndTriesAtOnce)
{
    LoopbackReceiver receiver;
    const int port = receiver.Port();
    receiver.Refuse();
    Known({{QStringLiteral("desk"), port}});
    Queue(QStringLiteral("first"), QStringLiteral("desk"));
    QVPreferences::Set(QVPreferences::kClipboardRetriesID, QVariantMap{{QStringLiteral("desk"), qint64(10)}});
    StartEngineParts();
    Advance(5.0);
    ASSERT_TRUE(UntilCountIs(QStringLiteral("desk"), 11));

    LoopbackReceiver back;
    ClipboardDestinations::Stop();
    Known({{QStringLiteral("desk"), back.Port()}});
    ClipboardDestinations::Start();
    Queue(QStringLiteral("second"), QStringLiteral("desk"));
    ClipboardSender::Send(QStringLiteral("desk"));
    EXPECT_EQ(Count(QStringLiteral("desk")), 0);
    EXPECT_FALSE(Sender()->tryAt(QStringLiteral("desk")));
    EXPECT_EQ(PlistInteger(SavedRetries().value(QStringLiteral("desk"))), 0);
    Advance(0.002);
    ASSERT_TRUE(Until([&] { return back.posts.size() == 1; }));
    EXPECT_EQ(PlistFromData(back.posts[0].body).value_or(QVariant()).toList().size(), 2);
}

TEST_F(ClipboardSenderTest, AnUnknownNameFailsAtOnceOnTheSchedule)
{
    Queue(QStringLiteral("for nobody"), QStringLiteral("nowhere"));
    StartEngineParts();
    Advance(5.0);
    ASSERT_TRUE(UntilCountIs(QStringLiteral("nowhere"), 1));
    EXPECT_NEAR(*Sender()->tryAt(QStringLiteral("nowhere")) - Now(), 5.0, 0.01);
    Advance(5.0);
    ASSERT_TRUE(UntilCountIs(QStringLiteral("nowhere"), 2));
    EXPECT_NEAR(*Sender()->tryAt(QStringLiteral("nowhere")) - Now(), 7.5, 0.01);
}

TEST_F(ClipboardSenderTest, AReceiverThatNeverAnswersFailsAfterAMinuteWithoutProgress)
{
    LoopbackReceiver receiver;
    receiver.hold = true;
    Known({{QStringLiteral("desk"), receiver.Port()}});
    Queue(QStringLiteral("unanswered"), QStringLiteral("desk"));
    StartEngineParts();
    Advance(5.0);
    ASSERT_TRUE(Until([&] { return receiver.posts.size() == 1; }));
    // The last of the upload counts as progress: the minute starts once the sender has heard of it.
    const qint64 size = receiver.posts[0].body.size();
    ASSERT_TRUE(Until([&] { return Sender()->bytesSent(QStringLiteral("desk")) == size; }));
    Advance(59.0);
    EXPECT_TRUE(Sender()->isConnected(QStringLiteral("desk")));
    Advance(1.0);
    ASSERT_TRUE(UntilCountIs(QStringLiteral("desk"), 1));
}

// A large flavour goes out from the history's own buffer, around it the encoded rest: the body
// is byte for byte the property list of the queued clipboards, and all of it is counted sent.
TEST_F(ClipboardSenderTest, ALargeClipboardArrivesByteForByte)
{
    LoopbackReceiver receiver;
    receiver.hold = true;
    Known({{QStringLiteral("desk"), receiver.Port()}});
    QString large;
    for (int i = 0; large.size() < 300 * 1024; ++i)
        large += QStringLiteral("Line %1 of a long page copied whole.\n").arg(i);
    Queue(large, QStringLiteral("desk"));
    Queue(QStringLiteral("a short one after it"), QStringLiteral("desk"));
    QVariantList sets;
    for (int i = 0; i < XClipboardHistory::Count(); ++i)
        sets.append(QVariant(XClipboardHistory::Get(i)->GetJustFlavoursPropertyList()));
    const QByteArray expected = PlistToData(sets, PlistFormat::Binary).value_or(QByteArray());
    ASSERT_GT(expected.size(), 300 * 1024);
    StartEngineParts();
    Advance(5.0);
    ASSERT_TRUE(Until([&] { return receiver.posts.size() == 1; }));
    const ReceivedPost& post = receiver.posts[0];
    EXPECT_TRUE(post.head.contains("\r\nContent-Length: " + QByteArray::number(expected.size()) + "\r\n"));
    EXPECT_TRUE(post.body == expected);
    ASSERT_TRUE(Until([&] { return Sender()->bytesSent(QStringLiteral("desk")) == expected.size(); }));
}

TEST_F(ClipboardSenderTest, AnAnswerAfterTheEngineStoppedIsIgnored)
{
    LoopbackReceiver receiver;
    receiver.hold = true;
    Known({{QStringLiteral("desk"), receiver.Port()}});
    Queue(QStringLiteral("in flight"), QStringLiteral("desk"));
    StartEngineParts();
    Advance(5.0);
    ASSERT_TRUE(Until([&] { return receiver.posts.size() == 1; }));
    const auto sender = Sender();
    ClipboardSender::Stop();
    EXPECT_FALSE(sender->isConnected(QStringLiteral("desk")));
    receiver.AnswerAll();
    Advance(10.0);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(LinesWith(QStringLiteral("ClipboardTransfer success")), 0);
    EXPECT_FALSE(XClipboardHistory::IsSent(0));
    EXPECT_EQ(SavedRetries(), (QVariantMap{{QStringLiteral("desk"), qint64(0)}}));
    EXPECT_EQ(receiver.posts.size(), 1u);
}

// Receivers present identities of their own making: the first one seen is kept, and only that one
// is accepted afterwards.
TEST_F(ClipboardSenderTest, TheFirstSecureDeliveryPinsTheIdentityAndAnotherIsRefused)
{
    const std::optional<ReceiverIdentity> first = MakeIdentity(QStringLiteral("desk"));
    const std::optional<ReceiverIdentity> other = MakeIdentity(QStringLiteral("desk"));
    ASSERT_TRUE(first && other);
    const struct
    {
        const ReceiverIdentity* identity;
        bool delivered;
    } rounds[] = {{&*first, true}, {&*first, true}, {&*other, false}};
    QVariantMap destinations;
    int round = 0;
    for (const auto& r : rounds)
    {
        SCOPED_TRACE(round++);
        LoopbackReceiver receiver(*r.identity);
        if (destinations.isEmpty())
            Known({{QStringLiteral("desk"), receiver.Port()}}, true);
        else
        {
            // The same record, pin and all, at the receiver's new port.
            QVariantMap record = destinations.value(QStringLiteral("desk")).toMap();
            record.insert(QStringLiteral("ports"), qint64(receiver.Port()));
            destinations.insert(QStringLiteral("desk"), record);
            QVPreferences::Set(QVPreferences::kClipboardDestinationsID, destinations);
        }
        Queue(QStringLiteral("secure ") + QString::number(round), QStringLiteral("desk"));
        const int pinnedLines = LinesWith(QStringLiteral("is known by its identity"));
        const int refusedLines = LinesWith(QStringLiteral("presented another identity"));
        StartEngineParts();
        Advance(5.0);
        if (r.delivered)
        {
            ASSERT_TRUE(Until([&] { return XClipboardHistory::IsSent(0); }));
            EXPECT_EQ(receiver.posts.size(), 1u);
            EXPECT_EQ(LinesWith(QStringLiteral("is known by its identity")), pinnedLines + (round == 1 ? 1 : 0));
        }
        else
        {
            ASSERT_TRUE(UntilCountIs(QStringLiteral("desk"), 1));
            EXPECT_TRUE(receiver.posts.empty());
            EXPECT_FALSE(XClipboardHistory::IsSent(0));
            EXPECT_EQ(LinesWith(QStringLiteral("presented another identity")), refusedLines + 1);
            EXPECT_NEAR(*Sender()->tryAt(QStringLiteral("desk")) - Now(), 5.0, 0.01);
        }
        EXPECT_EQ(ClipboardDestinations::CertificateSHA256(QStringLiteral("desk")),
                  QString::fromLatin1(first->SHA256()));
        ClipboardSender::Stop();
        ClipboardDestinations::Stop();
        destinations = QVPreferences::GetDictionary(QVPreferences::kClipboardDestinationsID).value_or(QVariantMap());
        XClipboardHistory::ResetForTesting();
        QVPreferences::Remove(QVPreferences::kClipboardRetriesID);
    }
}

} // namespace
