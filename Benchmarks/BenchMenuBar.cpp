// Every menu path of a menu bar of about 300 items (the test program with --menu-items 300: its
// own menus and a menu "Many" of 15 submenus of 20 items), read through AT-SPI as the
// pick-by-name list reads it, against a bare libatspi walk over the same menus reading the same
// things (children, the enabled state, the name), on the same accessibility thread, in this
// process. Both start from a thread other than the accessibility thread, as the engine's main
// thread does.
//
// And selecting an item three menus deep ("Format > Indent > Less"): Select Menu Item's DoAction
// until the program prints the item's line, against a bare walk from the registry's desktop by
// names and atspi_action_do_action, waited for the same way. Run with BENCH_COUNT_CALLS=1 to
// have each print the calls one selection makes to the program (counted by dbus-monitor on the
// accessibility bus).
//
// Needs a session bus that can start the accessibility bus: run it under dbus-run-session.
#include <cstdio>
#include <future>

#include <QCoreApplication>
#include <QProcess>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSet>

#include "Actions/InterfaceControl/ASelectMenuItem.h"
#include "BenchAccessibilityBus.h"
#include "BenchSupport.h"
#include "BenchXServer.h"
#include "MFramework/ApplicationTarget.h"
#include "MFramework/XAXApplicationElement.h"
#include "MFramework/XAXMenuBar.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "Platform/Clock.h"
#include "PrivateXServer.h"
#include "XCAF/XRunningApplicationsList.h"

#pragma push_macro("signals")
#undef signals
#include <atspi/atspi.h>
#include "QVBuiltPaths.h"
#pragma pop_macro("signals")

namespace
{

XAXMenuBar gMenuBar;
qint64 gProcess = 0;
QProcess* gProgram = nullptr;
QByteArray gOutput;

// Waits until the program has printed `line` since the last call.
bool AwaitLine(const QByteArray& line)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000)
    {
        gOutput += gProgram->readAllStandardOutput();
        const qsizetype at = gOutput.indexOf(line + '\n');
        if (at >= 0)
        {
            gOutput.remove(0, at + line.size() + 1);
            return true;
        }
        gProgram->waitForReadyRead(5);
    }
    return false;
}

template <typename T> T OnAccessibilityThread(std::function<T()> job)
{
    std::promise<T> done;
    Platform::Accessibility::Current().Async([&] { done.set_value(job()); });
    return done.get_future().get();
}

// The bare walk: an enabled, named item with exactly one child descends into it, any other
// enabled, named item is a path.
void BareWalk(AtspiAccessible* element, int depth, int& paths)
{
    if (depth > 32)
        return;
    const gint count = atspi_accessible_get_child_count(element, nullptr);
    for (gint i = 0; i < count; ++i)
    {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, nullptr);
        if (!child)
            continue;
        AtspiStateSet* states = atspi_accessible_get_state_set(child);
        const bool enabled = states && atspi_state_set_contains(states, ATSPI_STATE_ENABLED);
        if (states)
            g_object_unref(states);
        gchar* name = enabled ? atspi_accessible_get_name(child, nullptr) : nullptr;
        if (name)
        {
            AtspiAccessible* menu = nullptr;
            if (atspi_accessible_get_child_count(child, nullptr) == 1)
                menu = atspi_accessible_get_child_at_index(child, 0, nullptr);
            if (menu)
            {
                BareWalk(menu, depth + 1, paths);
                g_object_unref(menu);
            }
            else
                ++paths;
            g_free(name);
        }
        g_object_unref(child);
    }
}

AtspiAccessible* BareMenuBar(AtspiAccessible* element, int depth)
{
    if (atspi_accessible_get_role(element, nullptr) == ATSPI_ROLE_MENU_BAR)
        return static_cast<AtspiAccessible*>(g_object_ref(element));
    AtspiAccessible* found = nullptr;
    const gint count = depth < 4 ? atspi_accessible_get_child_count(element, nullptr) : 0;
    for (gint i = 0; i < count && !found; ++i)
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, nullptr))
        {
            found = BareMenuBar(child, depth + 1);
            g_object_unref(child);
        }
    return found;
}

AtspiAccessible* BareApplicationMenuBar()
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* menuBar = nullptr;
    for (gint i = 0; desktop && !menuBar && i < atspi_accessible_get_child_count(desktop, nullptr); ++i)
    {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (application && qint64(atspi_accessible_get_process_id(application, nullptr)) == gProcess)
            menuBar = BareMenuBar(application, 0);
        if (application)
            g_object_unref(application);
    }
    if (desktop)
        g_object_unref(desktop);
    return menuBar;
}

void BM_FindAllMenuPathsOf300Items(benchmark::State& state)
{
    qsizetype paths = 0;
    for (auto _ : state)
        paths = gMenuBar.FindAllMenuPaths().value_or(QList<QStringList>()).size();
    state.counters["paths"] = double(paths);
}
BENCHMARK(BM_FindAllMenuPathsOf300Items)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BareAtspiMenuWalkOf300Items(benchmark::State& state)
{
    AtspiAccessible* menuBar =
        OnAccessibilityThread<AtspiAccessible*>([] { return BareApplicationMenuBar(); });
    if (!menuBar)
    {
        state.SkipWithError("the bare walk found no menu bar");
        return;
    }
    int paths = 0;
    for (auto _ : state)
        paths = OnAccessibilityThread<int>(
            [menuBar]
            {
                int found = 0;
                BareWalk(menuBar, 0, found);
                return found;
            });
    state.counters["paths"] = paths;
    OnAccessibilityThread<bool>(
        [menuBar]
        {
            g_object_unref(menuBar);
            return true;
        });
}
BENCHMARK(BM_BareAtspiMenuWalkOf300Items)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The bare selection: the program's application among the desktop's, its menu bar, then each
// title among the children by name, into each item's one child, and the last item's press.
bool BareSelect(const QStringList& path)
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* menuBar = nullptr;
    for (gint i = 0; desktop && !menuBar && i < atspi_accessible_get_child_count(desktop, nullptr); ++i)
    {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (application && qint64(atspi_accessible_get_process_id(application, nullptr)) == gProcess)
            menuBar = BareMenuBar(application, 0);
        if (application)
            g_object_unref(application);
    }
    if (desktop)
        g_object_unref(desktop);
    AtspiAccessible* parent = menuBar;
    AtspiAccessible* item = nullptr;
    for (qsizetype level = 0; parent && level < path.size(); ++level)
    {
        const QByteArray title = path[level].toUtf8();
        item = nullptr;
        const gint count = atspi_accessible_get_child_count(parent, nullptr);
        for (gint i = 0; i < count && !item; ++i)
        {
            AtspiAccessible* child = atspi_accessible_get_child_at_index(parent, i, nullptr);
            gchar* name = child ? atspi_accessible_get_name(child, nullptr) : nullptr;
            if (name && title == name)
                item = child;
            else if (child)
                g_object_unref(child);
            g_free(name);
        }
        g_object_unref(parent);
        parent = nullptr;
        if (item && level + 1 < path.size())
        {
            parent = atspi_accessible_get_child_at_index(item, 0, nullptr);
            g_object_unref(item);
            item = nullptr;
        }
    }
    if (!item)
        return false;
    AtspiAction* action = atspi_accessible_get_action_iface(item);
    bool pressed = false;
    const gint actions = action ? atspi_action_get_n_actions(action, nullptr) : 0;
    for (gint i = 0; i < actions && !pressed; ++i)
    {
        gchar* name = atspi_action_get_action_name(action, i, nullptr);
        if (name && g_ascii_strcasecmp(name, "press") == 0)
            pressed = atspi_action_do_action(action, i, nullptr);
        g_free(name);
    }
    if (action)
        g_object_unref(action);
    g_object_unref(item);
    return pressed;
}

const QStringList kDeepPath{QStringLiteral("Format"), QStringLiteral("Indent"), QStringLiteral("Less")};
const QByteArray kDeepLine("menu Format > Indent > Less");

// Counts the method calls the program receives on the accessibility bus while `select` runs.
void CountCalls(const char* label, const std::function<void()>& select)
{
    static QSet<QByteArray> counted;
    if (qEnvironmentVariableIsEmpty("BENCH_COUNT_CALLS") || counted.contains(label))
        return;
    counted.insert(label);
    const std::optional<QByteArray> monitored = QVAccessibilityBusCallsDuring(select);
    if (!monitored)
        return;
    const QByteArray& seen = *monitored;
    fprintf(stderr, "%s: %lld calls on the accessibility bus per selection\n", label,
            qint64(seen.count("method call")));
    if (qEnvironmentVariable("BENCH_COUNT_CALLS") == QLatin1String("2"))
        for (const QByteArray& line : seen.split('\n'))
            if (line.startsWith("method call"))
                fprintf(stderr, "  %s\n", line.mid(line.indexOf("path=")).constData());
}

void BM_SelectMenuItemThreeDeep(benchmark::State& state)
{
    ASelectMenuItem action;
    ApplicationTarget target;
    target.SetKind(kApplicationTargetSpecific);
    target.SetTargetApplication(XApplicationIdentifier::FromProcessIdentifier(gProcess));
    action.SetTarget(target);
    action.SetMenuItemPath(kDeepPath);
    CountCalls("Select Menu Item",
               [&]
               {
                   action.DoAction();
                   AwaitLine(kDeepLine);
               });
    for (auto _ : state)
    {
        action.DoAction();
        if (action.ThisActionHasFailed() || !AwaitLine(kDeepLine))
        {
            state.SkipWithError("the item was not selected");
            break;
        }
    }
}
BENCHMARK(BM_SelectMenuItemThreeDeep)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_BareAtspiSelectThreeDeep(benchmark::State& state)
{
    CountCalls("bare walk",
               []
               {
                   OnAccessibilityThread<bool>([] { return BareSelect(kDeepPath); });
                   AwaitLine(kDeepLine);
               });
    for (auto _ : state)
    {
        if (!OnAccessibilityThread<bool>([] { return BareSelect(kDeepPath); }) || !AwaitLine(kDeepLine))
        {
            state.SkipWithError("the bare walk did not select the item");
            break;
        }
    }
}
BENCHMARK(BM_BareAtspiSelectThreeDeep)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// For comparison, not a peer: the program's tree in one call of its cache interface, the one
// round trip a selection could make instead of one call per element. The "items" counter says
// how much of the tree the program gives that way (Qt's bridge gives none: the walks cannot use
// it).
void BM_CacheInterfaceTreeFetch(benchmark::State& state)
{
    const QDBusMessage address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    if (address.arguments().isEmpty())
    {
        state.SkipWithError("no accessibility bus address");
        return;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address.arguments().constFirst().toString(),
                                                        QStringLiteral("bench-cache"));
    const QString program = gMenuBar.Element().bus;
    qsizetype items = 0;
    for (auto _ : state)
    {
        const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
            program, QStringLiteral("/org/a11y/atspi/cache"), QStringLiteral("org.a11y.atspi.Cache"),
            QStringLiteral("GetItems")));
        if (reply.type() != QDBusMessage::ReplyMessage)
        {
            state.SkipWithError(qPrintable(reply.errorMessage()));
            break;
        }
        const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
        items = 0;
        argument.beginArray();
        while (!argument.atEnd())
        {
            // Each item is a structure; only the count matters here.
            argument.beginStructure();
            while (!argument.atEnd())
                argument.asVariant();
            argument.endStructure();
            ++items;
        }
        argument.endArray();
    }
    state.counters["items"] = double(items);
    QDBusConnection::disconnectFromBus(QStringLiteral("bench-cache"));
}
BENCHMARK(BM_CacheInterfaceTreeFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    // The selection finds its application through the running-applications list of the X11
    // desktop, as the engine does.
    QString display;
    auto desktop = QVOpenDesktopOnPrivateXServer(display);
    if (!desktop)
        return 1;
    Platform::XDesktop::Install(desktop);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.start(QString::fromUtf8(QV_ACCESSIBLE_TEST_APP),
                  {QStringLiteral("--menu-items"), QStringLiteral("300")});
    if (!program.waitForReadyRead(20000))
    {
        fprintf(stderr, "the test program did not start\n");
        return 1;
    }
    gProcess = program.processId();
    gProgram = &program;
    auto accessibility = Platform::AtspiAccessibility::Start();
    if (!accessibility)
    {
        fprintf(stderr, "no accessibility bus (run under dbus-run-session)\n");
        return 1;
    }
    Platform::Accessibility::Install(accessibility);
    // As the engine does at start: programs expose themselves while the switch is on.
    accessibility->SetEnabled(true);
    // The registry may not list a program that has just started.
    for (int attempt = 0; attempt < 200 && gMenuBar.IsEmpty(); ++attempt)
    {
        gMenuBar = XAXApplicationElement(gProcess).GetMenuBar();
        if (gMenuBar.IsEmpty())
            Platform::Clock::Get().Sleep(0.1);
    }
    if (gMenuBar.IsEmpty())
    {
        fprintf(stderr, "the test program's menu bar never appeared on the accessibility bus\n");
        return 1;
    }
    XRunningApplicationsList::Start();
    for (int attempt = 0; attempt < 200 && !XRunningApplicationsList::GetApplication(1); ++attempt)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    program.readAllStandardOutput();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XRunningApplicationsList::Stop();
    program.kill();
    program.waitForFinished();
    Platform::XDesktop::Install(nullptr);
    desktop.reset();
    TestSupport::PrivateXServer::Stop();
    return 0;
}
