// A page value read through JavascriptValue (the browser interface, the browser thread's
// DevTools connection, the reply read back on the calling thread) against bare Runtime.evaluate
// calls on one WebSocket connection to the same page of the same headless Chromium. The target
// is at most 1.2 times the bare call.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebSocket>

#include "Actions/Sources/WebBrowserAction.h"
#include "BenchSupport.h"
#include "Defines/QVPreferences.h"
#include "Platform/BrowserDevTools.h"
#include "Utility/Scheduling/ThreadDataHolder.h"

namespace
{
QString gEndpoint;
QWebSocket* gBare = nullptr;

bool PumpUntil(const std::function<bool()>& done, int milliseconds = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

void BM_JavascriptValue(benchmark::State& state)
{
    WebBrowserAction browser(WebBrowserInterface::GoogleChrome());
    for (auto _ : state)
        if (browser.JavascriptValue(QStringLiteral("document.title + 1")) != QLatin1String("Bench1"))
            state.SkipWithError("wrong value");
}
BENCHMARK(BM_JavascriptValue)->Iterations(500)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The browser thread's connection alone, without the interface around it.
void BM_DevToolsCall(benchmark::State& state)
{
    WebBrowserAction(WebBrowserInterface::GoogleChrome()).JavascriptValue(QStringLiteral("1"));
    QNetworkAccessManager network;
    QNetworkReply* list = network.get(QNetworkRequest(QUrl("http://" + gEndpoint + "/json/list")));
    PumpUntil([&] { return list->isFinished(); });
    QString target;
    for (const QJsonValue& entry : QJsonDocument::fromJson(list->readAll()).array())
        if (entry.toObject().value("type").toString() == "page")
            target = entry.toObject().value("id").toString();
    const QJsonObject params{{"expression", "document.title + 1"}, {"returnByValue", true}};
    for (auto _ : state)
        if (!Platform::BrowserDevTools::Get().Call(gEndpoint, "Runtime.evaluate", params, target, 10))
            state.SkipWithError("no answer");
}
BENCHMARK(BM_DevToolsCall)->Iterations(500)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One bare call: the message built, sent and its reply read on this thread's event loop. The
// loop polls without sleeping (processEvents with a time limit never waits), so the bare peer
// pays no wake-up for the reply.
bool BareEvaluate(qint64 id, QString& reply)
{
    reply.clear();
    const QJsonObject message{{"id", double(id)},
                              {"method", "Runtime.evaluate"},
                              {"params", QJsonObject{{"expression", "document.title + 1"}, {"returnByValue", true}}}};
    gBare->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    PumpUntil([&] { return !reply.isEmpty(); });
    return reply.contains(QLatin1String("Bench1"));
}

qint64 gBareId = 0;

void BM_BareRuntimeEvaluate(benchmark::State& state)
{
    QString reply;
    QObject::connect(gBare, &QWebSocket::textMessageReceived, gBare, [&](const QString& text) { reply = text; });
    for (auto _ : state)
        if (!BareEvaluate(++gBareId, reply))
            state.SkipWithError("wrong value");
    QObject::disconnect(gBare, &QWebSocket::textMessageReceived, nullptr, nullptr);
}
BENCHMARK(BM_BareRuntimeEvaluate)->Iterations(500)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    const QString program = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (program.isEmpty())
    {
        fprintf(stderr, "chromium is not installed\n");
        return 1;
    }
    QTemporaryDir profile;
    QProcess chromium;
    chromium.start(program, {"--headless=new", "--no-sandbox", "--disable-gpu", "--password-store=basic",
                             "--remote-debugging-port=0", "--remote-debugging-address=127.0.0.1",
                             "--user-data-dir=" + profile.path(), "data:text/html,<title>Bench</title>"});
    QString seen;
    const QRegularExpression listening(QStringLiteral("DevTools listening on ws://127\\.0\\.0\\.1:(\\d+)/"));
    if (!PumpUntil([&] {
            seen += QString::fromUtf8(chromium.readAllStandardError());
            return listening.match(seen).hasMatch();
        }))
    {
        fprintf(stderr, "chromium did not start\n");
        return 1;
    }
    gEndpoint = QStringLiteral("127.0.0.1:") + listening.match(seen).captured(1);
    QVPreferences::Set(QVPreferences::kBrowserDevToolsEndpointID, gEndpoint);
    QVPreferences::Set(QVPreferences::kTokenTimeoutID, QStringLiteral("10"));

    // The bare peer talks to the page's own socket.
    QNetworkAccessManager network;
    QNetworkReply* list = network.get(QNetworkRequest(QUrl("http://" + gEndpoint + "/json/list")));
    PumpUntil([&] { return list->isFinished(); });
    QString pageSocket;
    for (const QJsonValue& target : QJsonDocument::fromJson(list->readAll()).array())
        if (target.toObject().value("type").toString() == "page")
            pageSocket = target.toObject().value("webSocketDebuggerUrl").toString();
    QWebSocket bare;
    gBare = &bare;
    bare.open(QUrl(pageSocket));
    if (!PumpUntil([&] { return bare.state() == QAbstractSocket::ConnectedState; }))
    {
        fprintf(stderr, "the page's socket did not open\n");
        return 1;
    }
    // Both start warm: the page's first few hundred evaluations are slower than the rest, and
    // without this whichever benchmark runs first pays for them.
    WebBrowserAction warm(WebBrowserInterface::GoogleChrome());
    if (!PumpUntil([&] { return warm.JavascriptValue(QStringLiteral("document.title + 1")) == QLatin1String("Bench1"); }))
    {
        fprintf(stderr, "the page did not load\n");
        return 1;
    }
    QString reply;
    QObject::connect(gBare, &QWebSocket::textMessageReceived, gBare, [&](const QString& text) { reply = text; });
    for (int i = 0; i < 300; ++i)
        if (warm.JavascriptValue(QStringLiteral("document.title + 1")) != QLatin1String("Bench1") ||
            !BareEvaluate(++gBareId, reply))
        {
            fprintf(stderr, "a warm-up evaluation failed\n");
            return 1;
        }
    QObject::disconnect(gBare, &QWebSocket::textMessageReceived, nullptr, nullptr);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bare.close();
    chromium.kill();
    chromium.waitForFinished(5000);
    return 0;
}
