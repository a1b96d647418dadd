// quavrel triggering a macro in the running engine, beside the bare peer: gdbus calling the
// engine's DoScript method for the same macro on the same engine, in the same run, 50 calls each.
// The macro "Echo" returns its trigger value. A third figure is the program's own time: quavrel
// against a responder in this process that answers at once, so what remains is the program's start
// up to the request, one bus round trip, and the answer up to its exit.
// Needs a session bus of its own: run it as `dbus-run-session -- Benchmarks/BenchCommand`.
#include "BenchSupport.h"

#include <chrono>
#include <memory>
#include <thread>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "QVBuiltPaths.h"

namespace
{
constexpr int kCalls = 50;

// Runs `program` to its end while this process's main loop keeps running.
bool RunToEnd(const QString& program, const QStringList& arguments, QByteArray* out)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished();
    *out = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The engine on a macro file holding "Echo", on the simulated desktop, in a home of its own.
class Engine
{
public:
    Engine()
    {
        for (const char* name : {"home", "config", "data/Quavrel", "state", "cache"})
            QDir().mkpath(mRoot.filePath(QString::fromLatin1(name)));
        const QVariantMap echo{
            {QStringLiteral("Name"), QStringLiteral("Echo")},
            {QStringLiteral("UID"), QStringLiteral("5A1E0C00-0000-4000-8000-00000000BE01")},
            {QStringLiteral("Triggers"), QVariantList()},
            {QStringLiteral("Actions"),
             QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Return")},
                                      {QStringLiteral("Text"), QStringLiteral("%TriggerValue%")}}}},
        };
        const QVariantMap root{
            {QStringLiteral("MacroDefaultsVersion"), qint64(1)},
            {QStringLiteral("MacroPreferencesVersion"), qint64(1)},
            {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("5A1E0C00-0000-4000-8000-00000000BEF1")},
            {QStringLiteral("MacroGroups"),
             QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Bench")},
                                      {QStringLiteral("UID"), QStringLiteral("5A1E0C00-0000-4000-8000-00000000BE00")},
                                      {QStringLiteral("Macros"), QVariantList{echo}}}}},
        };
        if (!PlistWriteFile(root, mRoot.filePath(QStringLiteral("data/Quavrel/Quavrel Macros.plist"))))
            return;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), mRoot.filePath(QStringLiteral("home")));
        for (const char* name : {"config", "data", "state", "cache"})
            environment.insert(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(name).toUpper()),
                               mRoot.filePath(QString::fromLatin1(name)));
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QUAVREL_DESKTOP"})
            environment.remove(QString::fromLatin1(name));
        mProcess.setProcessEnvironment(environment);
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(QString::fromUtf8(QV_ENGINE_PROGRAM), {QStringLiteral("--desktop=simulated")});
        if (!mProcess.waitForStarted())
            return;
        // It hears requests once launch has finished.
        const QByteArray line = QStringLiteral("Quavrel Engine started (pid %1)").arg(mProcess.processId()).toUtf8();
        QElapsedTimer limit;
        limit.start();
        while (!mReady && mProcess.state() == QProcess::Running && limit.elapsed() < 30000)
        {
            QFile log(mRoot.filePath(QStringLiteral("state/Quavrel/Engine.log")));
            mReady = log.open(QIODevice::ReadOnly) && log.readAll().contains(line);
            if (!mReady)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~Engine()
    {
        mProcess.terminate();
        mProcess.waitForFinished(30000);
    }
    bool Ready() const { return mReady; }

private:
    QTemporaryDir mRoot;
    QProcess mProcess;
    bool mReady = false;
};

std::unique_ptr<Engine> gEngine;

Engine* RunningEngine(benchmark::State& state)
{
    if (!gEngine)
        gEngine = std::make_unique<Engine>();
    if (!gEngine->Ready())
    {
        state.SkipWithError("the engine did not finish launching");
        return nullptr;
    }
    return gEngine.get();
}

// Measured first, before the engine runs: nothing but this responder answers. Counters: from the
// start of the process to the request's arrival here, and from the answer's posting to the exit.
void QuavrelOwnTime(benchmark::State& state)
{
    QElapsedTimer clock;
    clock.start();
    qint64 requested = 0, answered = 0;
    auto responder = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_CommandMessageRequest"), [&](const std::optional<QVariantMap>& request) {
            requested = clock.nsecsElapsed();
            const QVariant transaction = request.value_or(QVariantMap()).value(QStringLiteral("Transaction"));
            XNotificationCenter::PostNotification(QStringLiteral("QV_CommandMessageResponse"),
                                                  QVariantMap{{QStringLiteral("Transaction"), transaction}});
            XNotificationCenter::PostNotification(
                QStringLiteral("QV_CommandMessageAnswer"),
                QVariantMap{{QStringLiteral("Transaction"), transaction}, {QStringLiteral("Result"), QStringLiteral("x")}});
            answered = clock.nsecsElapsed();
        });
    double toRequest = 0, toExit = 0;
    for (auto _ : state)
    {
        const qint64 started = clock.nsecsElapsed();
        QByteArray out;
        if (!RunToEnd(QString::fromUtf8(QV_COMMAND_PROGRAM), {QStringLiteral("-p"), QStringLiteral("x"), QStringLiteral("Own")},
                      &out) ||
            out != "x")
        {
            state.SkipWithError("quavrel did not print the responder's answer");
            break;
        }
        const qint64 ended = clock.nsecsElapsed();
        toRequest += double(requested - started) / 1e6;
        toExit += double(ended - answered) / 1e6;
    }
    if (state.iterations() > 0)
    {
        state.counters["start_to_request_ms"] = toRequest / double(state.iterations());
        state.counters["answer_to_exit_ms"] = toExit / double(state.iterations());
    }
}

void QuavrelEcho(benchmark::State& state)
{
    if (!RunningEngine(state))
        return;
    for (auto _ : state)
    {
        QByteArray out;
        if (!RunToEnd(QString::fromUtf8(QV_COMMAND_PROGRAM), {QStringLiteral("-p"), QStringLiteral("x"), QStringLiteral("Echo")},
                      &out) ||
            out != "x")
        {
            state.SkipWithError("quavrel -p x Echo did not print x");
            break;
        }
    }
}

void GdbusDoScriptEcho(benchmark::State& state)
{
    if (!RunningEngine(state))
        return;
    const QStringList arguments{
        QStringLiteral("call"),
        QStringLiteral("--session"),
        QStringLiteral("--dest"),
        QStringLiteral("com.tollmere.quavrel.engine"),
        QStringLiteral("--object-path"),
        QStringLiteral("/com/tollmere/quavrel/engine"),
        QStringLiteral("--method"),
        QStringLiteral("com.tollmere.quavrel.engine.DoScript"),
        QStringLiteral("{'direct': <'Echo'>, 'withParameter': <'x'>}"),
    };
    for (auto _ : state)
    {
        QByteArray out;
        if (!RunToEnd(QStringLiteral("gdbus"), arguments, &out) || !out.contains("'x'"))
        {
            state.SkipWithError(("gdbus DoScript did not answer x: " + out).constData());
            break;
        }
    }
}
} // namespace

BENCHMARK(QuavrelOwnTime)->Unit(benchmark::kMillisecond)->Iterations(kCalls);
BENCHMARK(QuavrelEcho)->Unit(benchmark::kMillisecond)->Iterations(kCalls);
BENCHMARK(GdbusDoScriptEcho)->Unit(benchmark::kMillisecond)->Iterations(kCalls);

int main(int argc, char** argv)
{
    const int status = QVBenchmarkMain(argc, argv);
    gEngine.reset();
    return status;
}
