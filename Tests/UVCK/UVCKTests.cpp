// The update check and the update window against a loopback update server of the test's own,
// on the test clock: periods, manual checks, skipping, reporting, the answer's lines, and the
// download with its digest.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "Defines/QVPreferences.h"
#include "Defines/QVVersion.h"
#include "HIFramework/QVWindow.h"
#include "Platform/Folders.h"
#include "Platform/SystemInfo.h"
#include "Prompts/UVCKResultsWindowController.h"
#include "TestSupport.h"
#include "LogTestSupport.h"
#include "UVCK/UVCK.h"
#include "Utility/Files/MMD5.h"
#include "Utility/Network/UVCKAnswer.h"
#include "XCAF/XNotificationCenter.h"

using namespace QVPreferences;

namespace UVCKTests
{
constexpr uint32_t k1102 = 0x11028000; // 11.0.2
constexpr uint32_t k111b3 = 0x11106003;
constexpr uint32_t k1021 = 0x10218000;
constexpr uint32_t k110 = 0x11008000;

// Answers the update query with a text of the test's choice, and the archive at /download with
// or without its length; either can be held until the test releases it.
class UpdateServer
{
public:
    UpdateServer()
    {
        QObject::connect(&mServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = mServer.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
        });
        mServer.listen(QHostAddress::LocalHost);
    }
    QString Origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(mServer.serverPort()); }
    QByteArray answer;
    QByteArray status = "200 OK"; // of the query's answer
    QByteArray archive;
    bool sendLength = true;
    bool holdQueries = false;
    // When above 0, the archive stops after this many bytes until ReleaseArchive.
    qsizetype splitAt = 0;
    QStringList queries;
    int downloads = 0;

    void ReleaseArchive()
    {
        if (mArchiveSocket)
        {
            mArchiveSocket->write(archive.mid(splitAt));
            mArchiveSocket->disconnectFromHost();
        }
    }
    void ReleaseQueries()
    {
        holdQueries = false;
        for (const QPointer<QTcpSocket>& socket : std::exchange(mHeld, {}))
            if (socket)
                Reply(socket, answer, true);
    }

private:
    void Read(QTcpSocket* socket)
    {
        QByteArray& request = mPartial[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.left(request.indexOf("\r\n")).split(' ').value(1);
        mPartial.remove(socket);
        if (path.startsWith("/action/uvck?"))
        {
            queries << QString::fromLatin1(path);
            if (holdQueries)
                mHeld << QPointer<QTcpSocket>(socket);
            else
                Reply(socket, answer, true, status);
        }
        else if (path == "/download")
        {
            ++downloads;
            if (splitAt > 0)
            {
                socket->write(Head(archive, sendLength));
                socket->write(archive.left(splitAt));
                mArchiveSocket = socket;
            }
            else
                Reply(socket, archive, sendLength);
        }
        else
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    static QByteArray Head(const QByteArray& body, bool length, const QByteArray& status = "200 OK")
    {
        QByteArray head = "HTTP/1.1 " + status + "\r\nConnection: close\r\n";
        if (length)
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return head + "\r\n";
    }
    static void Reply(QTcpSocket* socket, const QByteArray& body, bool length, const QByteArray& status = "200 OK")
    {
        socket->write(Head(body, length, status));
        socket->write(body);
        socket->disconnectFromHost();
    }
    QTcpServer mServer;
    QHash<QTcpSocket*, QByteArray> mPartial;
    QList<QPointer<QTcpSocket>> mHeld;
    QPointer<QTcpSocket> mArchiveSocket;
};

// The largest archive in a working folder under `base` (the one being downloaded, beside any an
// earlier test handed to its installer), or -1.
qint64 DownloadedSoFar(const QString& base)
{
    qint64 largest = -1;
    for (const QString& folder : QDir(base).entryList({QStringLiteral("Quavrel-Update-*")}, QDir::Dirs))
    {
        const QFileInfo archive(base + QLatin1Char('/') + folder + QStringLiteral("/Quavrel-Download.zip"));
        if (archive.exists())
            largest = std::max(largest, archive.size());
    }
    return largest;
}

class FixedSystem : public Platform::SystemInfo
{
public:
    std::optional<QString> SystemVersionID() override { return QStringLiteral("12.4"); }
    std::optional<bool> NetworkReachable() override { return true; }
};

QString Md5Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QByteArray Announce(uint32_t version, const QString& origin, const QString& md5, const char* notes = "")
{
    return QStringLiteral("ReleaseVersion: %1\nReleaseURL: %2/download\nReleaseMD5: %3\n%4")
        .arg(version, 8, 16, QLatin1Char('0'))
        .arg(origin, md5, QString::fromUtf8(notes))
        .toUtf8();
}

class UpdateCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        Platform::SystemInfo::Install(std::make_shared<FixedSystem>());
        for (const PreferenceID* id :
             std::initializer_list<const PreferenceID*>{&kUVCKFirstCheckID, &kUVCKLastQueryQuantumID,
                                                        &kSkipThisVersionNumberID, &kReportNewVersionID,
                                                        &kReportUpdatesWhenEditorActivatesID, &kCheckForBetasID,
                                                        &kUpdateMaxDownloadBytesID})
            Remove(*id);
        Set(kUpdateServerURLID, server.Origin());
        UVCKResultsWindowController::SetInstallHooks([this](const QString& path) { installed << path; },
                                                     [this](const QString& reason) { failures << reason; });
        for (const char* name : {"QV_ManualUVCKCheckGotError", "QV_ManualUVCKCheckNoNewVersion"})
            XNotificationCenter::AddCocoaObserver(
                this, [this](const XNotification& n) { posted << n.name; }, QString::fromLatin1(name));
    }
    void TearDown() override
    {
        XNotificationCenter::RemoveEveryCocoaObserver(this);
        check.reset();
        if (UVCKResultsWindowController* open = UVCKResultsWindowController::Current())
            open->remindMeLater(nullptr);
        TestSupport::RunMainLoopUntil([] { return !UVCKResultsWindowController::Displayed(); });
        UVCKResultsWindowController::SetInstallHooks(nullptr, nullptr);
        Platform::SystemInfo::Install(nullptr);
    }

    // A check object as the engine makes one, once its executable's digest is known.
    ::testing::AssertionResult MakeCheck(uint32_t version)
    {
        check = std::make_unique<XUVCK>(version, QStringLiteral("/proc/self/exe"));
        if (!TestSupport::RunMainLoopUntil([this] { return check->MD5().has_value(); }))
            return ::testing::AssertionFailure() << "the digest never arrived";
        return ::testing::AssertionSuccess();
    }
    bool WaitForQueries(int count)
    {
        return TestSupport::RunMainLoopUntil([&] { return server.queries.size() >= count && !check->QueryInFlight(); });
    }
    // Moves the clock an hour at a time until a query starts (then waits for its answer), so a
    // query is never left behind by hours that pass in one step; false when none started.
    bool AdvanceHoursUntilQuery(int hours)
    {
        const int before = int(server.queries.size());
        for (int hour = 0; hour < hours; ++hour)
        {
            clock.Advance(3600);
            if (check->QueryInFlight())
                return WaitForQueries(before + 1);
        }
        return false;
    }
    void Manual() { check->NotificationCallback(QStringLiteral("QV_ManualUVCKCheck"), std::nullopt); }

    TestSupport::ScopedTestClock clock;
    UpdateServer server;
    std::unique_ptr<XUVCK> check;
    QStringList installed;
    QStringList failures;
    QStringList posted;
};

TEST(UVCKVersion, TextsOfPackedNumbers)
{
    const struct
    {
        uint32_t version;
        const char* text;
    } cases[] = {
        {0x11028000, "11.0.2"}, {0x11106003, "11.1b3"}, {0x11008001, "11.0f1"}, {0x09304002, "9.3a2"},
        {0x11002000, "11.0d"},  {0x11001000, "11.0<16>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QVVersion::NumericVersionAsString(c.version), QString::fromLatin1(c.text)) << c.text;
    // A build without a stage set is a release of the project's version.
    EXPECT_TRUE(QVVersion::IsFinalStage(QVVersion::BundleVersion()));
    EXPECT_TRUE(QString::fromLatin1(QUAVREL_VERSION).startsWith(QVVersion::NumericVersionAsString(QVVersion::BundleVersion())));
}

TEST(UVCKAnswerLines, VersionsDigestsNotesAndChannels)
{
    const struct
    {
        const char* text;
        uint32_t version;
    } versions[] = {
        {"1102a000", 0x1102A000}, {"1102A000", 0x1102A000}, {"11.0.2", 0}, {"", 0}, {"123456789", 0},
        {"1102a00g", 0},          {"\xef\xbc\x91", 0},
    };
    for (const auto& c : versions)
        EXPECT_EQ(UVCKAnswer::ParseVersion(QString::fromUtf8(c.text)), c.version) << c.text;
    EXPECT_EQ(UVCKAnswer::ParseVersion(QString(256, QLatin1Char('0'))), 0u);

    const QByteArray body = "ReleaseVersion: 11000000\nReleaseVersion:  \t1102a000 \r\nReleaseURL: https://x/a.zip\n"
                            "ReleaseMD5: abc\n] * First ]\n>Other channel\n]Second\nChangeStatus:\nTestVersion: 99999999\n";
    const std::optional<UVCKAnswer> release = UVCKAnswer::Parse(body, false);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, 0x1102A000u);
    EXPECT_EQ(release->downloadURL, QStringLiteral("https://x/a.zip"));
    EXPECT_EQ(release->md5, QStringLiteral("abc"));
    EXPECT_EQ(release->releaseNotes, QStringLiteral("* First\rSecond\r"));
    EXPECT_TRUE(release->changeStatus);
    const std::optional<UVCKAnswer> test = UVCKAnswer::Parse(body, true);
    ASSERT_TRUE(test);
    EXPECT_EQ(test->version, 0x99999999u);
    EXPECT_EQ(test->releaseNotes, QStringLiteral("Other channel\r"));
    EXPECT_TRUE(test->downloadURL.isEmpty());
    EXPECT_FALSE(UVCKAnswer::Parse(QByteArray("ReleaseVersion: \xff\xfe"), false));

    EXPECT_EQ(XUVCK::SystemVersionField(QStringLiteral("12")), QStringLiteral("00001200"));
    EXPECT_EQ(XUVCK::SystemVersionField(QStringLiteral("10.11.12")), QStringLiteral("000010BC"));
    EXPECT_EQ(XUVCK::SystemVersionField(QString()), QStringLiteral("00000000"));
    for (const char* address : {"https://updates.example", "http://127.0.0.1:8080", "http://localhost", "http://[::1]:9"})
        EXPECT_TRUE(UVCKAnswer::IsSafeAddress(QUrl(QString::fromLatin1(address)))) << address;
    for (const char* address : {"http://updates.example", "ftp://127.0.0.1", "file:///tmp/x", "http://10.0.0.1"})
        EXPECT_FALSE(UVCKAnswer::IsSafeAddress(QUrl(QString::fromLatin1(address)))) << address;
}

TEST_F(UpdateCheck, ReleaseBuildAsksAfterAMinuteThenOncePerWeekCountedFromEightDaysBefore)
{
    server.answer = "ReleaseVersion: 00000001\n";
    ASSERT_TRUE(MakeCheck(k1102));
    EXPECT_EQ(check->FirstCheck(), XUVCK::PeriodNow() - 691200u);
    EXPECT_EQ(Get(kUVCKFirstCheckID), check->FirstCheck());
    clock.Advance(59);
    TestSupport::RunPendingEvents();
    EXPECT_TRUE(server.queries.isEmpty());
    clock.Advance(1.5);
    ASSERT_TRUE(WaitForQueries(1));
    const QString expected = QStringLiteral("/action/uvck?A&11028000&%1&00000000&00001240&QV&en&0000000000000000&%2")
                                 .arg(QStringLiteral("%1").arg(check->FirstCheck(), 8, 16, QLatin1Char('0')).toUpper(),
                                      *check->MD5());
    EXPECT_EQ(server.queries.value(0), expected);
    EXPECT_EQ(Get(kUVCKLastQueryQuantumID), 1);
    // Hourly firings in the same period ask nothing; the next period starts six days after launch.
    EXPECT_FALSE(AdvanceHoursUntilQuery(6 * 24 - 2));
    EXPECT_EQ(server.queries.size(), 1);
    ASSERT_TRUE(AdvanceHoursUntilQuery(3));
    EXPECT_EQ(Get(kUVCKLastQueryQuantumID), 2);
    EXPECT_FALSE(UVCKResultsWindowController::Displayed());
}

TEST_F(UpdateCheck, PreReleaseBuildAsksAfterASecondThenTwiceADayOnTheTestChannel)
{
    server.answer = "TestVersion: 11106004\nTestURL: " + server.Origin().toUtf8() + "/download\nTestMD5: 00\n";
    SetBoolean(kReportUpdatesWhenEditorActivatesID, true);
    ASSERT_TRUE(MakeCheck(k111b3));
    EXPECT_EQ(check->QuantumMinutes(), 720u);
    clock.Advance(1.01);
    ASSERT_TRUE(WaitForQueries(1));
    EXPECT_TRUE(Get(kCheckForBetasID));
    // Automatic, with reporting preferred: a note for the editor and no window.
    EXPECT_EQ(Get(kReportNewVersionID), QStringLiteral("11.1b4"));
    EXPECT_FALSE(UVCKResultsWindowController::Displayed());
    EXPECT_FALSE(AdvanceHoursUntilQuery(10));
    ASSERT_TRUE(AdvanceHoursUntilQuery(3));
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(UpdateCheck, ASecondManualCheckWaitsInFiveSecondStepsWhileTheFirstIsInFlight)
{
    server.answer = "ReleaseVersion: 00000001\n";
    server.holdQueries = true;
    ASSERT_TRUE(MakeCheck(k1102));
    Manual();
    clock.Advance(0.01);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return server.queries.size() == 1; }));
    EXPECT_TRUE(server.queries.value(0).startsWith(QStringLiteral("/action/uvck?M&")));
    Manual();
    clock.Advance(0.01);
    EXPECT_EQ(check->FireDelay(), 5.0);
    clock.Advance(5);
    EXPECT_EQ(check->FireDelay(), 5.0);
    server.ReleaseQueries();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !check->QueryInFlight(); }));
    clock.Advance(5);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return server.queries.size() == 2; }));
    server.ReleaseQueries();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !check->QueryInFlight() && posted.size() == 2; }));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(posted, QStringList(2, QStringLiteral("QV_ManualUVCKCheckNoNewVersion")));
}

TEST_F(UpdateCheck, ASkippedVersionShowsNothingUntilAManualCheckRemovesTheSkip)
{
    server.answer = Announce(k111b3, server.Origin(), QStringLiteral("00"));
    Set(kSkipThisVersionNumberID, k111b3);
    Set(kReportNewVersionID, QStringLiteral("11.1b3"));
    ASSERT_TRUE(MakeCheck(k1102));
    clock.Advance(61);
    ASSERT_TRUE(WaitForQueries(1));
    EXPECT_FALSE(UVCKResultsWindowController::Displayed());
    EXPECT_FALSE(Exists(kReportNewVersionID));
    Manual();
    clock.Advance(0.01);
    ASSERT_TRUE(WaitForQueries(2));
    EXPECT_FALSE(Exists(kSkipThisVersionNumberID));
    ASSERT_TRUE(UVCKResultsWindowController::Displayed());
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_TRUE(posted.isEmpty());
    // While the window is open a manual check is dropped.
    Manual();
    clock.Advance(0.01);
    clock.Advance(5);
    TestSupport::RunPendingEvents();
    EXPECT_EQ(server.queries.size(), 2);
}

TEST_F(UpdateCheck, AnswersWithoutANewerVersionAddressOrDigestAreNoNewVersion)
{
    const QByteArray answers[] = {
        "ReleaseVersion: 11.0.2\nReleaseURL: x\nReleaseMD5: y\n",
        Announce(k111b3, server.Origin(), QString()),
        "ReleaseVersion: 11106003\nReleaseMD5: y\n",
        "TestVersion: 11106003\nTestURL: x\nTestMD5: y\n",
        Announce(k1102, server.Origin(), QStringLiteral("00")),
    };
    ASSERT_TRUE(MakeCheck(k1102));
    int count = 0;
    for (const QByteArray& answer : answers)
    {
        SCOPED_TRACE(answer.toStdString());
        server.answer = answer;
        Manual();
        clock.Advance(0.01);
        ++count;
        ASSERT_TRUE(WaitForQueries(count));
        EXPECT_FALSE(UVCKResultsWindowController::Displayed());
    }
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return posted.size() == count; }));
    EXPECT_EQ(posted, QStringList(count, QStringLiteral("QV_ManualUVCKCheckNoNewVersion")));
}

TEST_F(UpdateCheck, AnErrorStatusStillCarriesTheAnswerAndAnUnreadableExecutableIsEs)
{
    // The server's lines are its answer whatever the status it sent them with.
    server.answer = Announce(k111b3, server.Origin(), QStringLiteral("00"));
    server.status = "503 Service Unavailable";
    ASSERT_TRUE(MakeCheck(k1102));
    Manual();
    clock.Advance(0.01);
    ASSERT_TRUE(WaitForQueries(1));
    EXPECT_TRUE(UVCKResultsWindowController::Displayed());
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_TRUE(posted.isEmpty());

    const XUVCK unreadable(k1102, TestSupport::TestRoot() + QStringLiteral("/no-such-program"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return unreadable.MD5().has_value(); }));
    EXPECT_EQ(*unreadable.MD5(), QStringLiteral("EEEEEEEE"));
    EXPECT_EQ(check->MD5()->size(), 8);
    EXPECT_TRUE(MMD5::SimpleGetFile(QStringLiteral("/proc/self/exe"))->endsWith(*check->MD5()));
}

TEST_F(UpdateCheck, WithoutAServerOrWithARefusedConnectionAManualCheckGetsAnError)
{
    Set(kUpdateServerURLID, QString());
    ASSERT_TRUE(MakeCheck(k1102));
    clock.Advance(61);
    clock.Advance(3600);
    TestSupport::RunPendingEvents();
    const QString line = QStringLiteral("Checking for updates is not available on this system (no update server is set)");
    EXPECT_EQ(TestSupport::LogLines().filter(line).size(), 1);
    EXPECT_EQ(Get(kUVCKLastQueryQuantumID), 0);
    Manual();
    clock.Advance(0.01);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return posted.size() == 1; }));
    EXPECT_EQ(posted.value(0), QStringLiteral("QV_ManualUVCKCheckGotError"));

    // A port nobody listens on.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    Set(kUpdateServerURLID, QStringLiteral("http://127.0.0.1:%1").arg(port));
    Manual();
    clock.Advance(0.01);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return posted.size() == 2; }));
    EXPECT_EQ(posted.value(1), QStringLiteral("QV_ManualUVCKCheckGotError"));
    // A server in the clear elsewhere is never asked.
    Set(kUpdateServerURLID, QStringLiteral("http://updates.example"));
    Manual();
    clock.Advance(0.01);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return posted.size() == 3; }));
    EXPECT_EQ(posted.value(2), QStringLiteral("QV_ManualUVCKCheckGotError"));
}

class UpdateWindow : public UpdateCheck
{
protected:
    UVCKResultsWindowController* Open(uint32_t newVersion, uint32_t current, const QString& md5,
                                      const QString& notes = QString())
    {
        const bool shown = UVCKResultsWindowController::DisplayUVCKResultsWithNewVersion(
            newVersion, current, notes, server.Origin() + QStringLiteral("/download"), md5);
        return shown ? UVCKResultsWindowController::Current() : nullptr;
    }
};

TEST_F(UpdateWindow, TheSameMajorVersionDownloadsAtOnceAndALowerCaseDigestInstalls)
{
    server.archive = QByteArray(300000, 'z');
    UVCKResultsWindowController* window = Open(k111b3, k1102, Md5Hex(server.archive), QStringLiteral("Fixes:\r* One\r* Two\r"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->window()->windowTitle(), QStringLiteral("Software Update"));
    EXPECT_EQ(window->descriptionView()->stringValue(),
              QStringLiteral("Quavrel 11.1b3 is available; you have 11.0.2. Would you like to install it now?"));
    EXPECT_EQ(window->releaseNotes()->string(), QString::fromUtf8("Fixes:\n  • One\n  • Two\n"));
    // Frames count from the bottom of the screen: the window's top edge is its y plus its height.
    const QRectF before = window->window()->frame();
    window->installUpdate(nullptr);
    EXPECT_EQ(window->MajorVersionAlert(), nullptr);
    EXPECT_TRUE(window->Downloading());
    EXPECT_FALSE(window->progressView()->isHidden());
    const QRectF after = window->window()->frame();
    EXPECT_DOUBLE_EQ(after.y() + after.height(), before.y() + before.height());
    EXPECT_DOUBLE_EQ(after.height(), window->progressView()->frame().height());
    EXPECT_DOUBLE_EQ(after.width(), window->progressView()->frame().width());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return installed.size() == 1; }));
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(Md5Hex(TestSupport::ReadFile(installed.value(0))), Md5Hex(server.archive));
    const QFileInfo folder(QFileInfo(installed.value(0)).path());
    EXPECT_TRUE(folder.fileName().startsWith(QStringLiteral("Quavrel-Update-")));
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(folder.filePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    QDir(folder.filePath()).removeRecursively();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return !UVCKResultsWindowController::Displayed(); }));
}

TEST_F(UpdateWindow, ANewMajorVersionAsksFirstAndItsSecondButtonKeepsTheWindow)
{
    server.archive = "archive";
    UVCKResultsWindowController* window = Open(k110, k1021, Md5Hex(server.archive));
    ASSERT_TRUE(window);
    window->installUpdate(nullptr);
    QMessageBox* alert = window->MajorVersionAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("Upgrade from Quavrel 10.2.1 to Quavrel 11.0?"));
    EXPECT_FALSE(window->Downloading());
    ASSERT_EQ(alert->buttons().size(), 2);
    QTest::mouseClick(alert->buttons().value(1), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return window->MajorVersionAlert() == nullptr; }));
    EXPECT_TRUE(UVCKResultsWindowController::Displayed());
    EXPECT_FALSE(window->Downloading());
    EXPECT_EQ(server.downloads, 0);
    window->installUpdate(nullptr);
    ASSERT_TRUE(window->MajorVersionAlert());
    QTest::mouseClick(window->MajorVersionAlert()->buttons().value(0), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return installed.size() == 1; }));
    QDir(QFileInfo(installed.value(0)).path()).removeRecursively();
}

TEST_F(UpdateWindow, AWrongDigestIsCorruptedAndWithoutATotalTheBarWaitsForTheEnd)
{
    server.archive = QByteArray(2 * 1024 * 1024, 'q');
    server.sendLength = false;
    server.splitAt = 1024 * 1024;
    const QString base = Platform::CacheHomeFolder();
    const QStringList folders = QDir(base).entryList({QStringLiteral("Quavrel-Update-*")}, QDir::Dirs);
    UVCKResultsWindowController* window = Open(k111b3, k1102, QStringLiteral("0123456789abcdef0123456789abcdef"));
    ASSERT_TRUE(window);
    window->installUpdate(nullptr);
    // Half the archive is in the file: progress was reported, and without a total the bar stays empty.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return DownloadedSoFar(base) >= server.splitAt; }));
    EXPECT_EQ(window->indicator()->doubleValue(), 0.0);
    server.ReleaseArchive();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QStringList{QStringLiteral("kDownloadCorrupted")});
    EXPECT_TRUE(installed.isEmpty());
    EXPECT_EQ(TestSupport::LogLines()
                  .filter(QStringLiteral("MD5 Checksum of download did not match (%1 != 0123456789abcdef0123456789abcdef)")
                              .arg(Md5Hex(server.archive).toUpper()))
                  .size(),
              1);
    // The damaged download does not stay behind.
    EXPECT_EQ(QDir(base).entryList({QStringLiteral("Quavrel-Update-*")}, QDir::Dirs), folders);
}

TEST_F(UpdateWindow, WithATotalTheBarShowsTheShareReceived)
{
    server.archive = QByteArray(2 * 1024 * 1024, 'r');
    server.splitAt = 1024 * 1024;
    const QString base = Platform::CacheHomeFolder();
    UVCKResultsWindowController* window = Open(k111b3, k1102, Md5Hex(server.archive).toUpper());
    ASSERT_TRUE(window);
    window->installUpdate(nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return DownloadedSoFar(base) >= server.splitAt; }));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return window->indicator()->doubleValue() >= 0.5; }));
    EXPECT_DOUBLE_EQ(window->indicator()->doubleValue(), 0.5);
    server.ReleaseArchive();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return installed.size() == 1; }));
    QDir(QFileInfo(installed.value(0)).path()).removeRecursively();
}

TEST_F(UpdateWindow, ProgressIsTheShareReceivedAndSkipStoresTheVersion)
{
    UVCKResultsWindowController* window = Open(k111b3, k1102, QStringLiteral("00"));
    ASSERT_TRUE(window);
    window->HTTPGetProgress(50, 100);
    EXPECT_DOUBLE_EQ(window->indicator()->doubleValue(), 0.5);
    window->HTTPGetProgress(150, 100);
    EXPECT_DOUBLE_EQ(window->indicator()->doubleValue(), 1.0);
    window->HTTPGetProgress(150, -1);
    EXPECT_DOUBLE_EQ(window->indicator()->doubleValue(), 0.0);
    window->skipThisVersion(nullptr);
    EXPECT_EQ(Get(kSkipThisVersionNumberID), k111b3);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return !UVCKResultsWindowController::Displayed(); }));
}

TEST_F(UpdateWindow, ADownloadLargerThanAllowedFailsAndLeavesNothingBehind)
{
    server.archive = QByteArray(5000, 's');
    Set(kUpdateMaxDownloadBytesID, qint64(1000));
    const QString base = Platform::CacheHomeFolder();
    const QStringList folders = QDir(base).entryList({QStringLiteral("Quavrel-Update-*")}, QDir::Dirs);
    UVCKResultsWindowController* window = Open(k111b3, k1102, Md5Hex(server.archive));
    ASSERT_TRUE(window);
    window->installUpdate(nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QStringList{QStringLiteral("kDownloadFailed")});
    EXPECT_TRUE(installed.isEmpty());
    EXPECT_EQ(QDir(base).entryList({QStringLiteral("Quavrel-Update-*")}, QDir::Dirs), folders);
}

TEST_F(UpdateWindow, ADownloadAddressInTheClearFailsBeforeFetching)
{
    const bool shown = UVCKResultsWindowController::DisplayUVCKResultsWithNewVersion(
        k111b3, k1102, QString(), QStringLiteral("http://downloads.example/q.zip"), QStringLiteral("00"));
    ASSERT_TRUE(shown);
    UVCKResultsWindowController::Current()->installUpdate(nullptr);
    EXPECT_EQ(failures, QStringList{QStringLiteral("kDownloadFailed")});
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return !UVCKResultsWindowController::Displayed(); }));
}

} // namespace UVCKTests
