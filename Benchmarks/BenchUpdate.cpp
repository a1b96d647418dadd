// The update check's round trip (the timer's firing to the parsed answer) against a loopback
// feed, beside curl fetching the same address; and the update window's download of a 100 MB
// archive into its working folder with its digest, beside curl writing the same archive to a
// file and md5sum reading it. Both sides fetch from one python3 http.server in a process of its
// own. The targets are at most 1.2 times the peers.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "BenchGuiSupport.h"
#include "Defines/QVPreferences.h"
#include "Engine/QVInstallHooks.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RyViewAnimation.h"
#include "Platform/Platform.h"
#include "Prompts/UVCKResultsWindowController.h"
#include "UVCK/UVCK.h"

namespace
{
constexpr qsizetype kArchiveSize = 100 * 1024 * 1024;

void WaitUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// python3's http.server on a folder holding the feed's answer and the archive.
class Feed
{
public:
    Feed()
    {
        QDir().mkpath(mFolder.path() + QStringLiteral("/action"));
        QFile archive(mFolder.path() + QStringLiteral("/Quavrel.zip"));
        archive.open(QIODevice::WriteOnly);
        QByteArray block(1024 * 1024, '\0');
        for (int i = 0; i < int(kArchiveSize / block.size()); ++i)
        {
            for (qsizetype j = 0; j < block.size(); j += 64)
                block[j] = char(i + j);
            archive.write(block);
            mDigest.addData(block);
        }
        archive.close();
        QFile answer(mFolder.path() + QStringLiteral("/action/uvck"));
        answer.open(QIODevice::WriteOnly);
        answer.write("ReleaseVersion: 00000001\nReleaseURL: https://downloads.example/q.zip\nReleaseMD5: 00\n");
        answer.close();
        mServer.start(QStringLiteral("python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                                  QStringLiteral("0"), QStringLiteral("--bind"),
                                                  QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                                                  mFolder.path()});
        QString out;
        WaitUntil([&] {
            out += QString::fromUtf8(mServer.readAllStandardOutput());
            return out.contains(QStringLiteral("port ")) || mServer.state() == QProcess::NotRunning;
        });
        const auto match = QRegularExpression(QStringLiteral("port (\\d+)")).match(out);
        mOrigin = QStringLiteral("http://127.0.0.1:") + match.captured(1);
    }
    ~Feed()
    {
        mServer.terminate();
        mServer.waitForFinished(5000);
    }
    const QString& Origin() const { return mOrigin; }
    QString MD5() const { return QString::fromLatin1(mDigest.result().toHex()); }
    QString Scratch() const { return mFolder.path() + QStringLiteral("/curl.zip"); }

private:
    QTemporaryDir mFolder;
    QProcess mServer;
    QString mOrigin;
    mutable QCryptographicHash mDigest{QCryptographicHash::Md5};
};

Feed& TheFeed()
{
    static Feed feed;
    return feed;
}

int RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    WaitUntil([&] { return process.state() == QProcess::NotRunning; });
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void BM_UVCKQueryRoundTrip(benchmark::State& state)
{
    QVPreferences::Set(QVPreferences::kUpdateServerURLID, TheFeed().Origin());
    XUVCK check(0x11028000, QCoreApplication::applicationFilePath());
    WaitUntil([&] { return check.MD5().has_value(); });
    for (auto _ : state)
    {
        check.NotificationCallback(QStringLiteral("QV_ManualUVCKCheck"), std::nullopt);
        check.HandleTimerEvent();
        if (!check.QueryInFlight())
            state.SkipWithError("no query started");
        WaitUntil([&] { return !check.QueryInFlight(); });
    }
}
BENCHMARK(BM_UVCKQueryRoundTrip)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlQuery(benchmark::State& state)
{
    const QString url = TheFeed().Origin() +
                        QStringLiteral("/action/uvck?M&11028000&7A0B0C0D&00000000&00001240&QV&en&0000000000000000&EEEEEEEE");
    for (auto _ : state)
        if (RunProgram(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), url}) != 0)
            state.SkipWithError("curl failed");
}
BENCHMARK(BM_CurlQuery)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UpdateDownload100MB(benchmark::State& state)
{
    // The switch to the progress page is a half-second animation, which is the window's and not
    // the download's: it is left out, as the peer shows no window.
    RyViewAnimation::disableAnimations();
    QString archive;
    UVCKResultsWindowController::SetInstallHooks([&](const QString& path) { archive = path; },
                                                 [&](const QString&) { archive = QStringLiteral("failed"); });
    for (auto _ : state)
    {
        archive.clear();
        if (!UVCKResultsWindowController::DisplayUVCKResultsWithNewVersion(
                0x11038000, 0x11028000, QString(), TheFeed().Origin() + QStringLiteral("/Quavrel.zip"), TheFeed().MD5()))
        {
            state.SkipWithError("no window");
            break;
        }
        UVCKResultsWindowController::Current()->Install();
        WaitUntil([&] { return !archive.isEmpty(); });
        if (archive == QLatin1String("failed"))
            state.SkipWithError("the download failed");
        state.PauseTiming();
        QDir(QFileInfo(archive).path()).removeRecursively();
        WaitUntil([] { return !UVCKResultsWindowController::Displayed(); });
        state.ResumeTiming();
    }
    UVCKResultsWindowController::SetInstallHooks(nullptr, nullptr);
    RyViewAnimation::enableAnimations();
}
BENCHMARK(BM_UpdateDownload100MB)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlThenMD5Sum100MB(benchmark::State& state)
{
    const QString url = TheFeed().Origin() + QStringLiteral("/Quavrel.zip");
    for (auto _ : state)
    {
        if (RunProgram(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), TheFeed().Scratch(), url}) != 0 ||
            RunProgram(QStringLiteral("md5sum"), {TheFeed().Scratch()}) != 0)
            state.SkipWithError("curl or md5sum failed");
        state.PauseTiming();
        QFile::remove(TheFeed().Scratch());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CurlThenMD5Sum100MB)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    const QVBenchmarkHome home;
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
    return QVRunGuiBenchmarks(argc, argv);
}
