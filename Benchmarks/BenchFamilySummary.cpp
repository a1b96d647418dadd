// The summary of a macro of 200 actions of the variable, text, clipboard and macro-control
// families (set variable, search and replace, copy clipboard, execute subroutine with
// parameters) as the editor's pane shows it: the macro summary built, set into a QTextBrowser,
// laid out and drawn. The peer is the bare Qt program of the action summaries
// (Peers/BareSummaryBrowser.cpp) given the same final HTML, in a process of its own in the same
// run. Beside it, the editor's preview of a 1 MB text file (SafeGetSourceResult), whose peer is
// python3 reading and decoding the same file in a process of its own.
//   Benchmarks/BenchFamilySummary   (both use the offscreen platform)
// Counters: ours_median_ms, build_median_ms (the HTML alone), peer_median_ms, ratio (ours / peer's).
// The same for a macro of 200 prompt, alert, notification and progress actions with user texts
// of 1 KiB each.
// Beside them, a macro of 200 find-image actions each holding its own 64x64 picture: cold (every
// picture loaded afresh, so each is framed and encoded as a data URL for the first time) and warm
// (the same pictures again, their encodings cached), against the same bare peer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>

#include "BenchEditorMain.h"
#include "BenchSummarySupport.h"

#include "Actions/Sources/ActionTextSource.h"
#include "Descriptions/Macros/MacroSummaries.h"
#include "Engine/QVInstallHooks.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Platform/Platform.h"

namespace
{
const char kSubroutineUID[] = "5B1A0000-0000-4000-8000-0000000000C2";

QVariantMap FamilyAction(int index)
{
    switch (index % 4)
    {
    case 0:
        return {{"MacroActionType", "SetVariableToText"}, {"Variable", QStringLiteral("Total %1").arg(index)},
                {"Text", QStringLiteral("%Variable%Total% + %1").arg(index)}};
    case 1:
        return {{"MacroActionType", "SearchReplace"}, {"Source", "Variable"}, {"SourceVariable", "Input"},
                {"Destination", "Variable"}, {"DestinationVariable", "Output"}, {"Action", "IgnoreCaseRegEx"},
                {"Which", "All"}, {"Search", QStringLiteral("(\\w+) %1").arg(index)}, {"Replace", "$1"}};
    case 2:
        return {{"MacroActionType", "CopyClipboard"}};
    default:
        return {{"MacroActionType", "ExecuteSubroutine"}, {"MacroUID", kSubroutineUID},
                {"Parameters", QVariantList{QStringLiteral("first %1").arg(index), "second"}}, {"ResultVariable", "Result"}};
    }
}

QVariantMap GroupOfFamilyMacro()
{
    QVariantList actions;
    for (int index = 0; index < 200; ++index)
        actions << FamilyAction(index);
    const QVariantMap macro{{"Name", "Families"}, {"UID", "5B1A0000-0000-4000-8000-0000000000C1"},
                            {"Triggers", QVariantList{}}, {"Actions", actions}};
    const QVariantMap subroutine{
        {"Name", "Sum"}, {"UID", kSubroutineUID}, {"Actions", QVariantList{}},
        {"Triggers", QVariantList{QVariantMap{{"MacroTriggerType", "Subroutine"},
                                              {"Parameters", QVariantList{"Local First", "Local Second"}},
                                              {"ReturnsValue", true}}}}};
    return {{"Name", "Bench"}, {"UID", "5B1A0000-0000-4000-8000-0000000000C0"}, {"Macros", QVariantList{macro, subroutine}}};
}

// The summary of the macro named `name` in a group, built, laid out and drawn, against the peer.
void MacroSummaryLaidOut(benchmark::State& state, const QVariantMap& saved, QLatin1String name)
{
    MMacroGroup group(saved);
    MMacro* macro = nullptr;
    group.DoForEveryMacro([&](MMacro* each) {
        if (each->GetName() == name)
            macro = each;
    });
    if (!macro)
    {
        state.SkipWithError("the macro did not load");
        return;
    }
    TimeSummaryRounds(state, [&] { return MacroSummaries::MacroDisplayHTML(*macro); });
}

void FamilyMacroSummaryOf200ActionsLaidOut(benchmark::State& state)
{
    MacroSummaryLaidOut(state, GroupOfFamilyMacro(), QLatin1String("Families"));
}
BENCHMARK(FamilyMacroSummaryOf200ActionsLaidOut)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// 1 KiB of words, different for each action.
QString KibibyteOfText(int index)
{
    QString text = QStringLiteral("Action %1: ").arg(index);
    while (text.size() < 1024)
        text += QStringLiteral("please check the report before noon ");
    text.truncate(1024);
    return text;
}

// Prompts, alerts, notifications, push notifications and progress, each with a user text of 1 KiB.
QVariantMap PromptNotificationAction(int index)
{
    const QString text = KibibyteOfText(index);
    switch (index % 5)
    {
    case 0:
        return {{"MacroActionType", "PromptForUserInput"}, {"Prompt", text},
                {"Variables", QVariantList{QVariantMap{{"Variable", "Name"}, {"Default", "Ann"}}}},
                {"Buttons", QVariantList{QVariantMap{{"Button", "OK"}, {"Cancel", false}}}}};
    case 1:
        return {{"MacroActionType", "Alert"}, {"Title", "Note"}, {"Text", text}, {"SoundPath", "/tmp/bell.oga"}};
    case 2:
        return {{"MacroActionType", "Notification"}, {"Subtitle", "Report"}, {"Text", text}, {"SoundName", "Glass"}};
    case 3:
        return {{"MacroActionType", "SendPushoverNotification"}, {"Token", "azGDORePK8gMaC0QOYAMyEEuzJnyUi"},
                {"User", "uQiRzpo4DXghDmr9QzzfQu27cmVRsG"}, {"Title", "Report"}, {"Message", text},
                {"MessageKind", "Normal"}, {"Priority", 2}, {"EmergencyRetry", 300}, {"EmergencyExpire", 3600}};
    default:
        return {{"MacroActionType", "DisplayProgress"}, {"Title", text.left(40)}, {"Progress", QString::number(index)}};
    }
}

QVariantMap GroupOfPromptNotificationMacro()
{
    QVariantList actions;
    for (int index = 0; index < 200; ++index)
        actions << PromptNotificationAction(index);
    const QVariantMap macro{{"Name", "Prompts"}, {"UID", "5B1A0000-0000-4000-8000-0000000000E1"},
                            {"Triggers", QVariantList{}}, {"Actions", actions}};
    return {{"Name", "Bench Prompts"}, {"UID", "5B1A0000-0000-4000-8000-0000000000E0"}, {"Macros", QVariantList{macro}}};
}

void PromptNotificationMacroSummaryOf200ActionsLaidOut(benchmark::State& state)
{
    MacroSummaryLaidOut(state, GroupOfPromptNotificationMacro(), QLatin1String("Prompts"));
}
BENCHMARK(PromptNotificationMacroSummaryOf200ActionsLaidOut)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// A macro of 200 find-image actions, each with a picture of its own (a distinct colour).
QVariantMap GroupOfImageMacro()
{
    QVariantList actions;
    for (int index = 0; index < 200; ++index)
    {
        QImage picture(64, 64, QImage::Format_ARGB32);
        picture.fill(QColor::fromHsv(index % 360, 200, 220));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        actions << QVariantMap{{"MacroActionType", "FindImage"}, {"ImageSource", "Image"}, {"Image", png},
                               {"Variable", QStringLiteral("Found %1").arg(index)}};
    }
    const QVariantMap macro{{"Name", "Images"}, {"UID", "5B1A0000-0000-4000-8000-0000000000D1"},
                            {"Triggers", QVariantList{}}, {"Actions", actions}};
    return {{"Name", "Bench Images"}, {"UID", "5B1A0000-0000-4000-8000-0000000000D0"}, {"Macros", QVariantList{macro}}};
}

void ImageMacroSummaryOf200Actions(benchmark::State& state, bool cold)
{
    const QVariantMap saved = GroupOfImageMacro();
    auto group = std::make_unique<MMacroGroup>(saved);
    const auto macroOf = [](MMacroGroup& from) {
        MMacro* found = nullptr;
        from.DoForEveryMacro([&](MMacro* each) { found = each; });
        return found;
    };
    if (!macroOf(*group))
    {
        state.SkipWithError("the macro did not load");
        return;
    }
    TimeSummaryRounds(
        state, [&] { return MacroSummaries::MacroDisplayHTML(*macroOf(*group)); },
        [&]
        {
            // Loading again makes new pictures, which no cache has seen.
            if (cold)
                group = std::make_unique<MMacroGroup>(saved);
        });
}
void ImageMacroSummaryCold(benchmark::State& state)
{
    ImageMacroSummaryOf200Actions(state, true);
}
void ImageMacroSummaryWarm(benchmark::State& state)
{
    ImageMacroSummaryOf200Actions(state, false);
}
BENCHMARK(ImageMacroSummaryCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(ImageMacroSummaryWarm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

const char kPythonReadPeer[] = R"PY(
import sys, time
path, n = sys.argv[1], int(sys.argv[2])
times = []
for _ in range(n):
    start = time.perf_counter()
    with open(path, "rb") as f:
        data = f.read(1024 * 1024 + 1)
    text = data[:1024 * 1024].decode("utf-8", errors="strict")
    times.append((time.perf_counter() - start) * 1000)
times.sort()
print(times[len(times) // 2])
)PY";

void PreviewOfA1MBFile(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/large.txt");
    QFile file(path);
    QByteArray bytes;
    while (bytes.size() < 1024 * 1024)
        bytes += "The quick brown fox jumps over the lazy dog. Caf\xc3\xa9 cr\xc3\xa8me.\n";
    bytes.truncate(1024 * 1024);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    {
        state.SkipWithError("could not write the file");
        return;
    }
    file.close();
    ActionTextSource source(ActionTextSourceType::kFile);
    source.SetPath(path);
    std::vector<double> times;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        const ActionTextResult result = source.SafeGetSourceResult(true);
        benchmark::DoNotOptimize(result.alwaysText.size());
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    const double ours = times[times.size() / 2];
    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QString::fromUtf8(kPythonReadPeer), path, QString::number(times.size())});
    double peerMs = -1;
    if (peer.waitForFinished(120000) && peer.exitCode() == 0)
        peerMs = peer.readAllStandardOutput().trimmed().toDouble();
    state.counters["ours_median_ms"] = ours;
    state.counters["peer_median_ms"] = peerMs;
    state.counters["ratio"] = peerMs > 0 ? ours / peerMs : 0;
}
BENCHMARK(PreviewOfA1MBFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
} // namespace

int main(int argc, char** argv)
{
    return QVOffscreenEditorBenchmarkMain(argc, argv);
}
