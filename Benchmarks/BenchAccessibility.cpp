// A button search through a window of about 500 controls (the test program with --buttons 500,
// read through AT-SPI) against a bare libatspi walk over the same window reading the same
// attributes (children, role, and a button's name), on the same accessibility thread, in this
// process. The name matches nothing, so both visit every element (at most 100 children each).
//
// Needs a session bus that can start the accessibility bus: run it under dbus-run-session.
#include <cstdio>
#include <cstring>
#include <future>

#include <QCoreApplication>
#include <QProcess>

#include "BenchSupport.h"
#include "Platform/Clock.h"
#include "MFramework/FindButton.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "MFramework/XAXApplicationElement.h"
#include "MFramework/XAXWindowElement.h"

#pragma push_macro("signals")
#undef signals
#include <atspi/atspi.h>
#include "QVBuiltPaths.h"
#pragma pop_macro("signals")

namespace
{

XAXWindowElement gWindow;
qint64 gProcess = 0;

template <typename T>
T OnAccessibilityThread(std::function<T()> job)
{
    std::promise<T> done;
    Platform::Accessibility::Current().Async([&] { done.set_value(job()); });
    return done.get_future().get();
}

bool IsButtonLike(AtspiRole role)
{
    switch (role)
    {
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_PUSH_BUTTON_MENU:
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_PAGE_TAB:
    case ATSPI_ROLE_COMBO_BOX:
    case ATSPI_ROLE_SLIDER:
        return true;
    default:
        return false;
    }
}

// The bare walk: children, role, and the name of button-like controls.
int BareWalk(AtspiAccessible* element, int depth)
{
    if (depth > 100)
        return 0;
    int visited = 0;
    const gint count = std::min(atspi_accessible_get_child_count(element, nullptr), 100);
    for (gint i = 0; i < count; ++i)
    {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, nullptr);
        if (!child)
            continue;
        ++visited;
        if (IsButtonLike(atspi_accessible_get_role(child, nullptr)))
        {
            gchar* name = atspi_accessible_get_name(child, nullptr);
            benchmark::DoNotOptimize(name && std::strcmp(name, "Not There") == 0);
            g_free(name);
        }
        visited += BareWalk(child, depth + 1);
        g_object_unref(child);
    }
    return visited;
}

AtspiAccessible* BareWindow()
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* window = nullptr;
    for (gint i = 0; desktop && !window && i < atspi_accessible_get_child_count(desktop, nullptr); ++i)
    {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (application && qint64(atspi_accessible_get_process_id(application, nullptr)) == gProcess)
            window = atspi_accessible_get_child_at_index(application, 0, nullptr);
        if (application)
            g_object_unref(application);
    }
    if (desktop)
        g_object_unref(desktop);
    return window;
}

void BM_FindButtonThrough500Controls(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OnAccessibilityThread<bool>(
            [] { return FindButton::SearchWindow(gWindow, FindButton::kIs, QStringLiteral("Not There"), false, nullptr).has_value(); }));
}
BENCHMARK(BM_FindButtonThrough500Controls)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BareAtspiWalkThrough500Controls(benchmark::State& state)
{
    AtspiAccessible* window = OnAccessibilityThread<AtspiAccessible*>([] { return BareWindow(); });
    if (!window)
    {
        state.SkipWithError("the bare walk found no window");
        return;
    }
    int visited = 0;
    for (auto _ : state)
        visited = OnAccessibilityThread<int>([window] { return BareWalk(window, 0); });
    state.counters["elements"] = visited;
    OnAccessibilityThread<bool>([window] { g_object_unref(window); return true; });
}
BENCHMARK(BM_BareAtspiWalkThrough500Controls)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
    program.start(QString::fromUtf8(QV_ACCESSIBLE_TEST_APP), {QStringLiteral("--buttons"), QStringLiteral("500")});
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
    for (int attempt = 0; attempt < 200 && gWindow.IsEmpty(); ++attempt)
    {
        gWindow = XAXApplicationElement(gProcess).GetMainWindow();
        if (gWindow.IsEmpty())
            Platform::Clock::Get().Sleep(0.1);
    }
    if (gWindow.IsEmpty())
    {
        fprintf(stderr, "the test program's window never appeared on the accessibility bus\n");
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
