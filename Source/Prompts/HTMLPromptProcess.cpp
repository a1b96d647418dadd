#include "HTMLPromptProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSocketNotifier>

#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"

extern char** environ;

namespace
{
std::optional<QString> gProgramForTesting;

QString ProgramPath()
{
    if (gProgramForTesting)
        return *gProgramForTesting;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/quavrel-htmlprompt");
}

// How often, and how far apart, a child whose end closed is looked for before it is killed.
constexpr int kReapTries = 50;
constexpr double kReapInterval = 0.1;

// The child leaves as soon as it sees its end close; one that does not is killed.
void LookForExit(pid_t pid, int tries)
{
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != 0)
        return;
    if (tries + 1 >= kReapTries)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return;
    }
    Platform::Clock::Get().After(kReapInterval, [pid, tries] { LookForExit(pid, tries + 1); });
}
} // namespace

HTMLPromptProcess& HTMLPromptProcess::Get()
{
    static HTMLPromptProcess process;
    return process;
}

void HTMLPromptProcess::SetProgramForTesting(const std::optional<QString>& path)
{
    gProgramForTesting = path;
}

std::optional<int64_t> HTMLPromptProcess::Register(Receiver receiver, QString* problem)
{
    QVAssertMainThread();
    if (mSocket < 0 && !Start(problem))
        return std::nullopt;
    const int64_t id = mNextId++;
    mReceivers.emplace(id, std::move(receiver));
    return id;
}

void HTMLPromptProcess::Unregister(int64_t id)
{
    mReceivers.erase(id);
}

bool HTMLPromptProcess::Start(QString* problem)
{
    const QString program = ProgramPath();
    if (!QFileInfo(program).isExecutable())
    {
        if (problem)
            *problem = QStringLiteral("The Custom HTML Prompt program %1 is missing").arg(program);
        return false;
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
    {
        if (problem)
            *problem = QStringLiteral("The Custom HTML Prompt program could not be started: no socket");
        return false;
    }
    // The child's end goes to fd 3 by dup2, which keeps close-on-exec when the end already is fd 3
    // (a process with few files open gets it): then the child would start without its socket.
    if (pair[1] == 3)
    {
        const int moved = ::fcntl(pair[1], F_DUPFD_CLOEXEC, 4);
        ::close(pair[1]);
        pair[1] = moved;
        if (moved < 0)
        {
            ::close(pair[0]);
            if (problem)
                *problem = QStringLiteral("The Custom HTML Prompt program could not be started: no socket");
            return false;
        }
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The platform goes as an argument; the variable would reach the web engine's own children.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (::geteuid() == 0)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    std::vector<std::string> texts;
    for (const QString& entry : environment.toStringList())
        texts.push_back(entry.toStdString());
    std::vector<char*> envp;
    for (std::string& text : texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string path = program.toStdString();
    std::string platformFlag = "-platform", platform = "xcb";
    char* argv[] = {path.data(), platformFlag.data(), platform.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (spawned != 0)
    {
        ::close(pair[0]);
        if (problem)
            *problem = QStringLiteral("The Custom HTML Prompt program %1 could not be started").arg(program);
        return false;
    }
    mPid = pid;
    mSocket = pair[0];
    mFramer = JSONMessageFramer();
    ::fcntl(mSocket, F_SETFL, ::fcntl(mSocket, F_GETFL) | O_NONBLOCK);
    mNotifier = new QSocketNotifier(mSocket, QSocketNotifier::Read);
    QObject::connect(mNotifier, &QSocketNotifier::activated, [this] { ReadAvailable(); });
    return true;
}

bool HTMLPromptProcess::Send(const nlohmann::json& message)
{
    if (mSocket < 0)
        return false;
    const std::optional<std::string> bytes = JSONMessageFramer::Frame(message);
    if (!bytes)
    {
        QVLog("always", "Custom HTML Prompt message over the size bound was not sent");
        return false;
    }
    if (!JSONMessageFramer::SendAll(mSocket, *bytes))
    {
        Ended("does not take messages");
        return false;
    }
    return true;
}

void HTMLPromptProcess::ReadAvailable()
{
    char chunk[65536];
    bool atEnd = false;
    while (mSocket >= 0)
    {
        const ssize_t n = ::recv(mSocket, chunk, sizeof chunk, 0);
        if (n > 0)
        {
            mFramer.Append(chunk, size_t(n));
            if (mFramer.IsBroken())
                break;
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            atEnd = true;
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    while (std::optional<nlohmann::json> message = mFramer.Take())
    {
        const auto type = message->find("type");
        const auto id = message->find("id");
        if (type != message->end() && *type == "Log")
        {
            const auto text = message->find("text");
            if (text != message->end() && text->is_string())
                QVLog("always", "%@", QString::fromStdString(text->get<std::string>()));
            continue;
        }
        if (id == message->end() || !id->is_number_integer())
            continue;
        const auto receiver = mReceivers.find(id->get<int64_t>());
        // A prompt this side forgot (or never opened) gets nothing.
        if (receiver == mReceivers.end())
            continue;
        // The receiver may unregister itself; keep it alive for the call.
        Receiver call = receiver->second;
        call(*message);
        if (mSocket < 0)
            return;
    }
    if (mFramer.IsBroken())
        Ended(mFramer.Problem().c_str());
    else if (atEnd)
        Ended("closed its end");
}

void HTMLPromptProcess::Ended(const char* why)
{
    if (mSocket < 0)
        return;
    QVLog("display", "Custom HTML Prompt program %@", QString::fromUtf8(why));
    delete mNotifier;
    mNotifier = nullptr;
    ::shutdown(mSocket, SHUT_RDWR);
    ::close(mSocket);
    mSocket = -1;
    Reap();
    // Every prompt it held has closed; each may unregister while being told.
    std::map<int64_t, Receiver> receivers;
    receivers.swap(mReceivers);
    for (auto& [id, receiver] : receivers)
        receiver(std::nullopt);
}

void HTMLPromptProcess::Reap()
{
    const pid_t pid = mPid;
    mPid = -1;
    if (pid > 0)
        LookForExit(pid, 0);
}
