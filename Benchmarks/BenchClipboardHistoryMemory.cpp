// The clipboard history's memory as a user sees it: the engine program runs on a private X
// server (started as a user starts it, with the history's limit at its largest), another X client
// copies 1,000 different texts of 10 KB one after the other, and the engine's resident size is
// read from /proc before the first and after the last has been read. The peer is what the
// history must hold: the texts' bytes. Run under a session bus of its own:
//   dbus-run-session -- Benchmarks/BenchClipboardHistoryMemory
// Counters: growth_mb (resident growth), held_mb (the texts), ratio (growth / held).
#include "BenchSupport.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <thread>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include "Defines/QVPreferences.h"
#include "PrivateXServer.h"
#include "QVBuiltPaths.h"

namespace
{

constexpr int kCopies = 1000;
constexpr qsizetype kTextBytes = 10 * 1024;

double ResidentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Words of a made-up text, different for every copy.
QByteArray TextNumber(int number)
{
    QByteArray text = QByteArray::number(number) + ' ';
    uint32_t x = 2463534242u + uint32_t(number) * 2654435761u;
    while (text.size() < kTextBytes)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const int length = 2 + int(x % 8);
        for (int i = 0; i < length; ++i)
            text.append(char('a' + (x >> (i * 3)) % 26));
        text.append(x % 11 == 0 ? '\n' : ' ');
    }
    text.truncate(kTextBytes);
    return text;
}

// Another program that copies texts: it owns CLIPBOARD and answers the engine's requests.
class CopyingClient
{
public:
    explicit CopyingClient(const QString& display)
    {
        mConnection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data;
        mWindow = xcb_generate_id(mConnection);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, mWindow, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
        mClipboard = Atom("CLIPBOARD");
        mTargets = Atom("TARGETS");
        mUtf8String = Atom("UTF8_STRING");
        mTextMime = Atom("text/plain;charset=utf-8");
        mStamp = Atom("QV_BENCH_STAMP");
    }
    ~CopyingClient() { xcb_disconnect(mConnection); }

    // Copies `text` and serves requests until the engine has taken it, within `seconds`.
    bool Copy(const QByteArray& text, double seconds)
    {
        mText = text;
        const uint64_t served = mServed;
        xcb_set_selection_owner(mConnection, mWindow, mClipboard, ServerTime());
        xcb_flush(mConnection);
        QElapsedTimer timer;
        timer.start();
        while (mServed == served)
            if (!Serve(int(seconds * 1000 - double(timer.elapsed()))))
                return false;
        return true;
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(mConnection, xcb_intern_atom(mConnection, 0, uint16_t(strlen(name)), name),
                                            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return atom;
    }

    // A timestamp from the server: the property change it reports.
    xcb_timestamp_t ServerTime()
    {
        xcb_change_property(mConnection, XCB_PROP_MODE_APPEND, mWindow, mStamp, XCB_ATOM_INTEGER, 32, 0, nullptr);
        xcb_flush(mConnection);
        for (;;)
        {
            xcb_generic_event_t* event = xcb_wait_for_event(mConnection);
            if (!event)
                return XCB_CURRENT_TIME;
            const bool stamp = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const xcb_timestamp_t time = stamp ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
            if (!stamp)
                Handle(*event);
            std::free(event);
            if (stamp)
                return time;
        }
    }

    bool Serve(int milliseconds)
    {
        if (milliseconds <= 0)
            return false;
        xcb_generic_event_t* event = xcb_poll_for_event(mConnection);
        if (!event)
        {
            pollfd fd = {xcb_get_file_descriptor(mConnection), POLLIN, 0};
            ::poll(&fd, 1, milliseconds);
            event = xcb_poll_for_event(mConnection);
        }
        if (event)
        {
            Handle(*event);
            std::free(event);
        }
        return !xcb_connection_has_error(mConnection);
    }

    void Handle(const xcb_generic_event_t& event)
    {
        if ((event.response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return;
        const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(event);
        xcb_selection_notify_event_t notify = {};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = request.property;
        if (request.target == mTargets)
        {
            const xcb_atom_t targets[] = {mTargets, mUtf8String, mTextMime};
            xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM,
                                32, 3, targets);
        }
        else if (request.target == mUtf8String || request.target == mTextMime)
        {
            xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, request.target,
                                8, uint32_t(mText.size()), mText.constData());
            ++mServed;
        }
        else
            notify.property = XCB_ATOM_NONE;
        xcb_send_event(mConnection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(mConnection);
    }

    xcb_connection_t* mConnection = nullptr;
    xcb_window_t mWindow = 0;
    xcb_atom_t mClipboard = 0, mTargets = 0, mUtf8String = 0, mTextMime = 0, mStamp = 0;
    QByteArray mText;
    uint64_t mServed = 0;
};

QString gDisplay;

void ThousandTextClipboards(benchmark::State& state)
{
    double growth = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), gDisplay);
        environment.remove(QStringLiteral("QUAVREL_DESKTOP"));
        QFile::remove(QVPreferences::FilePath(QStringLiteral("Quavrel Clipboard History.qvchunked")));
        QProcess engine;
        engine.setProcessEnvironment(environment);
        engine.setProcessChannelMode(QProcess::ForwardedChannels);
        engine.start(QString::fromUtf8(QV_ENGINE_PROGRAM), {QStringLiteral("--desktop=x11")});
        engine.waitForStarted();
        const QByteArray line = QStringLiteral("Quavrel Engine started (pid %1)").arg(engine.processId()).toUtf8();
        QElapsedTimer limit;
        limit.start();
        bool started = false;
        while (!started && engine.state() == QProcess::Running && limit.elapsed() < 30000)
        {
            QFile file(qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Quavrel/Engine.log"));
            started = file.open(QIODevice::ReadOnly) && file.readAll().contains(line);
            if (!started)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!started)
            return state.SkipWithError("the engine did not log that it started");
        CopyingClient client(gDisplay);
        // One copy first, so that what reading a clipboard allocates once is there before.
        if (!client.Copy(TextNumber(-1), 10))
            return state.SkipWithError("the engine did not read the clipboard");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const double before = ResidentMegabytes(engine.processId());
        state.ResumeTiming();
        for (int i = 0; i < kCopies; ++i)
            if (!client.Copy(TextNumber(i), 10))
                return state.SkipWithError("the engine did not read a clipboard");
        state.PauseTiming();
        // The last read is recorded on the engine's main loop after it arrived.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        growth = ResidentMegabytes(engine.processId()) - before;
        engine.terminate();
        engine.waitForFinished(30000);
        state.ResumeTiming();
    }
    const double held = double(kCopies) * double(kTextBytes) / (1024.0 * 1024.0);
    state.counters["growth_mb"] = growth;
    state.counters["held_mb"] = held;
    state.counters["ratio"] = growth / held;
}
BENCHMARK(ThousandTextClipboards)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    gDisplay = TestSupport::PrivateXServer::Display(false);
    if (gDisplay.isEmpty())
    {
        fprintf(stderr, "no private X server: %s\n", qPrintable(TestSupport::PrivateXServer::Problem()));
        return 1;
    }
    // Every copy stays in the history.
    QVPreferences::Set(QVPreferences::kMaxClipboardHistoryID, uint32_t(999));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TestSupport::PrivateXServer::Stop();
    return 0;
}
