// quavrel-engine: the background engine.
#include <cstdlib>
#include <cstring>

#include <QCoreApplication>

#include "Engine/QVInstallHooks.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// The process environment changes here only, before any thread starts.
void PrepareEnvironment()
{
    const char* lang = std::getenv("LANG");
    const char* all = std::getenv("LC_ALL");
    if ((!lang || !*lang) && (!all || !*all))
        ::setenv("LANG", "C.UTF-8", 1);
}
} // namespace

int main(int argc, char** argv)
{
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
    PrepareEnvironment();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quavrel Engine"));
    InstallQuavrelHooks();
    Platform::InstallTerminationSignals([](int signal) {
        QVLog("always", "Quavrel Engine received signal %d, quitting", signal);
        QCoreApplication::quit();
    });

    QVLog("always", "Quavrel Engine started (pid %d)", int(QCoreApplication::applicationPid()));
    const int result = app.exec();
    QVLog("always", "Quavrel Engine quit");
    XErrorHandler::Quitting();
    return result;
}
