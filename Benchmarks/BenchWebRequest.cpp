// One web server request handled whole, from header bytes to response bytes: the index page
// (its option list of 500 public macros), the public action page running one of those 500, and
// a clipboard POST of 1 MiB received into the history. The bare peer, in a process of its own,
// writes a fixed response of the same size for each (and for the POST first copies the 1 MiB it
// was sent, as any server reading a body must): the difference is what routing, the token pages,
// the macro list and the property-list decoding cost. No network in either: the listener's
// figures are measured with the listener.
#include "BenchSupport.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include <QCoreApplication>
#include <QProcess>

#include "Actions/Framework/HExecutorInterface.h"
#include "HTTPServer/WebServerHandler.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Macros/MMacroDomain.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Pasteboard.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XPropertyList.h"

namespace
{

constexpr int kGroups = 10;
constexpr int kMacrosPerGroup = 50;
constexpr qsizetype kClipboardBytes = 1024 * 1024;

QString MacroUID(int group, int macro)
{
    return QStringLiteral("6C2B7C1E-0000-4000-8000-%1").arg(group * 1000 + macro, 12, 10, QLatin1Char('0'));
}

std::unique_ptr<MMacroDomain> gDomain;

void LoadPublicMacros()
{
    if (gDomain)
        return;
    TTriggerManagerDomain::CreateTriggerManagers();
    gDomain = std::make_unique<MMacroDomain>();
    QVariantList groups;
    for (int g = 0; g < kGroups; ++g)
    {
        QVariantList macros;
        for (int m = 0; m < kMacrosPerGroup; ++m)
            macros << QVariantMap{
                {QStringLiteral("Name"), QStringLiteral("Public macro %1 of group %2").arg(m).arg(g)},
                {QStringLiteral("UID"), MacroUID(g, m)},
                {QStringLiteral("Triggers"),
                 QVariantList{QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("PublicWeb")}}}},
                {QStringLiteral("Actions"), QVariantList()}};
        groups << QVariantMap{{QStringLiteral("Name"), QStringLiteral("Group %1").arg(g)},
                              {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-0000000%1").arg(g, 5, 10, QLatin1Char('0'))},
                              {QStringLiteral("Macros"), macros}};
    }
    gDomain->LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"), groups}}, std::nullopt);
    gDomain->AdjustMacrosForFrontApp();
    // The runs are counted, not executed: what a macro does is not the server's cost.
    HExecutorInterface::Install(nullptr);
}

QByteArray ClipboardBody()
{
    const QVariant flavours = XClipboardDataSet::MakeShared(QString(kClipboardBytes / 2, QLatin1Char('c')))
                                  ->GetJustFlavoursPropertyList();
    return PlistToData(QVariantList{flavours}).value_or(QByteArray());
}

struct Request
{
    QByteArray header;
    std::optional<QByteArray> body;
};

Request RequestFor(int64_t kind)
{
    switch (kind)
    {
    case 0:
        return {"GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:4490\r\nAccept: text/html\r\n\r\n", std::nullopt};
    case 1:
        return {"GET /action.html?macro=" + MacroUID(kGroups - 1, kMacrosPerGroup - 1).toLatin1() +
                    "&value=a%20b HTTP/1.1\r\nHost: 127.0.0.1:4490\r\nAccept: text/html\r\n\r\n",
                std::nullopt};
    default:
    {
        const QByteArray body = ClipboardBody();
        return {"POST /clipboard/ HTTP/1.1\r\nHost: 127.0.0.1:4490\r\nContent-Type: application/binary\r\n"
                "Content-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n",
                body};
    }
    }
}

void BM_HandleRequest(benchmark::State& state)
{
    LoadPublicMacros();
    Platform::XPasteboard::Install(std::make_shared<Platform::MemoryPasteboard>());
    const Request request = RequestFor(state.range(0));
    bool close = false;
    uint32_t length = 0;
    qsizetype size = 0;
    for (auto _ : state)
    {
        const QByteArray response = WebServerHandler::HandleRequest(false, request.header, request.body, close, length);
        size = response.size();
        benchmark::DoNotOptimize(response.constData());
    }
    state.counters["response bytes"] = double(size);
}
BENCHMARK(BM_HandleRequest)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The peer: a fixed response of `responseBytes`, after copying `bodyBytes` of request body.
int RunPeer(qsizetype responseBytes, qsizetype bodyBytes)
{
    const QByteArray fixedHead = "HTTP/1.1 200 OK\r\nContent-Length: 0000000\r\nContent-Type: text/html\r\n\r\n";
    const QByteArray fixedBody(std::max<qsizetype>(0, responseBytes - fixedHead.size()), 'x');
    const QByteArray received(bodyBytes, 'b');
    using Clock = std::chrono::steady_clock;
    const int kRounds = bodyBytes > 0 ? 500 : 20000;
    const auto start = Clock::now();
    for (int round = 0; round < kRounds; ++round)
    {
        QByteArray body;
        if (bodyBytes > 0)
        {
            body = QByteArray(received.constData(), received.size());
            benchmark::DoNotOptimize(body.constData());
        }
        QByteArray response;
        response.reserve(fixedHead.size() + fixedBody.size());
        response += fixedHead;
        response += fixedBody;
        benchmark::DoNotOptimize(response.constData());
    }
    std::printf("%f\n", std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kRounds);
    return 0;
}

void BM_BareFixedResponsePeer(benchmark::State& state)
{
    LoadPublicMacros();
    Platform::XPasteboard::Install(std::make_shared<Platform::MemoryPasteboard>());
    const Request request = RequestFor(state.range(0));
    bool close = false;
    uint32_t length = 0;
    const qsizetype responseBytes = WebServerHandler::HandleRequest(false, request.header, request.body, close, length).size();
    const qsizetype bodyBytes = request.body ? request.body->size() : 0;
    for (auto _ : state)
    {
        QProcess peer;
        peer.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--peer"), QString::number(responseBytes), QString::number(bodyBytes)});
        bool ok = false;
        double nanoseconds = 0;
        if (peer.waitForFinished(120000) && peer.exitCode() == 0)
            nanoseconds = peer.readAllStandardOutput().trimmed().toDouble(&ok);
        if (!ok)
        {
            state.SkipWithError("the peer process failed");
            return;
        }
        state.SetIterationTime(nanoseconds / 1e9);
    }
    state.counters["response bytes"] = double(responseBytes);
}
BENCHMARK(BM_BareFixedResponsePeer)->DenseRange(0, 2)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--peer") == 0)
        return RunPeer(std::atoll(argv[2]), std::atoll(argv[3]));
    QVBenchmarkHome home;
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The domain goes before the trigger managers and the application it registered with.
    gDomain.reset();
    TTriggerManagerDomain::Terminate();
    return 0;
}
