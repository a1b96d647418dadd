// The engine program on a private X server with openbox, its update server a python3 http.server
// of the test's own on loopback: a manual check (posted on the bus as the editor posts it) opens
// the update window, which xwininfo sees mapped and a screen reader reads by its title; a click
// on Install fetches the archive with progress and hands it to the installer; a click on Skip
// stores the version, as python3's plistlib reads the preferences file.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "LoopbackCertificate.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11PromptTestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "Engine/QVEngineBusService.h"
#include "SignedApplicationFolder.h"

#include <csignal>
#include <unistd.h>
#include <cstring>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

using Platform::AccessibleElement;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

// The session of a process, the sixth field of its stat (after its name's last ')'); 0 when
// unreadable.
qint64 SessionOf(qint64 pid)
{
    const QByteArray stat = TestSupport::ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // state, parent, process group, session
    return fields.size() > 3 ? fields[3].toLongLong() : 0;
}
// The engine's version with its bug-fix number one higher: the same major version.
constexpr const char* kNewVersion = "00118000";
constexpr uint32_t kNewVersionNumber = 0x00118000;

// python3's http.server serving https with the certificate of MakeLoopbackCertificate.
const char kSecureFeed[] = R"PY(
import functools, http.server, ssl, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.HTTPServer(("127.0.0.1", 0), handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[2] + "/server.pem", sys.argv[2] + "/server.key")
server.socket = context.wrap_socket(server.socket, server_side=True)
print("Serving HTTPS on 127.0.0.1 port", server.server_address[1], flush=True)
server.serve_forever()
)PY";

// python3's http.server on a folder of the test's, on a port of its choosing; over https when
// `certificates` names the folder of MakeLoopbackCertificate.
class FeedServer
{
public:
    explicit FeedServer(const QString& folder, const QString& certificates = QString())
        : mScheme(certificates.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"))
    {
        mProcess.setProcessChannelMode(QProcess::SeparateChannels);
        if (!certificates.isEmpty())
            mProcess.start(OutsideProgram("/usr/bin/python3"),
                           {QStringLiteral("-u"), QStringLiteral("-c"), QString::fromUtf8(kSecureFeed), folder, certificates});
        else
            mProcess.start(OutsideProgram("/usr/bin/python3"),
                           {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                            QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), folder});
    }
    ~FeedServer()
    {
        mProcess.terminate();
        if (!mProcess.waitForFinished(5000))
            mProcess.kill();
    }
    // Waits for the line naming the port; the origin ("http://127.0.0.1:N"), empty when none came.
    QString Origin()
    {
        QString origin;
        RunMainLoopUntil(
            [&] {
                mOut += QString::fromUtf8(mProcess.readAllStandardOutput());
                const auto match = QRegularExpression(QStringLiteral("port (\\d+)")).match(mOut);
                if (match.hasMatch())
                    origin = mScheme + QStringLiteral("://127.0.0.1:") + match.captured(1);
                return !origin.isEmpty() || mProcess.state() == QProcess::NotRunning;
            },
            20);
        return origin;
    }
    // The request lines it logged so far.
    QString Requests()
    {
        mErr += QString::fromUtf8(mProcess.readAllStandardError());
        return mErr;
    }
    // Waits until the log holds `request`.
    bool WaitForRequest(const QString& request)
    {
        return RunMainLoopUntil([&] { return Requests().contains(request); }, 15);
    }

private:
    QString mScheme;
    QProcess mProcess;
    QString mOut;
    QString mErr;
};

void WalkElements(const XAXUIElement& element, int depth, QStringList& titles)
{
    if (depth > 6 || titles.size() > 300)
        return;
    titles << element.GetTitle(QString()).value_or(QString());
    const std::optional<QVariantList> children = element.CopyAttributeValueAsArray(QStringLiteral("AXChildren"));
    if (!children)
        return;
    for (const QVariant& child : *children)
        if (child.canConvert<AccessibleElement>())
            WalkElements(XAXUIElement(child.value<AccessibleElement>()), depth + 1, titles);
}

// The point `x`, `y` of the window's content (top-down) on the screen, from xwininfo.
QPoint OnScreen(const QString& display, uint32_t window, int x, int y)
{
    const QString info = X11Prompt::Tool(display, OutsideProgram("xwininfo"),
                                         {QStringLiteral("-id"), QString::number(window)});
    const auto left = QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(info);
    const auto top = QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(info);
    return QPoint(left.captured(1).toInt() + x, top.captured(1).toInt() + y);
}

void Click(const QString& display, const QPoint& point)
{
    X11Prompt::Xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                                 QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// The engine preference as python3's plistlib reads the engine's preferences file.
QString StoredPreference(const QString& key)
{
    const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") +
                         QStringLiteral("/com.tollmere.quavrel/com.tollmere.quavrel.engine.plist");
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import plistlib, sys\n"
                                 "print(plistlib.load(open(sys.argv[1], 'rb')).get(sys.argv[2]))"),
                  file, key});
    if (!python.waitForFinished(20000))
        return {};
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}
} // namespace

TEST(X11EngineUpdate, AManualCheckShowsTheWindowWhoseInstallFetchesTheArchiveAndWhoseSkipIsStored)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    auto accessibility = Platform::AtspiAccessibility::Start();
    Platform::Accessibility::Install(accessibility);
    // Whatever this test leaves early on, the next one starts without it.
    const auto uninstall = qScopeGuard([] { Platform::Accessibility::Install(nullptr); });
    ASSERT_TRUE(accessibility->WaitUntilConnected(30)) << "libatspi could not reach the accessibility bus";
    // As a screen reader does: programs are asked to expose their interfaces.
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString folder = TestSupport::TestRoot() + QStringLiteral("/feed");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/action")));
    const QByteArray archive(3 * 1024 * 1024, 'a');
    ASSERT_TRUE(TestSupport::WriteFile(folder + QStringLiteral("/Quavrel.zip"), archive));
    FeedServer server(folder);
    const QString origin = server.Origin();
    ASSERT_FALSE(origin.isEmpty()) << "python3's http.server did not start";
    const QByteArray md5 = QCryptographicHash::hash(archive, QCryptographicHash::Md5).toHex();
    ASSERT_TRUE(TestSupport::WriteFile(folder + QStringLiteral("/action/uvck"),
                                       QByteArray("ReleaseVersion: ") + kNewVersion + "\nReleaseURL: " +
                                           origin.toUtf8() + "/Quavrel.zip\nReleaseMD5: " + md5 +
                                           "\n]Better in every way:\n]* Faster\n"));
    QVPreferences::Set(QVPreferences::kUpdateServerURLID, origin);

    int installFailures = 0;
    const auto failed = BlockNotificationObserver::blockNotificationObserver(QStringLiteral("QV_InstallFailed"),
                                                                             [&] { ++installFailures; });
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.fixture = QStringLiteral("Engine/EngineMacros.plist")},
                                              QStringLiteral("UVCK HTTPProgress")));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    const auto checkAndWaitForWindow = [&] {
        XNotificationCenter::PostNotification(QStringLiteral("QV_ManualUVCKCheck"));
        uint32_t window = 0;
        RunMainLoopUntil([&] { return (window = X11Prompt::ShownWindow(display, QStringLiteral("Software Update"))) != 0; },
                         30);
        return window;
    };
    uint32_t window = checkAndWaitForWindow();
    ASSERT_NE(window, 0u) << TestSupport::LogLines().join('\n').toStdString();
    // The server logs a request before it answers, but the test reads its log only as it comes.
    EXPECT_TRUE(server.WaitForRequest(QStringLiteral("GET /action/uvck?M&00108000&"))) << server.Requests().toStdString();

    // A screen reader finds the window by its title among the engine's.
    QStringList titles;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            titles.clear();
            WalkElements(XAXApplicationElement(engine.Process().processId()), 0, titles);
            return titles.contains(QStringLiteral("Software Update"));
        },
        20))
        << titles.join(QStringLiteral(", ")).toStdString();

    // Install: the archive arrives with its progress and goes to the installer, which refuses an
    // engine that runs from a build folder.
    Click(display, OnScreen(display, window, 390 + 55, 340 - 16 - 14));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("Installing updates is not available for this installation")));
    EXPECT_TRUE(X11Prompt::Logged(QStringLiteral("InstallUpdate")));
    EXPECT_TRUE(X11Prompt::Logged(QStringLiteral("HTTPGet Progress: %1/%1").arg(archive.size())));
    EXPECT_TRUE(server.WaitForRequest(QStringLiteral("GET /Quavrel.zip"))) << server.Requests().toStdString();
    EXPECT_TRUE(RunMainLoopUntil([&] { return installFailures == 1; }, 15));
    EXPECT_TRUE(RunMainLoopUntil([&] { return X11Prompt::ShownWindow(display, QStringLiteral("Software Update")) == 0; }, 15));

    // A second check shows it again; Skip stores the version.
    window = checkAndWaitForWindow();
    ASSERT_NE(window, 0u);
    Click(display, OnScreen(display, window, 20 + 70, 340 - 16 - 14));
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return StoredPreference(QStringLiteral("SkipThisVersionNumber")) == QString::number(kNewVersionNumber); },
        15))
        << StoredPreference(QStringLiteral("SkipThisVersionNumber")).toStdString();
    EXPECT_TRUE(RunMainLoopUntil([&] { return X11Prompt::ShownWindow(display, QStringLiteral("Software Update")) == 0; }, 15));
    EXPECT_TRUE(engine.Quit());
}

// A self-hosted feed over https whose certificate authority only the engine preference names:
// refused until the preference names it, then the check reaches the feed and shows the update.
TEST(X11EngineUpdate, AFeedSignedByTheAuthorityThePreferenceNamesIsTrusted)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString folder = TestSupport::TestRoot() + QStringLiteral("/feed");
    const QString certificates = TestSupport::TestRoot() + QStringLiteral("/certificates");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/action")));
    ASSERT_TRUE(QDir().mkpath(certificates));
    ASSERT_TRUE(TestSupport::MakeLoopbackCertificate(certificates));
    FeedServer server(folder, certificates);
    const QString origin = server.Origin();
    ASSERT_TRUE(origin.startsWith(QStringLiteral("https://"))) << "the https feed did not start";
    ASSERT_TRUE(TestSupport::WriteFile(folder + QStringLiteral("/action/uvck"),
                                       QByteArray("ReleaseVersion: ") + kNewVersion + "\nReleaseURL: " + origin.toUtf8() +
                                           "/Quavrel.zip\nReleaseMD5: 00\n]Better\n"));
    QVPreferences::Set(QVPreferences::kUpdateServerURLID, origin);
    const auto forget = qScopeGuard([] {
        QVPreferences::Remove(QVPreferences::kUpdateServerURLID);
        QVPreferences::Remove(QVPreferences::kUpdateServerCertificateAuthorityFileID);
    });
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.fixture = QStringLiteral("Engine/EngineMacros.plist")},
                                              QStringLiteral("UVCK HTTPProgress")));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    XNotificationCenter::PostNotification(QStringLiteral("QV_ManualUVCKCheck"));
    ASSERT_TRUE(X11Prompt::Logged(QStringLiteral("SSL handshake failed")));
    EXPECT_EQ(X11Prompt::ShownWindow(display, QStringLiteral("Software Update")), 0u);

    // The engine reads its preferences afresh at the next check.
    QVPreferences::Set(QVPreferences::kUpdateServerCertificateAuthorityFileID, certificates + QStringLiteral("/authority.pem"));
    XNotificationCenter::PostNotification(QStringLiteral("QV_ManualUVCKCheck"));
    EXPECT_TRUE(RunMainLoopUntil([&] { return X11Prompt::ShownWindow(display, QStringLiteral("Software Update")) != 0; }, 30))
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_TRUE(server.WaitForRequest(QStringLiteral("GET /action/uvck?"))) << server.Requests().toStdString();
    EXPECT_TRUE(engine.Quit());
}

// The engine installed into an application folder of the test's, updated from a signed archive
// on a loopback feed: after Install the engine quits and the new one runs from the same path.
TEST(X11EngineUpdate, InstallReplacesTheApplicationFolderAndTheNewEngineRunsFromIt)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    namespace Signed = SignedApplicationFolder;
    // The folders of an earlier run of this test in the process go first: the tests of one run
    // share the test root and the data folder, whose Trash the replaced folder goes to.
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
    for (const QString& earlier : {TestSupport::TestRoot() + QStringLiteral("/Applications"),
                                   TestSupport::TestRoot() + QStringLiteral("/update"),
                                   TestSupport::TestRoot() + QStringLiteral("/signed-feed"),
                                   trash + QStringLiteral("/files/Quavrel.app")})
        ASSERT_TRUE(QDir(earlier).removeRecursively()) << earlier.toStdString();
    QFile::remove(trash + QStringLiteral("/info/Quavrel.app.trashinfo"));
    const QString installed = TestSupport::TestRoot() + QStringLiteral("/Applications/Quavrel.app");
    const QString engineProgram = installed + QStringLiteral("/bin/quavrel-engine");
    ASSERT_TRUE(Signed::Make(installed, QStringLiteral("com.tollmere.quavrel.editor"), QStringLiteral("11.0")));
    ASSERT_TRUE(QFile::remove(engineProgram));
    ASSERT_TRUE(QFile::copy(TestSupport::EngineProgram(), engineProgram));
    ASSERT_TRUE(Signed::Sign(installed));

    // The update's engine is the same program with bytes after its end, so it can be told apart.
    const QString build = TestSupport::TestRoot() + QStringLiteral("/update");
    const QString update = build + QStringLiteral("/Quavrel.app");
    ASSERT_TRUE(Signed::Make(update, QStringLiteral("com.tollmere.quavrel.editor"), QStringLiteral("12.0")));
    const QByteArray newProgram = TestSupport::ReadFile(TestSupport::EngineProgram()) + QByteArray(4096, '\0');
    ASSERT_TRUE(TestSupport::WriteFile(update + QStringLiteral("/bin/quavrel-engine"), newProgram));
    ASSERT_TRUE(QFile::setPermissions(update + QStringLiteral("/bin/quavrel-engine"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(Signed::Sign(update));
    // A feed folder of its own: zip would add to an archive another test left at the same path.
    const QString feed = TestSupport::TestRoot() + QStringLiteral("/signed-feed");
    ASSERT_TRUE(QDir().mkpath(feed + QStringLiteral("/action")));
    QProcess zip;
    zip.setWorkingDirectory(build);
    zip.setProcessChannelMode(QProcess::MergedChannels);
    zip.start(OutsideProgram("zip"), {QStringLiteral("-qry0"), feed + QStringLiteral("/Quavrel.zip"), QStringLiteral("Quavrel.app")});
    ASSERT_TRUE(zip.waitForStarted(-1));
    ASSERT_TRUE(zip.waitForFinished(-1)) << zip.errorString().toStdString();
    ASSERT_EQ(zip.exitCode(), 0) << zip.readAll().toStdString();
    const QByteArray archive = TestSupport::ReadFile(feed + QStringLiteral("/Quavrel.zip"));

    FeedServer server(feed);
    const QString origin = server.Origin();
    ASSERT_FALSE(origin.isEmpty()) << "python3's http.server did not start";
    const QByteArray md5 = QCryptographicHash::hash(archive, QCryptographicHash::Md5).toHex();
    ASSERT_TRUE(TestSupport::WriteFile(feed + QStringLiteral("/action/uvck"),
                                       QByteArray("ReleaseVersion: ") + kNewVersion + "\nReleaseURL: " +
                                           origin.toUtf8() + "/Quavrel.zip\nReleaseMD5: " + md5 + "\n]Signed\n"));
    QVPreferences::Set(QVPreferences::kUpdateServerURLID, origin);

    TestSupport::EngineOnX11 engine;
    engine.UseProgram(engineProgram);
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.fixture = QStringLiteral("Engine/EngineMacros.plist")},
                                              QStringLiteral("UVCK")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    const qint64 oldEngine = engine.Process().processId();

    XNotificationCenter::PostNotification(QStringLiteral("QV_ManualUVCKCheck"));
    uint32_t window = 0;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (window = X11Prompt::ShownWindow(display, QStringLiteral("Software Update"))) != 0; }, 30));
    Click(display, OnScreen(display, window, 390 + 55, 340 - 16 - 14));

    // The old engine quits by itself; the relaunch starts the new one once it has gone.
    ASSERT_TRUE(RunMainLoopUntil([&] { return engine.Process().state() == QProcess::NotRunning; }, 30))
        << TestSupport::LogLines().join('\n').toStdString();
    EXPECT_EQ(engine.Process().exitCode(), 0);
    EXPECT_TRUE(X11Prompt::Logged(QStringLiteral("Move success")));
    EXPECT_EQ(TestSupport::ReadFile(installed + QStringLiteral("/share/quavrel/readme.txt")), "version 12.0\n");
    EXPECT_TRUE(QFileInfo::exists(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/Quavrel.app")));

    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    qint64 newEngine = 0;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            const QDBusReply<uint> owner = bus->servicePid(QStringLiteral("com.tollmere.quavrel.engine"));
            newEngine = owner.isValid() ? qint64(owner.value()) : 0;
            return newEngine != 0 && newEngine != oldEngine;
        },
        TestSupport::kColdStartSeconds)); // the new program starts cold, from its new folder
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(newEngine)).symLinkTarget(), engineProgram);
    // Started in the old engine's session, not a new one that a loaded machine leaves waiting.
    EXPECT_EQ(SessionOf(newEngine), qint64(::getsid(0)));
    QVResult<QVariant> details = QVEngineBusService::Call(QStringLiteral("GetAppDetails"), {});
    ASSERT_TRUE(RunMainLoopUntil([&] {
        details = QVEngineBusService::Call(QStringLiteral("GetAppDetails"), {});
        return details.ok();
    }, TestSupport::kColdStartSeconds));
    // The details end in the running program's size: the new one's.
    const QByteArray bytes = details->toByteArray();
    ASSERT_EQ(bytes.size(), 16);
    uint64_t size = 0;
    std::memcpy(&size, bytes.constData() + 8, sizeof size);
    EXPECT_EQ(size, uint64_t(newProgram.size()));

    // The new engine is no child of the test's: it is ended by its process identifier, and its
    // name on the bus goes with it.
    ASSERT_EQ(::kill(pid_t(newEngine), SIGKILL), 0);
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return !bus->isServiceRegistered(QStringLiteral("com.tollmere.quavrel.engine")).value(); }, 30));
}
