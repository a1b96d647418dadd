// The engine program from its start to "macros loaded", on a generated file of 10,000 macros.
// The macro file loads while launch finishes, before the engine handles any message, so the
// answer to a message posted once the engine owns its bus name marks the end. Needs a session
// bus of its own: run it as `dbus-run-session -- Benchmarks/BenchEngineStart`.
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

namespace
{
// A temporary home whose macro file is the generated one; removed at exit.
class GeneratedHome
{
public:
    GeneratedHome()
    {
        const QString data = mRoot.filePath(QStringLiteral("data/Quavrel"));
        QDir().mkpath(data);
        QDir().mkpath(mRoot.filePath(QStringLiteral("home")));
        QString tool = qEnvironmentVariable("QV_MAKE_MACRO_FILE");
        if (tool.isEmpty())
            tool = QStringLiteral(QV_SOURCE_PREFIX "../shared/tools/make-macro-file.py");
        const int status = QProcess::execute(QStringLiteral("python3"),
                                             {tool, data + QStringLiteral("/Quavrel Macros.plist"),
                                              QStringLiteral("--macros"), QStringLiteral("10000")});
        mReady = status == 0;
    }
    bool Ready() const { return mReady && mRoot.isValid(); }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"home", "config", "data", "state", "cache"})
        {
            const QString path = mRoot.filePath(QString::fromLatin1(name));
            const QString variable = qstrcmp(name, "home") == 0
                                         ? QStringLiteral("HOME")
                                         : QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(name).toUpper());
            environment.insert(variable, path);
        }
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return environment;
    }

private:
    QTemporaryDir mRoot;
    bool mReady = false;
};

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
        engine.setProgram(QStringLiteral(QV_ENGINE_PROGRAM));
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
