// The editor's scripting interface on the bus, on the generated file of 10,000 macros.
//
// Elements: the application's "macros" asked for from another process, each call building the
// collection afresh (as after any commit), sorting it and marshalling 10,000 specifiers, until
// the reply has arrived; beside a bare QtDBus service (a process of its own) answering the same
// 10,000 specifiers, built once at its start. Goal: at most 2 times the peer.
// SetMacroEnable: one macro disabled and enabled again by UID, each call until its reply (the
// commit, undo step and rescheduled save included); beside the bare service answering the same
// call with nothing. Goal: at most 5 ms a call.
// Ours and the peer also run in alternating rounds (the paired figures).
//
// Starts its own dbus-daemon: run it as `Benchmarks/BenchEditorScripting`.
#include "BenchBusPeer.h"
#include "BenchGeneratedHome.h"
#include "BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTemporaryDir>

#include "App/Scripting/QVASApplication.h"
#include "App/Scripting/QVEditorScripting.h"
#include "Macros/MMacroDomain.h"
#include "MFramework/QVBusService.h"
#include "Platform/Platform.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kOursService = QStringLiteral("com.tollmere.quavrel.editor.bench");
const QString kBareService = QStringLiteral("com.tollmere.quavrel.editor.barebench");
const QString kBenchPath = QStringLiteral("/com/tollmere/quavrel/editor");
const QString kBenchInterface = QStringLiteral("com.tollmere.quavrel.editor");

// The generated file, made once in a temporary folder.
QString GeneratedFile()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString out = folder.filePath(QStringLiteral("generated.plist"));
        if (QProcess::execute(QStringLiteral("python3"),
                              {QVMacroFileGeneratorPath(), out, QStringLiteral("--macros"), QStringLiteral("10000")}) != 0)
            qFatal("The macro file generator failed");
        return out;
    }();
    return path;
}

QVariant ReadGenerated(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The generated macro file cannot be read");
    const QVResult<QVariant> root = PlistFromData(file.readAll());
    if (!root.ok())
        qFatal("The generated macro file cannot be parsed");
    return root.value();
}

// The first macro's UID, which SetMacroEnable names.
QString FirstMacroUID(const QVariant& root)
{
    for (const QVariant& group : root.toMap().value(QStringLiteral("MacroGroups")).toList())
        for (const QVariant& macro : group.toMap().value(QStringLiteral("Macros")).toList())
            return macro.toMap().value(QStringLiteral("UID")).toString();
    return QString();
}

// Ours: the editor's scripting methods over the file loaded into the model, as the editor
// serves them; Elements drops the cached collections first, so that every call builds them.
int RunOurs(const QString& path)
{
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    TTriggerManagerDomain::CreateTriggerManagers();
    MMacroDomain domain;
    domain.LoadFromPropertyList(ReadGenerated(path), std::nullopt);
    QVBusService service(kOursService, kBenchPath, kBenchInterface, QStringLiteral("editor"));
    QVEditorScripting::Register(service);
    service.AddMethod(QStringLiteral("Elements"), [](const QVariantMap& arguments, const QVBusReply& reply) {
        QVASApplication::ClearCaches();
        QVEditorScripting::Perform(QStringLiteral("Elements"), arguments, reply);
    });
    if (service.TakeName(QVBusService::Replacement::OnlyWhenFree, {}) != QVBusService::TakeResult::Taken)
        return 1;
    return QCoreApplication::exec();
}

// The bare peer: a plain virtual object answering Elements with the specifiers built at start,
// and anything else with an empty text.
class BareScriptingObject : public QDBusVirtualObject
{
public:
    explicit BareScriptingObject(const QVariant& root)
    {
        for (const QVariant& group : root.toMap().value(QStringLiteral("MacroGroups")).toList())
        {
            const QVariantMap container{{QStringLiteral("key"), QStringLiteral("macroGroups")},
                                        {QStringLiteral("uniqueID"), group.toMap().value(QStringLiteral("UID"))}};
            for (const QVariant& macro : group.toMap().value(QStringLiteral("Macros")).toList())
                mSpecifiers.append(QVariantMap{{QStringLiteral("key"), QStringLiteral("macros")},
                                               {QStringLiteral("container"), container},
                                               {QStringLiteral("name"), macro.toMap().value(QStringLiteral("Name"))},
                                               {QStringLiteral("uniqueID"), macro.toMap().value(QStringLiteral("UID"))}});
        }
    }
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QVariant answer = message.member() == QLatin1String("Elements") ? QVariant(mSpecifiers) : QVariant(QString());
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(answer))));
        return true;
    }

private:
    QVariantList mSpecifiers;
};

int RunBareService(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    BareScriptingObject object(ReadGenerated(path));
    if (!bus.registerVirtualObject(kBenchPath, &object) || !bus.registerService(kBareService))
        return 1;
    return QCoreApplication::exec();
}

// One call to `service`, waited for; false when it failed.
bool CallOnce(const QString& service, const QString& method, const QVariantMap& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, kBenchPath, kBenchInterface, method);
    call << arguments;
    // The watcher's signal is the event that wakes the loop when the reply arrives.
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(call, 60000));
    bool answered = false;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&] { answered = true; });
    while (!answered)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !watcher.isError();
}

const QVariantMap& ElementsArguments()
{
    static const QVariantMap arguments{{QStringLiteral("key"), QStringLiteral("macros")}};
    return arguments;
}

QVariantMap EnableArguments(const QString& uid, bool enable)
{
    return {{kBusDirectKey, uid}, {QStringLiteral("enable"), enable}};
}

// The mean microseconds of `count` calls.
template <typename Call>
double MeanMicroseconds(int count, Call call)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        if (!call(i))
            return -1;
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / count;
}

struct Services
{
    BenchBusPeer::ServiceProcess ours{kOursService, {QStringLiteral("--ours"), GeneratedFile()}};
    BenchBusPeer::ServiceProcess bare{kBareService, {QStringLiteral("--bare"), GeneratedFile()}};
    QString uid = FirstMacroUID(ReadGenerated(GeneratedFile()));
    bool Running() const { return ours.Running() && bare.Running(); }
};

Services& TheServices()
{
    static Services* services = new Services;
    return *services;
}
} // namespace

static void BM_ElementsOfMacrosOurs(benchmark::State& state)
{
    if (!TheServices().Running())
        return state.SkipWithError("a service did not start");
    for (auto _ : state)
        if (!CallOnce(kOursService, QStringLiteral("Elements"), ElementsArguments()))
            return state.SkipWithError("Elements failed");
}
BENCHMARK(BM_ElementsOfMacrosOurs)->UseRealTime()->Unit(benchmark::kMillisecond);

static void BM_ElementsOfMacrosBare(benchmark::State& state)
{
    if (!TheServices().Running())
        return state.SkipWithError("a service did not start");
    for (auto _ : state)
        if (!CallOnce(kBareService, QStringLiteral("Elements"), ElementsArguments()))
            return state.SkipWithError("Elements failed");
}
BENCHMARK(BM_ElementsOfMacrosBare)->UseRealTime()->Unit(benchmark::kMillisecond);

static void BM_ElementsPairedRounds(benchmark::State& state)
{
    if (!TheServices().Running())
        return state.SkipWithError("a service did not start");
    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state)
    {
        ours.push_back(MeanMicroseconds(5, [](int) { return CallOnce(kOursService, QStringLiteral("Elements"), ElementsArguments()); }));
        bare.push_back(MeanMicroseconds(5, [](int) { return CallOnce(kBareService, QStringLiteral("Elements"), ElementsArguments()); }));
    }
    BenchBusPeer::SetPairedCounters(state, ours, bare);
}
BENCHMARK(BM_ElementsPairedRounds)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

static void BM_SetMacroEnableRoundTripPairedRounds(benchmark::State& state)
{
    if (!TheServices().Running())
        return state.SkipWithError("a service did not start");
    const QString uid = TheServices().uid;
    std::vector<double> ours;
    std::vector<double> bare;
    for (auto _ : state)
    {
        ours.push_back(MeanMicroseconds(100, [&](int i) {
            return CallOnce(kOursService, QStringLiteral("SetMacroEnable"), EnableArguments(uid, i % 2 == 1));
        }));
        bare.push_back(MeanMicroseconds(100, [&](int i) {
            return CallOnce(kBareService, QStringLiteral("SetMacroEnable"), EnableArguments(uid, i % 2 == 1));
        }));
    }
    BenchBusPeer::SetPairedCounters(state, ours, bare);
}
BENCHMARK(BM_SetMacroEnableRoundTripPairedRounds)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    if (argc > 2 && std::strcmp(argv[1], "--ours") == 0)
    {
        Platform::TuneAllocator();
        QCoreApplication app(argc, argv);
        InstallQuavrelHooks();
        return RunOurs(QString::fromLocal8Bit(argv[2]));
    }
    if (argc > 2 && std::strcmp(argv[1], "--bare") == 0)
    {
        QCoreApplication app(argc, argv);
        return RunBareService(QString::fromLocal8Bit(argv[2]));
    }
    QVBenchmarkHome home;
    QProcess* daemon = QVStartBenchmarkBus();
    if (!daemon)
    {
        std::fprintf(stderr, "BenchEditorScripting: no dbus-daemon\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    const int status = QVRunBenchmarks(argc, argv);
    delete &TheServices();
    daemon->terminate();
    daemon->waitForFinished(5000);
    return status;
}
