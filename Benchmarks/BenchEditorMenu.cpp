// Opening the editor's main menu: the delegate's application menu (Launch and Quit Engine shown
// by whether an engine runs, the About item by the About window) popped up until it shows, goal
// one frame (16 ms), beside the bare peer (BareMenuOpen: the same menu file built as plain
// QActions, without validation, in a process of its own). Both on Qt's offscreen platform.
// Argument 1 leaves out the look at the running processes, to show what that costs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>

#include "App/QVAppDelegate.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVWindow.h"
#include "Platform/Platform.h"
#include "QVBuiltPaths.h"

namespace
{
void EditorApplicationMenuOpens(benchmark::State& state)
{
    QVLayoutLoader::InstallToolkitClasses();
    QVAppDelegate delegate;
    QVApplication::shared()->setDelegate(&delegate);
    QVWindow window(QRectF(100, 100, 600, 400));
    window.setMenuBar(delegate.newMenuBar());
    window.show();
    // range(0) 1: whether an engine runs is answered at once, leaving out the look at the
    // running processes.
    if (state.range(0) == 1)
        QVAppDelegate::SetEngineRunsForTesting([] { return true; });
    QVMenu* menu = delegate.mainMenuNamed(QStringLiteral("applicationMenu"));
    if (!menu)
    {
        state.SkipWithError("the main menu could not be built");
        return;
    }
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        menu->popup(QPoint(100, 100));
        while (!menu->isVisible())
            QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        menu->hide();
        QCoreApplication::processEvents();
    }
    QVAppDelegate::SetEngineRunsForTesting({});
    QVApplication::shared()->setDelegate(nullptr);
}

void BareMenuOpens(benchmark::State& state)
{
    for (auto _ : state)
    {
        QProcess peer;
        peer.start(QString::fromUtf8(QV_BARE_MENU_OPEN),
                   {QString::fromUtf8(QV_MAIN_MENU_FILE), QStringLiteral("50"), QStringLiteral("-platform"),
                    QStringLiteral("offscreen")});
        double milliseconds = 0;
        if (!peer.waitForFinished(60000) || peer.exitCode() != 0 ||
            std::sscanf(peer.readAllStandardOutput().constData(), "%lf", &milliseconds) != 1)
        {
            state.SkipWithError("the peer failed");
            return;
        }
        state.SetIterationTime(milliseconds / 1e3);
    }
}
} // namespace

BENCHMARK(EditorApplicationMenuOpens)->Arg(0)->Arg(1)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BareMenuOpens)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    int count = 3;
    char platformArgument[] = "-platform";
    char offscreen[] = "offscreen";
    char* arguments[] = {argv[0], platformArgument, offscreen, nullptr};
    QApplication application(count, arguments);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
