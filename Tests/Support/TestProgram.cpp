// What every test program's main does: a fresh temporary HOME and XDG folders per process, kept
// only when a test fails.
#include "TestProgram.h"
#include "BetweenTests.h"
#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "Engine/QVInstallHooks.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::string MakeTestRoot()
{
    const char* inherited = std::getenv("QV_TEST_ROOT");
    if (inherited && *inherited)
        return inherited; // a child of a two-process test shares its parent's folders
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/quavrel-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
    {
        std::perror("mkdtemp");
        std::exit(2);
    }
    const std::string root = pattern;
    const auto set = [&](const char* name, const std::string& sub) {
        const std::string path = root + sub;
        QDir().mkpath(QString::fromStdString(path));
        ::setenv(name, path.c_str(), 1);
    };
    set("HOME", "/home");
    set("XDG_CONFIG_HOME", "/home/.config");
    set("XDG_DATA_HOME", "/home/.local/share");
    set("XDG_STATE_HOME", "/home/.local/state");
    set("XDG_CACHE_HOME", "/home/.cache");
    set("TMPDIR", "/tmp");
    ::setenv("QV_TEST_ROOT", root.c_str(), 1);
    return root;
}
} // namespace

namespace TestSupport
{
int RunTestProgram(int argc, char** argv, const ApplicationFactory& makeApplication)
{
    const bool isChild = argc >= 3 && std::string(argv[1]) == "--qv-child";
    const std::string root = MakeTestRoot();
    ::setenv("TZ", "UTC", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("LC_ALL");
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    InstallQuavrelHooks();

    int exitCode = 0;
    if (MaybeRunChild(argc, argv, &exitCode))
        return exitCode;

    ::testing::InitGoogleTest(&argc, argv);
    // Connected before any test runs, so that every test of a program run whole talks to the
    // same private bus: a test that reaches the session bus first would otherwise tie the
    // process to the bus it was started on, and a later test's private bus would be unreachable.
    if (!::testing::GTEST_FLAG(list_tests))
        PrivateBus();
    // Each test finds the files a test process of its own would find.
    ::testing::UnitTest::GetInstance()->listeners().Append(NewBetweenTestsListener().release());
    const int result = RUN_ALL_TESTS();
    XErrorHandler::Flush();
    if (!isChild)
    {
        if (result == 0)
            QDir(QString::fromStdString(root)).removeRecursively();
        else
            std::fprintf(stderr, "Test folder kept: %s\n", root.c_str());
    }
    return result;
}
} // namespace TestSupport
