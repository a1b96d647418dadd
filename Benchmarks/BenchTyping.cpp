// Typing and pasting into another client's window under a private Xvfb, counted only when
// everything arrived: characters per second through the whole path (InsertText, the 1 ms step
// queue, XTest) with every keystroke delay at 0 and at the defaults, the same text typed by bare
// XTest on a connection of its own (the peer), our XTest posting alone, and the paste path's
// latency for 10 KB from starting the job to the window holding the text.
#include <chrono>
#include <functional>
#include <thread>
#include <unordered_map>
#include <vector>

#include <poll.h>

#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon.h>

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

// The receiving window reads on a thread of its own, as the other program it stands for would,
// while `send` types on the main thread; true once `count` characters arrived (at most
// `seconds`). Reading on the typing thread would add the window's work to the typing's.
bool TypeAndReceive(X11TypingWindow& window, qsizetype count, const std::function<void()>& send,
                    double seconds)
{
    window.ClearText();
    std::thread receiver(
        [&window, count, seconds]
        {
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            pollfd socket{xcb_get_file_descriptor(window.Raw()), POLLIN, 0};
            while (window.Text().size() < count && std::chrono::steady_clock::now() < until)
            {
                poll(&socket, 1, 5);
                window.Poll();
            }
        });
    send();
    receiver.join();
    return window.Text().size() >= count;
}

struct Session
{
    std::unique_ptr<X11TypingWindow> window;
    bool Open(benchmark::State& state)
    {
        if (!QVInstallX11DesktopForBenchmark(state, gDisplay))
            return false;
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

// range(0): 1 types with every keystroke delay at 0, 0 with the default delays; range(1): the
// text's length.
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
    const QString text = Text(int(state.range(1)));
    const QUuid group = QUuid::createUuid();
    for (auto _ : state)
    {
        InsertText job(ApplicationTarget(), group, 0, text);
        const bool done = TypeAndReceive(
            *session.window, text.size(),
            [&]
            {
                job.DoAction();
                Spin([&] { return job.IsActionCompleted(); }, 60);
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
BENCHMARK(BM_TypeIntoWindow)
    ->Args({1, 1000})
    ->Args({1, 10000})
    ->Args({0, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// The bare peer: the same text straight through XTest on a connection of its own, as a small
// program would type it: key codes and Shift from the core keymap read once, characters off the
// keymap bound to spare key codes on first use (given back after each round), one flush.
class BareXTestTyper
{
public:
    explicit BareXTestTyper(const QString& display)
    {
        mConnection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(mConnection))
            return;
        const xcb_setup_t* setup = xcb_get_setup(mConnection);
        mMin = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* mapping = xcb_get_keyboard_mapping_reply(
            mConnection, xcb_get_keyboard_mapping(mConnection, mMin, uint8_t(count)), nullptr);
        if (!mapping)
            return;
        mPerKey = mapping->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
        for (int key = 0; key < count; ++key)
        {
            const xcb_keysym_t* row = syms + key * mPerKey;
            bool empty = true;
            for (int level = 0; level < std::min(2, int(mPerKey)); ++level)
                if (row[level])
                {
                    empty = false;
                    mKeys.try_emplace(row[level], uint8_t(mMin + key), level == 1);
                }
            for (int level = 2; level < mPerKey; ++level)
                empty = empty && !row[level];
            if (empty)
                mSpares.push_back(uint8_t(mMin + key));
        }
        std::free(mapping);
        mShift = mKeys.count(XKB_KEY_Shift_L) ? mKeys[XKB_KEY_Shift_L].first : 0;
        mOk = mShift != 0;
    }
    ~BareXTestTyper()
    {
        if (mConnection)
            xcb_disconnect(mConnection);
    }
    bool Ok() const { return mOk; }

    void Type(const QString& text)
    {
        for (const QChar c : text)
        {
            const uint32_t unit = c.unicode();
            const xkb_keysym_t sym = unit == '\r' || unit == '\n' ? XKB_KEY_Return : xkb_utf32_to_keysym(unit);
            auto found = mKeys.find(sym);
            if (found == mKeys.end())
            {
                if (mUsed >= mSpares.size())
                    continue;
                const uint8_t key = mSpares[mUsed++];
                std::vector<xcb_keysym_t> syms(mPerKey, sym);
                xcb_change_keyboard_mapping(mConnection, 1, key, mPerKey, syms.data());
                found = mKeys.try_emplace(sym, key, false).first;
                mBound.push_back(sym);
            }
            const auto [key, shift] = found->second;
            if (shift)
                Fake(XCB_KEY_PRESS, mShift);
            Fake(XCB_KEY_PRESS, key);
            Fake(XCB_KEY_RELEASE, key);
            if (shift)
                Fake(XCB_KEY_RELEASE, mShift);
        }
        xcb_flush(mConnection);
    }

    // Gives the spare key codes back.
    void Restore()
    {
        std::vector<xcb_keysym_t> none(mPerKey, 0);
        for (const xkb_keysym_t sym : mBound)
        {
            xcb_change_keyboard_mapping(mConnection, 1, mKeys[sym].first, mPerKey, none.data());
            mKeys.erase(sym);
        }
        mBound.clear();
        mUsed = 0;
        std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
    }

private:
    void Fake(uint8_t type, uint8_t key)
    {
        xcb_test_fake_input(mConnection, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    xcb_connection_t* mConnection = nullptr;
    bool mOk = false;
    uint8_t mMin = 8;
    uint8_t mPerKey = 1;
    uint8_t mShift = 0;
    std::unordered_map<xkb_keysym_t, std::pair<uint8_t, bool>> mKeys;
    std::vector<uint8_t> mSpares;
    size_t mUsed = 0;
    std::vector<xkb_keysym_t> mBound;
};

void BM_BareXTest(benchmark::State& state)
{
    Session session;
    if (!session.Open(state))
        return;
    BareXTestTyper typer(gDisplay);
    if (!typer.Ok())
    {
        state.SkipWithError("no keymap for the bare typer");
        return;
    }
    const QString text = Text(int(state.range(0)));
    for (auto _ : state)
    {
        const bool done = TypeAndReceive(*session.window, text.size(), [&] { typer.Type(text); }, 30);
        state.PauseTiming();
        typer.Restore();
        session.window->Poll();
        state.ResumeTiming();
        if (!done || session.window->Text() != text)
        {
            state.SkipWithError("characters were lost");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_BareXTest)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// XTest posting alone: key-down and key-up per character, straight into the sink.
void BM_PostThroughXTest(benchmark::State& state)
{
    Session session;
    if (!session.Open(state))
        return;
    const QString text = Text(2000);
    for (auto _ : state)
    {
        Platform::InputEventSink& sink = Platform::InputEventSink::Current();
        const bool done = TypeAndReceive(
            *session.window, text.size(),
            [&]
            {
                for (const QChar c : text)
                {
                    Platform::InputEvent event;
                    event.character = c.unicode();
                    sink.Post(event, 0);
                    event.type = Platform::InputEvent::KeyUp;
                    sink.Post(event, 0);
                }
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
BENCHMARK(BM_PostThroughXTest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
