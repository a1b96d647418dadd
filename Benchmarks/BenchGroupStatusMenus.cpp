// Twenty macro groups shown in the menu bar, each titled by the same variable: one change of the
// variable retitles all twenty status items. Measured from the moment QV_VariableChanged reaches
// this process to the moment another bus connection has seen the last of the items' NewIcon and
// NewToolTip signals (each item sends one of each); also counted from the write of the variable
// (the store's write and the notification's way over the bus besides). The items are the engine's own controllers
// over a macro file loaded as the engine loads it, in this process, on a private X server with a
// status-notifier watcher of the benchmark's own (this program again, in a process of its own).
// The peer is a bare Qt Widgets program (Peers/BareTrayIcons.cpp) in a process of its own with
// twenty QSystemTrayIcons that, on a line on its standard input, set each one's tool tip to the
// line and its icon to the line drawn into a picture; measured from the write to the same sight
// of its last signal. The two alternate, one round each per iteration. Run under a session bus of
// its own:
//   dbus-run-session -- Benchmarks/BenchGroupStatusMenus
// Time: ours (mean). Counters: ours_median_ms, peer_median_ms, ratio (of the medians), and
// ours_from_write_median_ms.
#include "BenchSupport.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QSet>
#include <QDBusMessage>
#include <QElapsedTimer>

#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "FakeStatusNotifierHost.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Palette/QVMacroGroupDisplays.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "BenchGuiXServer.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "QVBuiltPaths.h"

namespace
{
constexpr int kItems = 20;
const QString kTitleVariable = QStringLiteral("Bench Group Title");

QByteArray TwentyTitledGroups()
{
    QVariantList groups;
    for (int n = 0; n < kItems; ++n)
        groups.append(QVariantMap{
            {QStringLiteral("Name"), QStringLiteral("Group %1").arg(n)},
            {QStringLiteral("UID"), QStringLiteral("BENCH-GROUP-STATUS-%1").arg(n)},
            {QStringLiteral("DisplayInMenuBar"),
             QVariantMap{{QStringLiteral("Display"), true},
                         {QStringLiteral("IconType"), QStringLiteral("MacroGroup")},
                         {QStringLiteral("TitleType"), QStringLiteral("Variable")},
                         {QStringLiteral("TitleVariable"), kTitleVariable}}},
            {QStringLiteral("Macros"), QVariantList()}});
    return *PlistToData(QVariantMap{{QStringLiteral("MacroGroups"), groups}});
}

// Counts the items' change signals by sender, on a connection of its own, as a panel sees them.
class ItemSignals : public QObject
{
    Q_OBJECT
public:
    ItemSignals() : mBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("bench-panel")))
    {
        for (const char* name : {"NewIcon", "NewToolTip"})
            mBus.connect(QString(), QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
                         QString::fromLatin1(name), this, SLOT(seen(QDBusMessage)));
        clock.start();
    }
    void Reset() { mCount = 0; }
    // Signals from `senders` since the reset.
    int Count() const { return mCount; }
    void CountFrom(const QSet<QString>& senders) { mSenders = senders; }
    // Nanoseconds on `clock` when the last counted signal was seen.
    qint64 Last() const { return mLastNanoseconds; }
    QElapsedTimer clock;

public slots:
    void seen(const QDBusMessage& message)
    {
        if (!mSenders.contains(message.service()))
            return;
        ++mCount;
        mLastNanoseconds = clock.nsecsElapsed();
    }

private:
    QDBusConnection mBus;
    QSet<QString> mSenders;
    int mCount = 0;
    qint64 mLastNanoseconds = 0;
};

// The items of the process `pid` registered with the watcher (a process of its own: an item's
// registration waits for its answer): the unique bus names of their connections.
QSet<QString> ItemSenders(qint64 pid)
{
    QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                      QStringLiteral("/StatusNotifierWatcher"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("RegisteredStatusNotifierItems");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
    QSet<QString> senders;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return senders;
    // Items register by their connections' unique names.
    for (const QString& item : reply.arguments().first().value<QDBusVariant>().variant().toStringList())
        if (QDBusConnection::sessionBus().interface()->servicePid(item).value() == uint(pid))
            senders.insert(item);
    return senders;
}

QString gDisplay;

void VariableChangeRetitlesTwentyItemsBesideBareTrayIcons(benchmark::State& state)
{
    // The watcher, a process of its own.
    QProcess watcher;
    watcher.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--watcher")});
    if (!watcher.waitForReadyRead(10000) || !watcher.readAllStandardOutput().contains("ready"))
    {
        state.SkipWithError("no status-notifier watcher of our own on the bus");
        return;
    }
    ItemSignals signalsSeen;

    // The start of our measurement: QV_VariableChanged reaching this process. This observer comes
    // before the controllers' and so runs first.
    qint64 changeArrived = -1;
    const int observer = 0;
    XNotificationCenter::AddCocoaObserver(
        &observer, [&](const XNotification&) {
            if (changeArrived < 0)
                changeArrived = signalsSeen.clock.nsecsElapsed();
        },
        QStringLiteral("QV_VariableChanged"));

    // Ours: the groups' controllers, as the engine makes them.
    auto desktop = std::make_shared<Platform::SimulatedDesktop>();
    desktop->SetScreens({Platform::DesktopScreen(QRectF(0, 0, 1000, 800), true, QRectF(0, 30, 1000, 770))});
    Platform::XDesktop::Install(desktop);
    QVVariables::Start();
    TTriggerManagerDomain::CreateTriggerManagers();
    auto domain = std::make_unique<MMacroDomain>();
    QVMacroGroupDisplays::Install();
    const QByteArray file = TwentyTitledGroups();
    MMacroPreferenceFile::LoadOrReloadAllMacros(&file);
    QSet<QString> ours;
    if (!TestSupport::RunMainLoopUntil([&] { return (ours = ItemSenders(QCoreApplication::applicationPid())).size() >= kItems; }, 20))
    {
        state.SkipWithError("the groups' items did not register");
        return;
    }

    // The peer, started beforehand, its icons registered.
    QProcess peer;
    peer.start(QString::fromUtf8(QV_BARE_TRAY_ICONS), {QString::number(kItems)});
    QByteArray said;
    QSet<QString> theirs;
    if (!TestSupport::RunMainLoopUntil([&] {
            said += peer.readAllStandardOutput();
            return said.contains("ready") || peer.state() == QProcess::NotRunning;
        }, 20) ||
        !said.contains("ready") ||
        !TestSupport::RunMainLoopUntil([&] { return (theirs = ItemSenders(peer.processId())).size() >= kItems; }, 20))
    {
        state.SkipWithError("the bare tray icons did not register");
        return;
    }

    std::vector<double> oursMs;
    std::vector<double> peerMs;
    std::vector<double> oursFromWriteMs;
    int round = 0;
    for (auto _ : state)
    {
        const QString title = QStringLiteral("Round %1").arg(++round);
        // Ours.
        signalsSeen.CountFrom(ours);
        signalsSeen.Reset();
        changeArrived = -1;
        const qint64 changed = signalsSeen.clock.nsecsElapsed();
        QVVariables::Set(VariableInstanceInformation(), kTitleVariable, title, QStringLiteral("bench"));
        if (!TestSupport::RunMainLoopUntil([&] { return signalsSeen.Count() >= 2 * kItems; }, 20))
        {
            state.SkipWithError("our items were not all retitled");
            break;
        }
        const double ourMs = double(signalsSeen.Last() - changeArrived) / 1e6;
        const double ourFromWriteMs = double(signalsSeen.Last() - changed) / 1e6;
        // The peer.
        signalsSeen.CountFrom(theirs);
        signalsSeen.Reset();
        const qint64 written = signalsSeen.clock.nsecsElapsed();
        peer.write(title.toUtf8() + '\n');
        if (!TestSupport::RunMainLoopUntil([&] { return signalsSeen.Count() >= 2 * kItems; }, 20))
        {
            state.SkipWithError("the peer's items were not all retitled");
            break;
        }
        const double theirMs = double(signalsSeen.Last() - written) / 1e6;
        if (round > 1)
        {
            oursMs.push_back(ourMs);
            oursFromWriteMs.push_back(ourFromWriteMs);
            peerMs.push_back(theirMs);
        }
        state.SetIterationTime(ourMs / 1e3);
    }
    XNotificationCenter::RemoveEveryCocoaObserver(&observer);
    peer.closeWriteChannel();
    peer.waitForFinished(5000);
    watcher.terminate();
    watcher.waitForFinished(5000);
    state.counters["ours_median_ms"] = Median(oursMs);
    state.counters["peer_median_ms"] = Median(peerMs);
    state.counters["ours_from_write_median_ms"] = Median(oursFromWriteMs);
    state.counters["ratio"] = Median(peerMs) > 0 ? Median(oursMs) / Median(peerMs) : 0;
    domain.reset();
    TTriggerManagerDomain::Terminate();
    MacroGroupDisplays::Install(nullptr);
    Platform::XDesktop::Install(nullptr);
    QVVariables::Finish();
}
BENCHMARK(VariableChangeRetitlesTwentyItemsBesideBareTrayIcons)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(41);

} // namespace

int main(int argc, char** argv)
{
    // The watcher's process: the items' registrations are answered here.
    if (argc > 1 && QByteArray(argv[1]) == "--watcher")
    {
        QCoreApplication app(argc, argv);
        TestSupport::FakeStatusNotifierHost host;
        if (!host.IsServing())
            return 1;
        fputs("ready\n", stdout);
        fflush(stdout);
        return app.exec();
    }
    QVBenchmarkHome home;
    return QVWidgetBenchmarkMainOnPrivateXServer(argc, argv, gDisplay);
}

#include "BenchGroupStatusMenus.moc"
