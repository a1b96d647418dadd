// Typing and pasting into another client's window under a private Xvfb, counted only when
// everything arrived: characters per second through the whole path (InsertText, the 1 ms step
// queue, XTest) with every keystroke delay at 0 and at the defaults, the XTest posting alone,
// and the paste path's latency for 10 KB from starting the job to the window holding the text.
#include <chrono>

#include <QCoreApplication>
#include <QEventLoop>
#include <QUuid>

#include "Actions/Executor/HDelayPreference.h"
#include "BenchSupport.h"
#include "MFramework/InsertText.h"
#include "MFramework/UCGRemoteControl.h"
#include "Platform/Desktop.h"
#include "Platform/InputEventSink.h"
#include "Platform/X11/X11Desktop.h"
#include "BenchXServer.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "X11TypingWindow.h"
#include "MFramework/ApplicationTarget.h"

namespace
{

QString gDisplay;

// Letters, digits, punctuation and a few accented letters and symbols off the keymap.
QString Text(int length)
{
    const QString extras = QString::fromUtf16(u"éü€°漢");
    QString text;
    unsigned state = 3;
    while (text.size() < length)
    {
        state = state * 1103515245u + 12345u;
        const unsigned pick = (state >> 16) % 100;
        text += pick < 5 ? extras.at(int((state >> 8) % unsigned(extras.size())))
                         : QChar(char16_t(0x20 + (state >> 4) % 95));
    }
    return text;
}

template <typename Done> bool Spin(Done done, double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

struct Session
{
    std::unique_ptr<X11TypingWindow> window;
    bool Open(benchmark::State& state)
    {
        auto desktop = Platform::X11Desktop::Open(gDisplay);
        if (!desktop)
        {
            state.SkipWithError(qPrintable(desktop.error()));
            return false;
        }
        Platform::XDesktop::Install(*desktop);
        SystemDefinedKeys::ResetForTesting();
        window = std::make_unique<X11TypingWindow>(gDisplay, QRect(20, 20, 300, 200));
        if (!window->Ok())
        {
            state.SkipWithError("no test window");
            return false;
        }
        return true;
    }
    ~Session()
    {
        window.reset();
        Platform::XDesktop::Install(nullptr);
        InstallInputHooks();
    }
};

// range(0): 1 types with every keystroke delay at 0, 0 with the default delays.
void BM_TypeIntoWindow(benchmark::State& state)
{
    Session session;
    if (!session.Open(state))
        return;
    if (state.range(0))
        UCGRemoteControl::SetDelayHook([](int32_t, const QUuid&) { return 0.0; });
    else
        UCGRemoteControl::SetDelayHook([](int32_t kind, const QUuid&)
                                       { return HDelayPreference::GetDefault(kind); });
    const QString text = Text(1000);
    const QUuid group = QUuid::createUuid();
    for (auto _ : state)
    {
        session.window->ClearText();
        InsertText job(ApplicationTarget(), group, 0, text);
        job.DoAction();
        const bool done = Spin(
            [&]
            {
                session.window->Poll();
                return job.IsActionCompleted() && session.window->Text().size() >= text.size();
            },
            60);
        if (!done || session.window->Text() != text)
        {
            state.SkipWithError("characters were lost");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_TypeIntoWindow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// XTest posting alone: key-down and key-up per character, straight into the sink.
void BM_PostThroughXTest(benchmark::State& state)
{
    Session session;
    if (!session.Open(state))
        return;
    const QString text = Text(2000);
    for (auto _ : state)
    {
        session.window->ClearText();
        Platform::InputEventSink& sink = Platform::InputEventSink::Current();
        for (const QChar c : text)
        {
            Platform::InputEvent event;
            event.character = c.unicode();
            sink.Post(event, 0);
            event.type = Platform::InputEvent::KeyUp;
            sink.Post(event, 0);
        }
        const bool done = Spin(
            [&]
            {
                session.window->Poll();
                return session.window->Text().size() >= text.size();
            },
            30);
        if (!done || session.window->Text() != text)
        {
            state.SkipWithError("characters were lost");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_PostThroughXTest)->Unit(benchmark::kMillisecond)->Iterations(3);

// range(0): 1 with the delays at 0, 0 with the defaults (the paste keystroke's Command delay and
// the clipboard delay are most of it).
void BM_Paste10KB(benchmark::State& state)
{
    Session session;
    if (!session.Open(state))
        return;
    if (state.range(0))
        UCGRemoteControl::SetDelayHook([](int32_t, const QUuid&) { return 0.0; });
    else
        UCGRemoteControl::SetDelayHook([](int32_t kind, const QUuid&)
                                       { return HDelayPreference::GetDefault(kind); });
    const QString text = Text(10 * 1024);
    const QUuid group = QUuid::createUuid();
    for (auto _ : state)
    {
        const int before = session.window->Pastes();
        const auto start = std::chrono::steady_clock::now();
        InsertText job(ApplicationTarget(), group, 1, text);
        job.DoAction();
        bool jobDone = false;
        const bool done = Spin(
            [&]
            {
                session.window->Poll();
                jobDone = jobDone || job.IsActionCompleted();
                return jobDone && session.window->Pastes() > before;
            },
            30);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!done || session.window->Pasted() != text)
        {
            state.SkipWithError("the paste did not arrive");
            return;
        }
    }
}
BENCHMARK(BM_Paste10KB)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return QVBenchmarkMainOnPrivateXServer(argc, argv, gDisplay);
}
