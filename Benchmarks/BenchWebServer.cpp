// The engine's web server under load, beside a bare QTcpServer/QSslSocket program answering the
// same bytes, each in a process of its own and loaded alike by wrk (-t2 -c16 -d5s, keep-alive):
// index.html over HTTP and HTTPS, and action.html running a public macro of one Comment action.
// Also the engine's resident memory before and after its first TLS connection (which loads the
// TLS backend and makes the identity). Run under a session bus and keyring of its own, e.g.
//   dbus-run-session -- sh -c 'echo x | gnome-keyring-daemon --unlock; Benchmarks/BenchWebServer'
// Counters: req_s, p99_ms; rss_before_tls_mb and rss_after_tls_mb on the first benchmark;
// for action.html, limit_aborts: how many times the executor's limit on simultaneous macros
// cancelled every run (each time the log says so), as the answers are sent before the runs end.
// The engine and both peers run where the benchmark runs; QV_BENCH_WRK_CPUS (a taskset list)
// puts wrk on other cores, the same for every server, e.g.
//   QV_BENCH_WRK_CPUS=7,8 taskset -c 0,1 Benchmarks/BenchWebServer
#include "BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "Defines/QVPreferences.h"
#include "Macros/MMacroPreferenceFile.h"
#include "XCAF/XPropertyList.h"
#include "QVBuiltPaths.h"

namespace
{

const QString kPublicUID = QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000E1");

int FreePortPair()
{
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        QTcpServer first, second;
        if (first.listen(QHostAddress::Any, 0) && first.serverPort() < 65535 &&
            second.listen(QHostAddress::Any, quint16(first.serverPort() + 1)))
            return first.serverPort();
    }
    return 0;
}

double RSSMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

QByteArray Run(const QString& program, const QStringList& arguments, int seconds = 30)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(seconds * 1000))
        process.kill();
    process.waitForFinished();
    return process.readAll();
}

// One whole response to a GET on a fresh connection.
QByteArray Fetch(int port, const QByteArray& target)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray bytes;
    while (socket.waitForReadyRead(5000))
    {
        bytes += socket.readAll();
        const qsizetype end = bytes.indexOf("\r\n\r\n");
        if (end < 0)
            continue;
        const QRegularExpressionMatch length =
            QRegularExpression(QStringLiteral("Content-Length: (\\d+)")).match(QString::fromLatin1(bytes.left(end)));
        if (length.hasMatch() && bytes.size() >= end + 4 + length.captured(1).toLongLong())
            break;
    }
    return bytes;
}

struct Servers
{
    QTemporaryDir folder;
    QProcess engine;
    QProcess plainPeer;
    QProcess securePeer;
    int enginePort = 0;
    int plainPeerPort = 0;
    int securePeerPort = 0;
    double rssBefore = 0;
    double rssAfter = 0;
    QString problem;
};

Servers* gServers = nullptr;

QString LogPath()
{
    return qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Quavrel/Engine.log");
}

qsizetype LogLinesWith(const QByteArray& text)
{
    QFile file(LogPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll().count(text) : 0;
}

bool WaitForLog(const QString& path, const QByteArray& line, double seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000)
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(line))
            return true;
        QThread::msleep(20);
    }
    return false;
}

Servers& Start()
{
    if (gServers)
        return *gServers;
    gServers = new Servers;
    Servers& s = *gServers;
    s.enginePort = FreePortPair();
    QVPreferences::SetBoolean(QVPreferences::kWebServerEnabledID, true);
    QVPreferences::Set(QVPreferences::kWebServerHTTPPortID, uint32_t(s.enginePort));
    const QVariantMap trigger{{QStringLiteral("MacroTriggerType"), QStringLiteral("PublicWeb")}};
    const QVariantMap action{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                             {QStringLiteral("Title"), QStringLiteral("Note")},
                             {QStringLiteral("Text"), QStringLiteral("Nothing to do")}};
    const QVariantMap macro{{QStringLiteral("Name"), QStringLiteral("Bench Macro")},
                            {QStringLiteral("UID"), kPublicUID},
                            {QStringLiteral("Triggers"), QVariantList{trigger}},
                            {QStringLiteral("Actions"), QVariantList{action}}};
    const QVariantMap root{
        {QStringLiteral("MacroDefaultsVersion"), 1},
        {QStringLiteral("MacroPreferencesVersion"), 1},
        {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("6C2B7C1E-0000-4000-8000-00000000E001")},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Bench")},
                                  {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000E0")},
                                  {QStringLiteral("Macros"), QVariantList{macro}}}}}};
    QDir().mkpath(QFileInfo(MMacroPreferenceFile::MacroFilePath()).absolutePath());
    if (!PlistWriteFile(root, MMacroPreferenceFile::MacroFilePath()).ok())
    {
        s.problem = QStringLiteral("the macro file could not be written");
        return s;
    }
    const QString log = LogPath();
    s.engine.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    s.engine.start(QString::fromUtf8(QV_ENGINE_PROGRAM), {QStringLiteral("--desktop=simulated")});
    if (!WaitForLog(log, QStringLiteral("Starting web server on ports %1").arg(s.enginePort).toUtf8(), 30))
    {
        s.problem = QStringLiteral("the engine did not start its web server");
        return s;
    }
    const QByteArray index = Fetch(s.enginePort, "/index.html");
    if (!index.startsWith("HTTP/1.1 200"))
    {
        s.problem = QStringLiteral("the engine did not serve index.html");
        return s;
    }
    // The first TLS connection starts the identity's lookup and is closed; the next are served.
    QThread::msleep(300);
    s.rssBefore = RSSMegabytes(s.engine.processId());
    const QString secure = QStringLiteral("https://127.0.0.1:%1/index.html").arg(s.enginePort + 1);
    bool served = false;
    for (int attempt = 0; attempt < 100 && !served; ++attempt)
    {
        served = Run(QStringLiteral("curl"), {QStringLiteral("-sk"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                              QStringLiteral("-w"), QStringLiteral("%{http_code}"), secure})
                     .contains("200");
        if (!served)
            QThread::msleep(50);
    }
    QThread::msleep(300);
    s.rssAfter = served ? RSSMegabytes(s.engine.processId()) : 0;

    QFile response(s.folder.filePath(QStringLiteral("index.response")));
    response.open(QIODevice::WriteOnly);
    response.write(index);
    response.close();
    s.plainPeerPort = FreePortPair();
    s.plainPeer.start(QString::fromUtf8(QV_BARE_WEB_SERVER), {QString::number(s.plainPeerPort), response.fileName()});
    const QString certificate = s.folder.filePath(QStringLiteral("peer.pem"));
    const QString key = s.folder.filePath(QStringLiteral("peer.key"));
    Run(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                    QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                    QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
                                    QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate,
                                    QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-days"),
                                    QStringLiteral("1")});
    s.securePeerPort = s.plainPeerPort + 1;
    s.securePeer.start(QString::fromUtf8(QV_BARE_WEB_SERVER),
                       {QString::number(s.securePeerPort), response.fileName(), certificate, key});
    s.plainPeer.waitForStarted();
    s.securePeer.waitForStarted();
    QThread::msleep(300);
    if (!served)
        s.problem = QStringLiteral("the engine's HTTPS did not answer (is a Secret Service keyring unlocked?)");
    return s;
}

void Load(benchmark::State& state, const QString& url)
{
    QByteArray output;
    QStringList arguments{QStringLiteral("-t2"), QStringLiteral("-c16"), QStringLiteral("-d5s"),
                          QStringLiteral("--latency"), url};
    QString program = QStringLiteral("wrk");
    if (const QString cpus = qEnvironmentVariable("QV_BENCH_WRK_CPUS"); !cpus.isEmpty())
    {
        arguments = QStringList{QStringLiteral("-c"), cpus, program} + arguments;
        program = QStringLiteral("taskset");
    }
    for (auto _ : state)
        output = Run(program, arguments, 60);
    const QRegularExpressionMatch rate =
        QRegularExpression(QStringLiteral("Requests/sec:\\s+([0-9.]+)")).match(QString::fromLatin1(output));
    const QRegularExpressionMatch p99 =
        QRegularExpression(QStringLiteral("\\s99%\\s+([0-9.]+)(us|ms|s)")).match(QString::fromLatin1(output));
    if (!rate.hasMatch())
    {
        state.SkipWithError(("wrk: " + output.right(300)).constData());
        return;
    }
    double latency = p99.captured(1).toDouble();
    if (p99.captured(2) == u"us")
        latency /= 1000;
    else if (p99.captured(2) == u"s")
        latency *= 1000;
    state.counters["req_s"] = rate.captured(1).toDouble();
    state.counters["p99_ms"] = latency;
    if (output.contains("Non-2xx"))
        state.counters["non_2xx"] = 1;
}

void EngineIndexHTTP(benchmark::State& state)
{
    Servers& s = Start();
    if (s.enginePort == 0 || (!s.problem.isEmpty() && s.rssBefore == 0))
    {
        state.SkipWithError(s.problem.toUtf8().constData());
        return;
    }
    Load(state, QStringLiteral("http://127.0.0.1:%1/index.html").arg(s.enginePort));
    state.counters["rss_before_tls_mb"] = s.rssBefore;
    state.counters["rss_after_tls_mb"] = s.rssAfter;
}

void PeerIndexHTTP(benchmark::State& state)
{
    Load(state, QStringLiteral("http://127.0.0.1:%1/index.html").arg(Start().plainPeerPort));
}

void EngineActionHTTP(benchmark::State& state)
{
    // Every answer counted must be a run started, not a page saying the macro was not found.
    const QString url = QStringLiteral("http://127.0.0.1:%1/action.html?macro=%2").arg(Start().enginePort).arg(kPublicUID);
    if (!Fetch(Start().enginePort, url.mid(url.indexOf(QLatin1String("/action.html"))).toUtf8())
             .contains("Macro executed successfully"))
    {
        state.SkipWithError("the engine did not run the public macro");
        return;
    }
    const QByteArray abort = "simultaneous macros - aborting everything";
    const qsizetype before = LogLinesWith(abort);
    Load(state, url);
    state.counters["limit_aborts"] = double(LogLinesWith(abort) - before);
}

void EngineIndexHTTPS(benchmark::State& state)
{
    Servers& s = Start();
    if (s.rssAfter == 0)
    {
        state.SkipWithError(s.problem.toUtf8().constData());
        return;
    }
    Load(state, QStringLiteral("https://127.0.0.1:%1/index.html").arg(s.enginePort + 1));
}

void PeerIndexHTTPS(benchmark::State& state)
{
    Load(state, QStringLiteral("https://127.0.0.1:%1/index.html").arg(Start().securePeerPort));
}

} // namespace

BENCHMARK(EngineIndexHTTP)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PeerIndexHTTP)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(EngineActionHTTP)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(EngineIndexHTTPS)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PeerIndexHTTPS)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    const int result = QVBenchmarkMain(argc, argv);
    if (gServers)
    {
        for (QProcess* process : {&gServers->engine, &gServers->plainPeer, &gServers->securePeer})
        {
            process->terminate();
            if (!process->waitForFinished(10000))
                process->kill();
        }
    }
    return result;
}
