// Get URL of a 10 MB body from a loopback server, DoAction to completion through the executor
// (into a variable), alone and five in one macro, against curl fetching the same body to
// /dev/null from the same server; and 200 small fetches in a row, each a macro of its own, beside
// Qt alone. The target for the large body is at most 1.5 times curl. The large body is also
// fetched by a macro started while another one keeps the executor running, so that the figure
// leaves out the executor's first tick, which comes 10 ms after an idle executor starts.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Framework/HActionList.h"
#include "BenchRunningExecutor.h"
#include "BenchSupport.h"
#include "Defines/QVVariables.h"
#include "Engine/QVInstallHooks.h"
#include "Platform/Platform.h"

namespace
{
// Serves "/large" (10 MB) and "/small" (a short JSON text) on the loopback address.
class BodyServer
{
public:
    BodyServer() : mLarge(10 * 1024 * 1024, 'x')
    {
        QObject::connect(&mServer, &QTcpServer::newConnection,
                         [this]
                         {
                             while (QTcpSocket* socket = mServer.nextPendingConnection())
                                 QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                                  [this, socket] { Answer(socket); });
                         });
        mServer.listen(QHostAddress::LocalHost);
    }
    QString URL(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(mServer.serverPort()).arg(QLatin1String(path));
    }

private:
    void Answer(QTcpSocket* socket)
    {
        mRequest[socket] += socket->readAll();
        if (!mRequest[socket].contains("\r\n\r\n"))
            return;
        const bool large = mRequest[socket].startsWith("GET /large");
        mRequest.remove(socket);
        const QByteArray& body = large ? mLarge : mSmall;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
        socket->write(body);
        socket->disconnectFromHost();
    }

    QTcpServer mServer;
    QByteArray mLarge;
    QByteArray mSmall = R"({"answer": 42})";
    QHash<QTcpSocket*, QByteArray> mRequest;
};

BodyServer& Server()
{
    static BodyServer server;
    return server;
}

void RunGetURL(const HActionList& list)
{
    HExecuteActionListManager::PrivateExecute(kDisplayHidden, QStringLiteral("Bench"),
                                              QStringLiteral("Bench"), QString(), QStringLiteral("Bench"),
                                              list, QUuid());
    while (HExecuteActionListManager::IsExecuting())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

HActionList GetURLList(const char* path, int count = 1)
{
    QVariantList actions;
    for (int i = 0; i < count; ++i)
        actions << QVariantMap{{"MacroActionType", "GetURL"},
                               {"URL", Server().URL(path)},
                               {"DisplayKind", "Variable"},
                               {"Variable", "Local Body"},
                               {"TrimResults", false}};
    return HActionList(actions);
}

void BM_GetURL10MB(benchmark::State& state)
{
    const HActionList list = GetURLList("/large");
    for (auto _ : state)
        RunGetURL(list);
}
BENCHMARK(BM_GetURL10MB)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetURL10MBInRunningExecutor(benchmark::State& state)
{
    const HActionList list = GetURLList("/large");
    const QVBenchRunningExecutor running;
    for (auto _ : state)
        QVBenchRunningExecutor::Run(list);
}
BENCHMARK(BM_GetURL10MBInRunningExecutor)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// Five fetches in one macro: the executor's start is shared, as in a macro that fetches often.
void BM_GetURL10MBFiveInOneMacro(benchmark::State& state)
{
    const HActionList list = GetURLList("/large", 5);
    for (auto _ : state)
        RunGetURL(list);
}
BENCHMARK(BM_GetURL10MBFiveInOneMacro)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Curl10MB(benchmark::State& state)
{
    for (auto _ : state)
    {
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"),
                                            QStringLiteral("/dev/null"), Server().URL("/large")});
        while (curl.state() != QProcess::NotRunning)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (curl.exitCode() != 0)
            state.SkipWithError("curl failed");
    }
}
BENCHMARK(BM_Curl10MB)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetURL200Small(benchmark::State& state)
{
    const HActionList list = GetURLList("/small");
    for (auto _ : state)
        for (int i = 0; i < 200; ++i)
            RunGetURL(list);
}
BENCHMARK(BM_GetURL200Small)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same 200 small fetches with Qt alone, through one access manager as the action's fetches
// share one, to tell the executor's share from Qt's.
void BM_QtAlone200Small(benchmark::State& state)
{
    QNetworkAccessManager manager;
    for (auto _ : state)
        for (int i = 0; i < 200; ++i)
        {
            QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(Server().URL("/small"))));
            while (!reply->isFinished())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            reply->deleteLater();
        }
}
BENCHMARK(BM_QtAlone200Small)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    const QVBenchmarkHome home;
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    QVVariables::Start();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
