// A result shown in a window and large, as the engine shows them, on a private X server with
// openbox. In-process: the results window for a styled result of a little over 1 MB (lines in
// three colours, every fifth bold; Peers/ResultWindowTexts.h), measured from the call to
// DisplayResults::Display until another X client sees a window titled "Quavrel - Results"
// mapped; and large text ("Meeting at 3"), from the call until that client sees the panel
// titled "Quavrel" mapped. Each window is closed again outside the measurement.
// The peer is a bare Qt Widgets program (Peers/BareResultWindows.cpp), started beforehand, told
// over a pipe to map a window of our window's size holding a QTextEdit with the same text set as
// HTML, or a frameless window above the others holding a QLabel with the same large text at the
// size ours chose; measured from the write to the same sight of the window. The showings
// alternate, one each per iteration, so that both meet the same load; the first of each is not
// counted.
// Time: ours (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the medians).
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <QApplication>
#include <QLabel>
#include <QProcess>

#include "Actions/Executor/DisplayResults.h"
#include "BenchActiveWindow.h"
#include "BenchGuiSupport.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Peers/ResultWindowTexts.h"
#include "PrivateXServer.h"
#include "Prompts/DisplayLargeTextController.h"
#include "Utility/Text/QVStyledText.h"
#include "QVBuiltPaths.h"

namespace
{
using Clock = std::chrono::steady_clock;

QVStyledText OurStyledResult()
{
    QVStyledText styled;
    for (const ResultWindowTexts::Run& run : ResultWindowTexts::StyledRuns())
    {
        QVTextAttributes attributes;
        attributes.foreground = QVTextColor::RGB(qRed(run.colour), qGreen(run.colour), qBlue(run.colour));
        attributes.bold = run.bold;
        styled.Append(run.text, attributes);
    }
    return styled;
}

// Runs Qt's loop (ours maps its windows from there) until `wait`, on a thread of its own, has
// seen what it waits for on the watcher's connection; `act` runs once the wait has begun.
template <typename Result>
Result WaitWhileLoopRuns(const std::function<Result()>& wait, const std::function<void()>& act)
{
    std::atomic<bool> finished{false};
    Result result{};
    std::thread waiter(
        [&]
        {
            result = wait();
            finished = true;
            QMetaObject::invokeMethod(
                qApp, [] {}, Qt::QueuedConnection);
        });
    act();
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    waiter.join();
    return result;
}

// One showing: the milliseconds from `show` until the watcher sees a window titled `title`
// mapped, or a negative value when it did not come or `close` did not take it away.
double TimeMappedWhileLoopRuns(BenchActiveWindow::DesktopWatcher& watcher, const std::function<void()>& show,
                               const std::function<void()>& close, const QByteArray& title)
{
    watcher.Drain();
    Clock::time_point start;
    Clock::time_point seen;
    const xcb_window_t window = WaitWhileLoopRuns<xcb_window_t>(
        [&]
        {
            const xcb_window_t mapped = watcher.WaitForMapped(title, 30);
            seen = Clock::now();
            return mapped;
        },
        [&]
        {
            start = Clock::now();
            show();
        });
    if (!window)
        return -1;
    const bool gone = WaitWhileLoopRuns<bool>([&] { return watcher.WaitForUnmapped(window, 10); }, close);
    if (!gone)
        return -1;
    return std::chrono::duration<double, std::milli>(seen - start).count();
}

QVWindow* OurWindowTitled(const QString& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QVWindow*>(widget);
            window && window->isVisible() && window->windowTitle() == title)
            return window;
    return nullptr;
}

class BarePeer
{
public:
    const char* Start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        mPeer.setProcessEnvironment(environment);
        mPeer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mPeer.setReadChannel(QProcess::StandardOutput);
        mPeer.start(QString::fromUtf8(QV_BARE_RESULT_WINDOWS), {});
        if (!mPeer.waitForStarted() || !mPeer.waitForReadyRead(30000) ||
            !mPeer.readLine().startsWith("ready"))
            return "the peer did not start";
        return nullptr;
    }
    ~BarePeer()
    {
        mPeer.closeWriteChannel();
        mPeer.waitForFinished(10000);
    }
    std::function<void()> Tell(const QByteArray& line)
    {
        return [this, line]
        {
            mPeer.write(line);
            mPeer.waitForBytesWritten(1000);
        };
    }

private:
    QProcess mPeer;
};

void MeasureBesidePeer(benchmark::State& state, const std::function<double()>& ours,
                       const std::function<double()>& peer)
{
    if (ours() < 0 || peer() < 0)
        return state.SkipWithError("a window did not show or close");
    BenchActiveWindow::MeasureBesidePeer(state, ours, peer);
}

void StyledResultWindowBesideBareTextEdit(benchmark::State& state)
{
    BenchActiveWindow::DesktopWatcher watcher(qEnvironmentVariable("DISPLAY"));
    BarePeer peer;
    if (!watcher.Ok() || !watcher.FocusOwnWindow())
        return state.SkipWithError("the watcher's window did not take the keyboard");
    if (const char* failure = peer.Start())
        return state.SkipWithError(failure);
    const QString title = QStringLiteral("Quavrel - Results");
    const QVStyledText result = OurStyledResult();
    QSize size;
    const auto show = [&]
    { DisplayResults::Display(kDisplayResultsWindow, QStringLiteral("Results"), result); };
    const auto close = [&]
    {
        if (QVWindow* window = OurWindowTitled(title))
        {
            size = window->size();
            window->close();
        }
    };
    if (TimeMappedWhileLoopRuns(watcher, show, close, title.toUtf8()) < 0 || size.isEmpty())
        return state.SkipWithError("the results window did not show and close");
    const auto showPeer =
        peer.Tell(QStringLiteral("show text %1 %2\n").arg(size.width()).arg(size.height()).toUtf8());
    const auto closePeer = peer.Tell("close\n");
    MeasureBesidePeer(
        state, [&] { return TimeMappedWhileLoopRuns(watcher, show, close, title.toUtf8()); },
        [&] { return TimeMappedWhileLoopRuns(watcher, showPeer, closePeer, title.toUtf8()); });
    state.counters["characters"] = double(result.Length());
}
BENCHMARK(StyledResultWindowBesideBareTextEdit)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

void LargeTextBesideBareLabel(benchmark::State& state)
{
    BenchActiveWindow::DesktopWatcher watcher(qEnvironmentVariable("DISPLAY"));
    BarePeer peer;
    if (!watcher.Ok() || !watcher.FocusOwnWindow())
        return state.SkipWithError("the watcher's window did not take the keyboard");
    if (const char* failure = peer.Start())
        return state.SkipWithError(failure);
    const QByteArray title = "Quavrel";
    QSize size;
    double points = 0;
    const auto show = [&]
    { DisplayResults::Display(kDisplayResultsLarge, QString(), ResultWindowTexts::LargeText()); };
    const auto close = [&]
    {
        if (auto* panel = qvr::windowControllerWithClass<DisplayLargeTextController>())
        {
            size = panel->window()->size();
            points = panel->textField()->label()->font().pointSizeF();
            panel->Kill();
        }
    };
    if (TimeMappedWhileLoopRuns(watcher, show, close, title) < 0 || size.isEmpty())
        return state.SkipWithError("the large text did not show and go");
    const auto showPeer = peer.Tell(
        QStringLiteral("show large %1 %2 %3\n").arg(size.width()).arg(size.height()).arg(points).toUtf8());
    const auto closePeer = peer.Tell("close\n");
    MeasureBesidePeer(
        state, [&] { return TimeMappedWhileLoopRuns(watcher, show, close, title); },
        [&] { return TimeMappedWhileLoopRuns(watcher, showPeer, closePeer, title); });
}
BENCHMARK(LargeTextBesideBareLabel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    Platform::RecordMainThread();
    const QString display = TestSupport::PrivateXServer::Display(true);
    if (display.isEmpty())
    {
        fprintf(stderr, "no private X server: %s\n", qPrintable(TestSupport::PrivateXServer::Problem()));
        return 1;
    }
    qputenv("DISPLAY", display.toUtf8());
    const int status = QVRunGuiBenchmarks(argc, argv, QStringLiteral("xcb"));
    TestSupport::PrivateXServer::Stop();
    return status;
}
