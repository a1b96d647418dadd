// The engine program from its start to "macros loaded", on a generated file of 10,000 macros.
// The macro file loads while launch finishes, before the engine handles any message, so the
// answer to a message posted once the engine owns its bus name marks the end. Needs a session
// bus of its own: run it as `dbus-run-session -- Benchmarks/BenchEngineStart`.
#include "BenchGeneratedHome.h"
#include "BenchSupport.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include "Engine/QVEngineBusService.h"
#include "XCAF/XNotificationCenter.h"
#include "QVBuiltPaths.h"

namespace
{
void EngineStartToMacrosLoaded(benchmark::State& state)
{
    if (!QDBusConnection::sessionBus().isConnected())
    {
        state.SkipWithError("needs a session bus: run under dbus-run-session");
        return;
    }
    static GeneratedHome home;
    if (!home.Ready())
    {
        state.SkipWithError("could not generate the macro file");
        return;
    }
    for (auto _ : state)
    {
        QEventLoop loop;
        const QString token = QUuid::createUuid().toString();
        bool answered = false;
        auto observer = BlockNotificationObserver::blockNotificationObserver(
            QStringLiteral("QV_CheckCommunicationReply"), [&](const std::optional<QVariantMap>& info) {
                if (info && info->value(QStringLiteral("Token")) == token)
                {
                    answered = true;
                    loop.quit();
                }
            });
        QDBusServiceWatcher watcher(kEngineBusName, QDBusConnection::sessionBus(),
                                    QDBusServiceWatcher::WatchForRegistration);
        QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, [&] {
            XNotificationCenter::PostNotification(QStringLiteral("QV_CheckCommunication"),
                                                  QVariantMap{{QStringLiteral("Token"), token}});
        });
        QProcess engine;
        engine.setProcessEnvironment(home.Environment());
        engine.setProgram(QString::fromUtf8(QV_ENGINE_PROGRAM));
        engine.setArguments({QStringLiteral("--desktop=simulated")});
        QObject::connect(&engine, &QProcess::finished, &loop, &QEventLoop::quit);
        engine.start();
        loop.exec();

        state.PauseTiming();
        if (!answered)
        {
            state.SkipWithError("the engine ended before it answered");
            break;
        }
        engine.terminate();
        engine.waitForFinished(30000);
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(EngineStartToMacrosLoaded)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    return QVBenchmarkMain(argc, argv);
}
