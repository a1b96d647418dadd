// The clipboard history file: saving and loading a history of 10,000 favourites (1 KB texts and
// 20 images of 1 MB) against a bare atomic write, and a bare read plus MD5, of the same bytes; and
// the CPU of a poll that finds the clipboard unchanged.
#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>

#include "BenchSupport.h"
#include "Defines/QVPreferences.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/MemoryPasteboard.h"
#include "Utility/Images/QVImage.h"

namespace
{

QByteArray gFileBytes;

// Fills the history once; every entry is a favourite, so none is trimmed.
void FillHistory()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    QVPreferences::SetBoolean(QVPreferences::kSaveClipboardHistoryID, true);
    Platform::XPasteboard::Install(std::make_shared<Platform::MemoryPasteboard>());
    XClipboardHistory::ResetForTesting();
    for (int i = 0; i < 20; ++i)
    {
        // Noise, so that the image does not compress below 1 MB.
        QByteArray bgra(512 * 512 * 4, Qt::Uninitialized);
        uint32_t x = 2463534242u + uint32_t(i);
        for (qsizetype b = 0; b < bgra.size(); ++b)
        {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            bgra[b] = char(x);
        }
        const auto set = XClipboardDataSet::MakeShared(*QVImage::FromBGRA(512, 512, bgra));
        XClipboardHistory::PlaceInClipboard(set, false);
        XClipboardHistory::SetFavorite(set, true);
    }
    const QString filler(1000, QLatin1Char('x'));
    for (int i = 0; i < 10000 - 20; ++i)
    {
        const auto set = XClipboardDataSet::MakeShared(QStringLiteral("%1 %2").arg(i, 8).arg(filler));
        XClipboardHistory::PlaceInClipboard(set, false);
        XClipboardHistory::SetFavorite(set, true);
    }
    XClipboardHistory::Save();
    QFile file(XClipboardHistory::HistoryFilePath());
    if (file.open(QIODevice::ReadOnly))
        gFileBytes = file.readAll();
}

void SaveHistory(benchmark::State& state)
{
    FillHistory();
    for (auto _ : state)
        XClipboardHistory::Save();
    state.SetBytesProcessed(state.iterations() * gFileBytes.size());
}
BENCHMARK(SaveHistory)->Unit(benchmark::kMillisecond);

void PeerAtomicWrite(benchmark::State& state)
{
    FillHistory();
    const QString path = XClipboardHistory::HistoryFilePath() + QStringLiteral(".peer");
    for (auto _ : state)
    {
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(gFileBytes);
        file.commit();
    }
    QFile::remove(path);
    state.SetBytesProcessed(state.iterations() * gFileBytes.size());
}
BENCHMARK(PeerAtomicWrite)->Unit(benchmark::kMillisecond);

void LoadHistory(benchmark::State& state)
{
    FillHistory();
    XClipboardHistory::Save();
    for (auto _ : state)
    {
        XClipboardHistory::ResetForTesting();
        XClipboardHistory::Load();
        benchmark::DoNotOptimize(XClipboardHistory::Count());
    }
    state.SetBytesProcessed(state.iterations() * gFileBytes.size());
}
BENCHMARK(LoadHistory)->Unit(benchmark::kMillisecond);

void PeerReadAndMD5(benchmark::State& state)
{
    FillHistory();
    for (auto _ : state)
    {
        QFile file(XClipboardHistory::HistoryFilePath());
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5));
    }
    state.SetBytesProcessed(state.iterations() * gFileBytes.size());
}
BENCHMARK(PeerReadAndMD5)->Unit(benchmark::kMillisecond);

// What a poll costs while nothing is copied.
void IdlePoll(benchmark::State& state)
{
    FillHistory();
    for (auto _ : state)
        XClipboardHistory::Sync();
}
BENCHMARK(IdlePoll);

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMain(argc, argv);
}
