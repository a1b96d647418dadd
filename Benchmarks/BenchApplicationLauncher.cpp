// The application launcher as a user meets it: the engine program runs on a private X server
// with openbox, 2,000 applications are installed (generated desktop entries whose icons are in
// the user's icon theme), a window of another client has the keyboard, and a hot key (F6) runs a
// macro whose one action opens the launcher over the installed applications. Measured from the
// key press until another X client sees _NET_ACTIVE_WINDOW name the launcher; Escape then closes
// it, outside the measurement. The peer is a bare Qt Widgets program
// (Peers/BareLauncherWindow.cpp), started beforehand, told over a pipe to map a frameless window
// of the launcher's size with a QListView of the same 2,000 names and icons and activate it;
// measured from the write to the same sight of the window. Cold is the first showing of each,
// warm the tenth and on. Run under a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchApplicationLauncher
// Time: ours (mean, warm). Counters: ours_median_ms, peer_median_ms, ratio (warm medians);
// ours_cold_ms, peer_cold_ms, cold_ratio.
#include <QDir>
#include <QFile>

#include "BenchSupport.h"

#include "BenchActiveWindow.h"
#include "BenchXServer.h"
#include "Peers/IconGridImages.h"
#include "Peers/LauncherNames.h"
#include "PrivateXServer.h"
#include "QVBuiltPaths.h"

namespace
{
QString gDisplay;
constexpr int kApplications = 2000;
constexpr int kWarmFrom = 10;

QString IconFolder()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/icons/hicolor/128x128/apps");
}

// The entries and the 26 icons they share, in the benchmark's own data home.
bool WriteApplications()
{
    const QString entries = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    if (!QDir().mkpath(entries) || !QDir().mkpath(IconFolder()))
        return false;
    for (int i = 0; i < 26; ++i)
        if (!IconGridImage(i, false).save(IconFolder() + QStringLiteral("/qvbench-launch-%1.png").arg(i)))
            return false;
    const QStringList names = LauncherBenchmarkNames(kApplications);
    for (int i = 0; i < kApplications; ++i)
    {
        QFile entry(entries + QStringLiteral("/qvbench-launch%1.desktop").arg(i));
        if (!entry.open(QIODevice::WriteOnly) ||
            entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\nIcon=qvbench-launch-%2\n")
                            .arg(names[i])
                            .arg(i % 26)
                            .toUtf8()) < 0)
            return false;
    }
    return true;
}

void HotKeyToLauncherOver2000BesideBareQtListView(benchmark::State& state)
{
    if (!WriteApplications())
        return state.SkipWithError("the desktop entries could not be written");
    const QVariantMap launcher{{QStringLiteral("MacroActionType"), QStringLiteral("ApplicationLauncher")},
                               {QStringLiteral("ApplicationMask"), qint64(1)}};
    BenchActiveWindow::EngineBesidePeer desktop(
        gDisplay, BenchActiveWindow::HotKeyMacroFile(launcher, QStringLiteral("Launch"), QStringLiteral("Launching"), 700),
        QString::fromUtf8(QV_BARE_LAUNCHER_WINDOW), {IconFolder()});
    if (const char* failure = desktop.Start())
        return state.SkipWithError(failure);
    BenchActiveWindow::SizedWindowBesidePeer(
        state, desktop, [&] { desktop.Watcher().Tap(KEY_ESC); }, "Quavrel Application Launcher", "launcher",
        kWarmFrom);
}
BENCHMARK(HotKeyToLauncherOver2000BesideBareQtListView)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay, true);
}
