// The macro group editor showing a group that targets 200 applications: the application list's
// rows built from nothing (each round first shows a group without applications, untimed, so the
// rows go), the same group shown again, its rows reused, and the group left for one without
// applications, its rows dropped; each round ends with the window painted. Beside it, the bare
// peer (Peers/BareApplicationRows.cpp): a QVBoxLayout given 200 rows of a QComboBox with an icon
// and two QPushButtons, laid out and painted, in a process of its own in the same run; its
// figures are reported as manual times.
//   Benchmarks/BenchGroupApplicationList   (offscreen)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "BenchGuiSupport.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "MacrosWindow/MacroGroupEditDetailController.h"
#include "QVBuiltPaths.h"

namespace
{
constexpr int kApplications = 200;
constexpr int kRounds = 20;

QString GroupBenchUID(int n)
{
    return QStringLiteral("7D1A0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

struct GroupListBench
{
    GroupListBench()
    {
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QDir().mkpath(folder);
        XApplicationList applications;
        for (int i = 0; i < kApplications; ++i)
        {
            const QString path = folder + QStringLiteral("/qvbench-%1.desktop").arg(i);
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Application %1\nExec=/bin/false\n")
                               .arg(i)
                               .toUtf8());
            file.close();
            applications.Append(XApplicationIdentifier(path, kApplicationIdentifierMatchDefault));
        }
        const auto group = [](const QString& name, int n) {
            return QVariantMap{{QStringLiteral("UID"), GroupBenchUID(n)}, {QStringLiteral("Name"), name},
                               {QStringLiteral("Macros"), QVariantList()}};
        };
        domain.LoadFromPropertyList(
            QVariantMap{{QStringLiteral("MacroGroups"),
                         QVariantList{group(QStringLiteral("Targeted"), 1), group(QStringLiteral("Anywhere"), 2)}}},
            std::nullopt);
        targeted = MMacroSerializedObject::FindMacroGroupByUID(GroupBenchUID(1));
        anywhere = MMacroSerializedObject::FindMacroGroupByUID(GroupBenchUID(2));
        targeted->GetAppTarget().SetAppTargetingList(applications);
        targeted->GetAppTarget().SetTargetingType(kMacroAppTargetIncluded);
        window = std::make_unique<QVWindow>(QRectF(100, 100, 480, 760));
        scroll = new QVScrollView(QRectF(0, 0, 480, 760));
        window->contentView()->addSubview(scroll);
        editor = MacroGroupEditDetailController::initWithScrollViewContainer(scroll);
        window->makeKeyAndOrderFront(nullptr);
        QApplication::processEvents();
    }
    int Rows() const
    {
        return editor ? int(editor->availableApplicationsController()->applicationsController()->countOfEntries()) : 0;
    }

    MMacroDomain domain;
    MMacroGroup* targeted = nullptr;
    MMacroGroup* anywhere = nullptr;
    std::unique_ptr<QVWindow> window;
    QVScrollView* scroll = nullptr;
    std::unique_ptr<MacroGroupEditDetailController> editor;
};

// Made once and left for the process's end: its widgets must not outlive the application.
GroupListBench& Bench()
{
    static GroupListBench* bench = new GroupListBench;
    return *bench;
}

// Whether the group editor was built; a benchmark without it reports why and stops.
bool Built(const GroupListBench& bench, benchmark::State& state)
{
    if (!bench.editor)
        state.SkipWithError("the group editor did not build");
    return bench.editor != nullptr;
}

void BM_GroupEditorBuildsTheApplicationRows(benchmark::State& state)
{
    GroupListBench& bench = Bench();
    if (!Built(bench, state))
        return;
    for (auto _ : state)
    {
        state.PauseTiming();
        bench.editor->setMacroGroup(bench.anywhere);
        // The dropped rows go on the main loop.
        QApplication::processEvents();
        state.ResumeTiming();
        bench.editor->setMacroGroup(bench.targeted);
        bench.window->repaint();
    }
    state.counters["rows"] = bench.Rows();
}
BENCHMARK(BM_GroupEditorBuildsTheApplicationRows)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_GroupEditorReusesTheApplicationRows(benchmark::State& state)
{
    GroupListBench& bench = Bench();
    if (!Built(bench, state))
        return;
    bench.editor->setMacroGroup(bench.targeted);
    for (auto _ : state)
    {
        bench.editor->setMacroGroup(bench.targeted);
        bench.window->repaint();
    }
    state.counters["rows"] = bench.Rows();
}
BENCHMARK(BM_GroupEditorReusesTheApplicationRows)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

// Switching away from the group: its 200 rows dropped and deleted on the main loop, the group
// without applications shown and painted.
void BM_GroupEditorDropsTheApplicationRows(benchmark::State& state)
{
    GroupListBench& bench = Bench();
    if (!Built(bench, state))
        return;
    for (auto _ : state)
    {
        state.PauseTiming();
        bench.editor->setMacroGroup(bench.targeted);
        bench.window->repaint();
        QApplication::processEvents();
        state.ResumeTiming();
        bench.editor->setMacroGroup(bench.anywhere);
        QApplication::processEvents();
        bench.window->repaint();
    }
    state.counters["rows"] = bench.Rows();
}
BENCHMARK(BM_GroupEditorDropsTheApplicationRows)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_Peer_QVBoxLayoutOfComboBoxRows(benchmark::State& state)
{
    ReplayPeerTimes(state, QString::fromUtf8(QV_BARE_APPLICATION_ROWS),
                    {QString::number(kApplications), QString::number(kRounds)}, 120000);
}
BENCHMARK(BM_Peer_QVBoxLayoutOfComboBoxRows)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    return QVRunGuiBenchmarks(argc, argv);
}
