// Checking a signed application folder of about 300 MB (280 files of 1 MiB and 2000 of 10 KB in
// nested folders, a few links) before an update is installed, beside the bare peer in a process
// of its own: sha256sum over the same files, then openssl pkeyutl -verify over the manifest.
// Both read the files from the page cache (the folder is read once before either is timed).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "BenchSupport.h"
#include "Platform/Platform.h"
#include "Utility/Files/ApplicationSignature.h"
#include "QVBuiltPaths.h"

namespace
{
QString gFolder;
QByteArray gPublicKey;
QString gPublicKeyPath;

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool Build(const QString& root)
{
    gFolder = root + QStringLiteral("/Quavrel.app");
    QByteArray block(1 << 20, '\0');
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 2654435761u) >> 13);
    for (int i = 0; i < 280; ++i)
    {
        const QString folder = gFolder + QStringLiteral("/share/large/%1").arg(i % 10);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/part-%1.bin").arg(i));
        block[0] = char(i);
        if (!file.open(QIODevice::WriteOnly) || file.write(block) != block.size())
            return false;
    }
    for (int i = 0; i < 2000; ++i)
    {
        const QString folder = gFolder + QStringLiteral("/share/small/%1/%2").arg(i % 20).arg(i % 7);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/item-%1.txt").arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(block.left(10 * 1024)) != 10 * 1024)
            return false;
    }
    QDir().mkpath(gFolder + QStringLiteral("/bin"));
    for (int i = 0; i < 5; ++i)
        QFile::link(QStringLiteral("../share/large/0/part-0.bin"), gFolder + QStringLiteral("/bin/link-%1").arg(i));
    const QString key = root + QStringLiteral("/key.pem");
    gPublicKeyPath = root + QStringLiteral("/public.pem");
    const QString script = QString::fromUtf8(QV_SOURCE_PREFIX) + QStringLiteral("scripts/sign-update.py");
    if (!Run(QStringLiteral("python3"), {script, QStringLiteral("--generate-key"), key}) ||
        !Run(QStringLiteral("openssl"), {QStringLiteral("pkey"), QStringLiteral("-in"), key, QStringLiteral("-pubout"),
                                         QStringLiteral("-out"), gPublicKeyPath}) ||
        !Run(QStringLiteral("python3"), {script, QStringLiteral("--key"), key, gFolder}))
        return false;
    QFile pem(gPublicKeyPath);
    if (!pem.open(QIODevice::ReadOnly))
        return false;
    gPublicKey = pem.readAll();
    return true;
}

void BM_VerifyApplicationFolder(benchmark::State& state)
{
    for (auto _ : state)
        if (ApplicationSignature::Verify(gFolder, gPublicKey))
            state.SkipWithError("the folder was refused");
}
BENCHMARK(BM_VerifyApplicationFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The bare peer: the same files' digests and the manifest's signature, by the system's tools.
void BM_Sha256sumAndPkeyutl(benchmark::State& state)
{
    const QString command = QStringLiteral(
        "cd \"$1\" && find . -type f ! -name CodeSignature.plist ! -name CodeSignature.sig -print0 | "
        "xargs -0 sha256sum >/dev/null && openssl pkeyutl -verify -pubin -inkey \"$2\" -rawin "
        "-in Contents/CodeSignature.plist -sigfile Contents/CodeSignature.sig >/dev/null");
    for (auto _ : state)
        if (!Run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command, QStringLiteral("sh"), gFolder, gPublicKeyPath}))
            state.SkipWithError("the peer failed");
}
BENCHMARK(BM_Sha256sumAndPkeyutl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
} // namespace

int main(int argc, char** argv)
{
    const QVBenchmarkDataFolder folder(QStringLiteral("quavrel-bench-application-signature"));
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    if (!Build(QDir::tempPath()))
    {
        std::fprintf(stderr, "could not build the signed folder\n");
        return 1;
    }
    // Into the page cache, so neither side pays for the disk.
    ApplicationSignature::Verify(gFolder, gPublicKey);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
