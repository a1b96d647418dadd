#include "PrivateXServer.h"


#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include "OutsidePrograms.h"

extern char** environ;

namespace TestSupport
{

namespace
{

// How long Xvfb and openbox may take to come up.
constexpr int kStartBoundMilliseconds = 40000;

QString gDisplay;
QString gProblem;
std::vector<pid_t> gChildren;

void StopChildren()
{
    const std::vector<pid_t> children = std::move(gChildren);
    gChildren.clear();
    // The window manager first: it would complain about the server going away.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        ::kill(*it, SIGTERM);
        ::waitpid(*it, nullptr, 0);
    }
}

pid_t Spawn(const QString& program, const QStringList& arguments, const QByteArray& display, int keepFd)
{
    std::vector<QByteArray> storage;
    storage.push_back(program.toLocal8Bit());
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The child's environment: ours with its DISPLAY, ours left alone.
    std::vector<QByteArray> environment;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            environment.emplace_back(*e);
    if (!display.isEmpty())
        environment.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (QByteArray& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Quiet children: their chatter is not the test's output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    (void)keepFd; // inherited: created without close-on-exec
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : 0;
}

void StartServer()
{
    const QString xvfb = QStandardPaths::findExecutable(OutsideProgram("Xvfb"));
    if (xvfb.isEmpty())
    {
        gProblem = QStringLiteral("Xvfb is not installed (scripts/setup.sh installs it)");
        return;
    }
    int fds[2];
    if (::pipe(fds) != 0)
    {
        gProblem = QStringLiteral("no pipe for -displayfd");
        return;
    }
    const pid_t pid = Spawn(xvfb,
                            {QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-noreset"),
                             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1920x1080x24")},
                            {}, fds[1]);
    ::close(fds[1]);
    if (pid == 0)
    {
        ::close(fds[0]);
        gProblem = QStringLiteral("Xvfb did not start");
        return;
    }
    gChildren.push_back(pid);
    // Xvfb writes the display number once it accepts connections. On a loaded two-core machine
    // its start alone has taken over 20 s: the bound only stops a hang, within a test's minute.
    QByteArray number;
    pollfd p{fds[0], POLLIN, 0};
    while (!number.contains('\n') && ::poll(&p, 1, kStartBoundMilliseconds) > 0)
    {
        char buffer[16];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, int(n));
    }
    ::close(fds[0]);
    if (!number.contains('\n'))
    {
        gProblem = QStringLiteral("Xvfb did not report its display");
        return;
    }
    gDisplay = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
}

// Waits until a window manager manages windows: it reparents a probe window into its frame.

bool WaitForWindowManager(const QByteArray& display)
{
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(c))
    {
        xcb_disconnect(c);
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t probe = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    // Mapped once: a manager that has its redirect takes it at once, one still starting takes
    // it with the windows already mapped when it starts.
    xcb_map_window(c, probe);
    xcb_flush(c);
    bool managed = false;
    QElapsedTimer waited;
    waited.start();
    while (!managed && waited.elapsed() < kStartBoundMilliseconds)
    {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event)
        {
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            if (::poll(&p, 1, 1000) < 0 && errno != EINTR)
                break;
            if (xcb_connection_has_error(c))
                break;
            continue;
        }
        managed = (event->response_type & 0x7F) == XCB_REPARENT_NOTIFY;
        std::free(event);
    }
    if (!managed)
        gProblem = QStringLiteral("openbox did not take a window to manage");
    // The server hands a connection's window numbers to the next client once it has gone, so a
    // test's first window could get the probe's number while the manager still frames the probe
    // under it. The probe's connection stays open for the process's life to keep its numbers.
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return managed;
}

bool gStarted = false;
bool gManagerStarted = false;
bool gManaged = false;

} // namespace

QString PrivateXServer::Display(bool windowManager)
{
    // A test that wants no window manager after one that had it (the whole binary run at once)
    // gets a fresh server: openbox would redirect its maps and reparent its windows.
    if (!windowManager && gManagerStarted)
        Stop();
    if (!gStarted)
    {
        gStarted = true;
        static bool registered = (std::atexit(StopChildren), true);
        (void)registered;
        StartServer();
    }
    if (gDisplay.isEmpty() || !windowManager)
        return gDisplay;
    if (!gManagerStarted)
    {
        gManagerStarted = true;
        const QString openbox = QStandardPaths::findExecutable(OutsideProgram("openbox"));
        if (openbox.isEmpty())
        {
            gProblem = QStringLiteral("openbox is not installed (scripts/setup.sh installs it)");
            return QString();
        }
        const QByteArray display = gDisplay.toLocal8Bit();
        const pid_t pid = Spawn(openbox, {QStringLiteral("--sm-disable")}, display, -1);
        if (pid == 0)
        {
            gProblem = QStringLiteral("openbox did not start");
            return QString();
        }
        gChildren.push_back(pid);
        gManaged = WaitForWindowManager(display);

    }
    return gManaged ? gDisplay : QString();
}

void PrivateXServer::Stop()
{
    StopChildren();
    gDisplay.clear();
    gStarted = gManagerStarted = gManaged = false;
}

QString PrivateXServer::Problem()
{
    return gProblem;
}

bool PrivateXServer::Required()
{
    return qEnvironmentVariable("QV_REQUIRE_X11") == QLatin1String("1");
}

} // namespace TestSupport
