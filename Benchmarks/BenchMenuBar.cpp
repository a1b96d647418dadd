// Every menu path of a menu bar of about 300 items (the test program with --menu-items 300: its
// own menus and a menu "Many" of 15 submenus of 20 items), read through AT-SPI as the
// pick-by-name list reads it, against a bare libatspi walk over the same menus reading the same
// things (children, the enabled state, the name), on the same accessibility thread, in this
// process. Both start from a thread other than the accessibility thread, as the engine's main
// thread does.
//
// Needs a session bus that can start the accessibility bus: run it under dbus-run-session.
#include <cstdio>
#include <future>

#include <QCoreApplication>
#include <QProcess>

#include "BenchSupport.h"
#include "MFramework/XAXApplicationElement.h"
#include "MFramework/XAXMenuBar.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "Platform/Clock.h"
#include "PrivateXServer.h"

#pragma push_macro("signals")
#undef signals
#include <atspi/atspi.h>
#pragma pop_macro("signals")

namespace
{

XAXMenuBar gMenuBar;
qint64 gProcess = 0;

template <typename T>
T OnAccessibilityThread(std::function<T()> job)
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
    AtspiAccessible* menuBar = OnAccessibilityThread<AtspiAccessible*>([] { return BareApplicationMenuBar(); });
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
    OnAccessibilityThread<bool>([menuBar] { g_object_unref(menuBar); return true; });
}
BENCHMARK(BM_BareAtspiMenuWalkOf300Items)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    const QString display = TestSupport::PrivateXServer::Display(false);
    if (display.isEmpty())
    {
        fprintf(stderr, "no private X server: %s\n", qPrintable(TestSupport::PrivateXServer::Problem()));
        return 1;
    }
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QV_ACCESSIBLE_TEST_APP), {QStringLiteral("--menu-items"), QStringLiteral("300")});
    if (!program.waitForReadyRead(20000))
    {
        fprintf(stderr, "the test program did not start\n");
        return 1;
    }
    gProcess = program.processId();
    auto accessibility = Platform::AtspiAccessibility::Start();
    if (!accessibility)
    {
        fprintf(stderr, "no accessibility bus (run under dbus-run-session)\n");
        return 1;
    }
    Platform::Accessibility::Install(accessibility);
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    program.kill();
    program.waitForFinished();
    TestSupport::PrivateXServer::Stop();
    return 0;
}
