// Sending queued clipboards to another engine: from ClipboardSender::Send (the clipboards queued
// first, as the switcher does) to the receiver's 200 reaching the sender, for one image clipboard
// of about 1 MiB and for 100 text clipboards, beside curl posting the same body bytes
// (--data-binary @body -H "Content-Type: application/binary") to the same receiving engine in the
// same run (with "Expect:" turned off; BM_CurlOneImageAsGiven keeps curl's default, which asks
// to be told to go on before a body of 1 MiB or more). The receiver is the engine program on a simulated
// desktop with its web server on, in a HOME of its own; the sender runs in this process. Run as
//   dbus-run-session -- Benchmarks/BenchClipboardSender
// Counters: body_kb; queue_ms, the median time the history took to queue the clipboards before
// the timed Send; curl_wall_ms, curl started to curl ended (the curl rows themselves are curl's own
// time_total); median_ms, the median of the row's times, which a loaded machine's stray slow
// iteration moves less than the mean. Each row's time is split in two medians: lead_ms, up to the
// request going out (the sender: Send to the socket first reporting bytes of the request
// written; curl: its time_pretransfer, connecting included) and answer_ms, from there to the
// receiver's answer read, which holds the receiving engine's part of the two rows alike.
#include "BenchSupport.h"

#include <optional>
#include <random>

#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include "ClipboardTransfer/ClipboardDestinations.h"
#include "ClipboardTransfer/ClipboardSender.h"
#include "ClipboardTransfer/ServiceBrowser.h"
#include "Defines/QVPreferences.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/Clock.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Pasteboard.h"
#include "XCAF/XPropertyList.h"
#include "QVBuiltPaths.h"

namespace
{

int FreePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

bool Listening(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(200);
}

// Runs the main loop until `done`, or `seconds` have gone by; whether it was done. It sleeps
// between events: a loop that spins would take a core from the receiver and from Qt's network
// thread.
bool Until(const std::function<bool()>& done, double seconds)
{
    bool late = false;
    Platform::Clock& clock = Platform::Clock::Get();
    const uint64_t deadline = clock.After(seconds, [&] { late = true; });
    while (!done() && !late)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (!late)
        clock.Cancel(deadline);
    return done();
}

// Before each timed post, in both rows alike: the receiver finishes with the clipboards of the
// one before (its history, its file) while nothing is timed.
void LetTheReceiverSettle()
{
    Until([] { return false; }, 0.03);
}

// The receiving engine, started once for every benchmark of the run.
struct Receiver
{
    QTemporaryDir home;
    QProcess engine;
    int port = 0;
    QString problem;
};

Receiver* gReceiver = nullptr;

Receiver& StartReceiver()
{
    if (gReceiver)
        return *gReceiver;
    gReceiver = new Receiver;
    Receiver& r = *gReceiver;
    r.port = FreePort();
    const QString config = r.home.path() + QStringLiteral("/config");
    const QString domains = config + QStringLiteral("/com.tollmere.quavrel");
    QDir().mkpath(domains);
    const QVariantMap editor{{QStringLiteral("WebServerEnabled"), true},
                             {QStringLiteral("WebServerHTTPPort"), qint64(r.port)}};
    if (!PlistWriteFile(editor, domains + QStringLiteral("/com.tollmere.quavrel.editor.plist")).ok())
    {
        r.problem = QStringLiteral("the receiver's preferences could not be written");
        return r;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), r.home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), r.home.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), r.home.path() + QStringLiteral("/state"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), r.home.path() + QStringLiteral("/cache"));
    r.engine.setProcessEnvironment(environment);
    r.engine.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    r.engine.start(QString::fromUtf8(QV_ENGINE_PROGRAM), {QStringLiteral("--desktop=simulated")});
    QElapsedTimer timer;
    timer.start();
    while (!Listening(r.port) && timer.elapsed() < 30000 && r.engine.state() != QProcess::NotRunning)
        QThread::msleep(50);
    if (!Listening(r.port))
        r.problem = QStringLiteral("the receiving engine does not listen");
    return r;
}

// This process as the sending engine: a clipboard history of its own on a memory clipboard, the
// destination "desk" at the receiver, the sender and the destination table started.
class Sending
{
public:
    Sending(int port, const std::vector<Platform::PasteboardContents>& clipboards)
    {
        mPasteboard = std::make_shared<Platform::MemoryPasteboard>();
        Platform::XPasteboard::Install(mPasteboard);
        XClipboardHistory::ResetForTesting();
        QVPreferences::Set(QVPreferences::kMaxClipboardHistoryID, uint32_t(200));
        QVPreferences::SetBoolean(QVPreferences::kSilenceClipboardSoundsID, true);
        QVPreferences::Remove(QVPreferences::kClipboardRetriesID);
        const double since1970 = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        QVPreferences::Set(QVPreferences::kClipboardDestinationsID,
                           QVariantMap{{QStringLiteral("desk"),
                                        QVariantMap{{QStringLiteral("name"), QStringLiteral("desk")},
                                                    {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                                                    {QStringLiteral("port"), qint64(port)},
                                                    {QStringLiteral("when"), since1970}}}});
        for (const Platform::PasteboardContents& contents : clipboards)
        {
            if (QVResult<void> written = mPasteboard->Write(contents); !written)
            {
                problem = QStringLiteral("the clipboard was not written: ") + written.error();
                break;
            }
            XClipboardHistory::Sync();
        }
        ServiceBrowser::Install(std::make_shared<SimulatedServiceBrowser>());
        ClipboardSender::Start();
        ClipboardDestinations::Start();
    }
    ~Sending()
    {
        ClipboardSender::Stop();
        ClipboardDestinations::Stop();
        ServiceBrowser::Install(nullptr);
        XClipboardHistory::ResetForTesting();
        Platform::XPasteboard::Install(nullptr);
    }
    Sending(const Sending&) = delete;
    Sending& operator=(const Sending&) = delete;

    // The body the sender posts: each clipboard's flavours, in history order.
    static QByteArray Body()
    {
        QVariantList sets;
        for (int i = 0; i < XClipboardHistory::Count(); ++i)
            sets.append(QVariant(XClipboardHistory::Get(i)->GetJustFlavoursPropertyList()));
        return PlistToData(sets, PlistFormat::Binary).value_or(QByteArray());
    }

    // Queues every clipboard for "desk", as the switcher does before it starts the sender.
    static void QueueAll()
    {
        for (int i = 0; i < XClipboardHistory::Count(); ++i)
            XClipboardHistory::Send(XClipboardHistory::Get(i), QStringLiteral("desk"));
    }

    // Sends what is queued and waits for the answer; false on a failure. `leadMs`, when given, is
    // set to the time from Send to the socket first reporting bytes of the request written.
    static bool SendAll(double* leadMs = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        ClipboardSender::Send(QStringLiteral("desk"));
        const auto sender = ClipboardSender::Current();
        std::optional<double> lead;
        // Delivered: the destination's entry is gone; failed: it waits for its next attempt.
        const bool ended = Until(
            [&] {
                if (!lead && sender->bytesSent(QStringLiteral("desk")) > 0)
                    lead = double(timer.nsecsElapsed()) / 1e6;
                return sender->retries().isEmpty() || sender->tryAt(QStringLiteral("desk"));
            },
            30);
        if (leadMs)
            *leadMs = lead.value_or(0);
        return ended && sender->retries().isEmpty();
    }

    // Empty, or why the history does not hold every clipboard.
    QString problem;

private:
    std::shared_ptr<Platform::MemoryPasteboard> mPasteboard;
};

std::vector<Platform::PasteboardContents> OneImage()
{
    // Noise does not compress: 512 × 512 RGBA comes out at about 1 MiB of PNG.
    QImage image(512, 512, QImage::Format_RGBA8888);
    std::mt19937 random(7);
    for (int y = 0; y < image.height(); ++y)
    {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random();
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {{{QStringLiteral("image/png"), png}}};
}

std::vector<Platform::PasteboardContents> HundredTexts()
{
    std::vector<Platform::PasteboardContents> texts;
    for (int i = 0; i < 100; ++i)
        texts.push_back({{Platform::Utf8TextMimeType(),
                          QStringLiteral("Clipboard %1: a line of text such as one copies from a page or a note.")
                              .arg(i)
                              .toUtf8()}});
    return texts;
}

void SendRows(benchmark::State& state, const std::vector<Platform::PasteboardContents>& clipboards)
{
    Receiver& receiver = StartReceiver();
    if (!receiver.problem.isEmpty())
    {
        state.SkipWithError(receiver.problem.toStdString().c_str());
        return;
    }
    Sending sending(receiver.port, clipboards);
    if (!sending.problem.isEmpty())
    {
        state.SkipWithError(sending.problem.toStdString().c_str());
        return;
    }
    // One delivery first: the send replaces the attempt the sender plans five seconds after it
    // starts, and the connection is open afterwards, as it is for a sender that has sent before.
    Sending::QueueAll();
    if (!Sending::SendAll())
    {
        state.SkipWithError("the first send failed");
        return;
    }
    const QByteArray body = Sending::Body();
    std::vector<double> queueing;
    std::vector<double> times;
    std::vector<double> leads;
    std::vector<double> answers;
    for (auto _ : state)
    {
        state.PauseTiming();
        LetTheReceiverSettle();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        Sending::QueueAll();
        queueing.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        double lead = 0;
        const bool delivered = Sending::SendAll(&lead);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        if (!delivered)
        {
            state.SkipWithError("a send failed");
            break;
        }
        times.push_back(seconds * 1e3);
        leads.push_back(lead);
        answers.push_back(seconds * 1e3 - lead);
    }
    state.counters["body_kb"] = double(body.size()) / 1024.0;
    state.counters["queue_ms"] = Median(queueing);
    state.counters["median_ms"] = Median(times);
    state.counters["lead_ms"] = Median(leads);
    state.counters["answer_ms"] = Median(answers);
}

void CurlRows(benchmark::State& state, const std::vector<Platform::PasteboardContents>& clipboards, bool asGiven)
{
    Receiver& receiver = StartReceiver();
    if (!receiver.problem.isEmpty())
    {
        state.SkipWithError(receiver.problem.toStdString().c_str());
        return;
    }
    QByteArray body;
    {
        Sending sending(receiver.port, clipboards);
        if (!sending.problem.isEmpty())
        {
            state.SkipWithError(sending.problem.toStdString().c_str());
            return;
        }
        body = Sending::Body();
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("body"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
    {
        state.SkipWithError("the body could not be written");
        return;
    }
    file.close();
    const QString url = QStringLiteral("http://127.0.0.1:%1/clipboard/").arg(receiver.port);
    const QStringList arguments{QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                QStringLiteral("-w"), QStringLiteral("%{http_code} %{time_total} %{time_pretransfer}"),
                                QStringLiteral("--data-binary"), QLatin1Char('@') + path,
                                QStringLiteral("-H"), QStringLiteral("Content-Type: application/binary")};
    // As given, curl asks to be told to go on before it sends a body of 1 MiB or more (waiting up
    // to a second for the word, which the receiver says at once); the rows with "Expect:" turned
    // off time the post itself, as the sender makes it.
    const QStringList withoutExpect = arguments + QStringList{QStringLiteral("-H"), QStringLiteral("Expect:"), url};
    std::vector<double> walls;
    std::vector<double> times;
    std::vector<double> leads;
    std::vector<double> answers;
    for (auto _ : state)
    {
        state.PauseTiming();
        LetTheReceiverSettle();
        state.ResumeTiming();
        QProcess curl;
        QElapsedTimer timer;
        timer.start();
        curl.start(QStringLiteral("curl"), asGiven ? arguments + QStringList{url} : withoutExpect);
        curl.waitForFinished(30000);
        walls.push_back(double(timer.nsecsElapsed()) / 1e6);
        const QList<QByteArray> said = curl.readAllStandardOutput().trimmed().split(' ');
        if (said.value(0) != "200")
        {
            state.SkipWithError("curl got no 200");
            break;
        }
        const double total = said.value(1).toDouble();
        const double lead = said.value(2).toDouble();
        state.SetIterationTime(total);
        times.push_back(total * 1e3);
        leads.push_back(lead * 1e3);
        answers.push_back((total - lead) * 1e3);
    }
    state.counters["body_kb"] = double(body.size()) / 1024.0;
    state.counters["curl_wall_ms"] = Median(walls);
    state.counters["median_ms"] = Median(times);
    state.counters["lead_ms"] = Median(leads);
    state.counters["answer_ms"] = Median(answers);
}

void BM_SendOneImage(benchmark::State& state)
{
    SendRows(state, OneImage());
}

void BM_CurlOneImage(benchmark::State& state)
{
    CurlRows(state, OneImage(), false);
}

void BM_CurlOneImageAsGiven(benchmark::State& state)
{
    CurlRows(state, OneImage(), true);
}

void BM_SendHundredTexts(benchmark::State& state)
{
    SendRows(state, HundredTexts());
}

void BM_CurlHundredTexts(benchmark::State& state)
{
    CurlRows(state, HundredTexts(), false);
}

} // namespace

BENCHMARK(BM_SendOneImage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_CurlOneImage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_CurlOneImageAsGiven)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SendHundredTexts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_CurlHundredTexts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    const int status = QVBenchmarkMain(argc, argv);
    if (gReceiver)
    {
        gReceiver->engine.terminate();
        gReceiver->engine.waitForFinished(10000);
    }
    return status;
}
