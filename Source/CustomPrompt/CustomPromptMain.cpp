// quavrel-htmlprompt: shows the engine's custom HTML prompts. The engine starts it on the first
// such prompt with one end of a socketpair as fd 3 and talks to it over that alone; the program
// ends when the engine's end closes, when the engine dies, or a while after its last prompt closed
// (the time each Open brings, from the engine's HTMLPromptIdleSeconds; 30 s until the first).
// The web engine stays in this process, so an idle engine never carries it.
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QApplication>
#include <QLoggingCategory>

#include "CustomPromptHost.h"
#include "CustomPromptWindowController.h"

namespace
{
constexpr int kEngineSocket = 3;
}

int main(int argc, char** argv)
{
    // The engine's death ends the prompts with it, even before the socket reports it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int flags = fcntl(kEngineSocket, F_GETFD);
    if (flags < 0)
    {
        std::fprintf(stderr, "quavrel-htmlprompt is started by the Quavrel engine, with its socket as fd 3\n");
        return 2;
    }
    // The web engine's own child processes must not hold the engine's socket open.
    fcntl(kEngineSocket, F_SETFD, flags | FD_CLOEXEC);
    fcntl(kEngineSocket, F_SETFL, fcntl(kEngineSocket, F_GETFL) | O_NONBLOCK);

    // The web engine describes its set-up at every start; the engine's log does not want it.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    CustomPromptWindowController::RegisterPageScheme();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quavrel"));
    QApplication::setQuitOnLastWindowClosed(false);
    CustomPromptHost host(kEngineSocket);
    return application.exec();
}
