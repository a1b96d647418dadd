// Clipboard data sets: completing a 10 MB set (its MD5 digest over every flavour) against a bare
// OpenSSL MD5 of the same bytes, and reading a 10 MB PNG clipboard owned by xclip into a set
// against `xclip -o` of that target, under a private X server.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryFile>

#include "Engine/QVInstallHooks.h"
#include "MFramework/XClipboardDataSet.h"
#include "Platform/Platform.h"
#include "Platform/X11/X11Pasteboard.h"
#include "PrivateXServer.h"

namespace
{

QString gDisplay;

QByteArray TenMegabytes()
{
    QByteArray bytes(10 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131 + i / 4099) & 0xff);
    return bytes;
}

void CompleteTenMegabyteSet(benchmark::State& state)
{
    const QByteArray bytes = TenMegabytes();
    const QVariantList flavours = {QVariantMap{{"Key", QStringLiteral("public.png")}, {"Data", bytes}}};
    for (auto _ : state)
    {
        // The flavour-array factory completes the set, which computes the digest.
        auto set = XClipboardDataSet::MakeShared(flavours);
        benchmark::DoNotOptimize(set->MD5Digest());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(CompleteTenMegabyteSet)->Unit(benchmark::kMillisecond);

void PeerOpenSSLMD5(benchmark::State& state)
{
    const QByteArray bytes = TenMegabytes();
    unsigned char digest[EVP_MAX_MD_SIZE];
    for (auto _ : state)
    {
        unsigned length = 0;
        EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(PeerOpenSSLMD5)->Unit(benchmark::kMillisecond);

// xclip owning a 10 MB PNG (the bytes need not decode: only the transfer is measured).
struct XclipOwner
{
    XclipOwner()
    {
        file.open();
        QByteArray bytes = TenMegabytes();
        bytes.replace(0, 8, QByteArray("\x89PNG\r\n\x1a\n", 8));
        file.write(bytes);
        file.flush();
        process.start(QStringLiteral("xclip"),
                      {QStringLiteral("-display"), gDisplay, QStringLiteral("-selection"),
                       QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("image/png"),
                       QStringLiteral("-quiet"), QStringLiteral("-i"), file.fileName()});
        process.waitForStarted();
    }
    ~XclipOwner()
    {
        process.terminate();
        process.waitForFinished();
    }
    QTemporaryFile file;
    QProcess process;
};

void ReadTenMegabytePngClipboard(benchmark::State& state)
{
    auto pasteboard = Platform::X11Pasteboard::Open(gDisplay);
    if (!pasteboard)
        return state.SkipWithError("no X11 pasteboard");
    const qint64 before = (*pasteboard)->ChangeCount();
    XclipOwner owner;
    while ((*pasteboard)->ChangeCount() == before)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    for (auto _ : state)
    {
        auto set = XClipboardDataSet::MakeShared(**pasteboard, false);
        if (set->Size() < 10 * 1024 * 1024)
            return state.SkipWithError("the PNG was not read");
    }
}
BENCHMARK(ReadTenMegabytePngClipboard)->Unit(benchmark::kMillisecond);

void PeerXclipOut(benchmark::State& state)
{
    // Watched only to know when xclip owns the clipboard.
    auto pasteboard = Platform::X11Pasteboard::Open(gDisplay);
    if (!pasteboard)
        return state.SkipWithError("no X11 pasteboard");
    const qint64 before = (*pasteboard)->ChangeCount();
    XclipOwner owner;
    while ((*pasteboard)->ChangeCount() == before)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    for (auto _ : state)
    {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-display"), gDisplay, QStringLiteral("-selection"),
                     QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("image/png"),
                     QStringLiteral("-o")});
        xclip.waitForFinished(30000);
        if (xclip.readAllStandardOutput().size() < 10 * 1024 * 1024)
            return state.SkipWithError("xclip -o read less");
    }
}
BENCHMARK(PeerXclipOut)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    gDisplay = TestSupport::PrivateXServer::Display(false);
    if (gDisplay.isEmpty())
    {
        fprintf(stderr, "no private X server: %s\n", qPrintable(TestSupport::PrivateXServer::Problem()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
