#include "Actions/Sources/SyncNSTask.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QFile>
#include <QStringDecoder>

#include "Platform/EngineEnvironment.h"
#include "XCAF/XErrorHandler.h"

namespace
{
void SyncTaskCloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}
} // namespace

void SyncNSTaskKiller::Kill()
{
    std::lock_guard lock(mMutex);
    mKilled = true;
    // The pid is still this tool's, and so the group's id: it is forgotten before the tool is
    // reaped.
    if (mPid > 0)
        ::kill(-mPid, SIGKILL);
}

std::optional<QByteArray> SyncNSTask::DataFromTask(const QString& taskPath, const QStringList& arguments,
                                                   const QByteArray& input,
                                                   const std::shared_ptr<SyncNSTaskKiller>& killer)
{
    QVAssertText(!taskPath.isEmpty(), "taskPath");
    if (taskPath.isEmpty())
        return std::nullopt;
    const auto failed = [&]
    {
        QVLog("display", "Launch Task %@ %@ failed", taskPath, arguments.join(QLatin1Char(' ')));
        return std::nullopt;
    };

    std::vector<QByteArray> argumentBytes{QFile::encodeName(taskPath)};
    for (const QString& argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environmentBytes;
    for (const QString& entry : Platform::EngineEnvironment::ProcessEnvironment().toStringList())
        if (!entry.startsWith(QLatin1String("DYLD_")))
            environmentBytes.push_back(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& bytes : environmentBytes)
        envp.push_back(bytes.data());
    envp.push_back(nullptr);

    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
    {
        for (int* fd : {&in[0], &in[1], &out[0], &out[1]})
            SyncTaskCloseFd(*fd);
        return failed();
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The engine ignores SIGPIPE and may block signals on this thread: the tool starts clean.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // A group of its own, so that ending the tool ends whatever it started too.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argumentBytes.front().constData(), &actions, &attributes, argv.data(),
                                      envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    SyncTaskCloseFd(in[0]);
    SyncTaskCloseFd(out[1]);
    if (spawned != 0)
    {
        SyncTaskCloseFd(in[1]);
        SyncTaskCloseFd(out[0]);
        return failed();
    }
    if (killer)
    {
        std::lock_guard lock(killer->mMutex);
        if (killer->mKilled)
            ::kill(-pid, SIGKILL);
        else
            killer->mPid = pid;
    }

    // Input and output go side by side, so a tool that answers before reading all its input
    // cannot deadlock with us.
    if (input.isEmpty())
        SyncTaskCloseFd(in[1]);
    else
        ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
    QByteArray output;
    qsizetype written = 0;
    char buffer[64 * 1024];
    while (out[0] >= 0)
    {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        const int ready = ::poll(fds, in[1] >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        if (in[1] >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)))
        {
            const ssize_t n = ::write(in[1], input.constData() + written, size_t(input.size() - written));
            if (n > 0)
                written += n;
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size())
                SyncTaskCloseFd(in[1]);
        }
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP))
        {
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n > 0)
                output.append(buffer, n);
            else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                SyncTaskCloseFd(out[0]);
        }
    }
    SyncTaskCloseFd(in[1]);
    SyncTaskCloseFd(out[0]);
    if (killer)
    {
        std::lock_guard lock(killer->mMutex);
        killer->mPid = 0;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return output;
}

std::optional<QString> SyncNSTask::StringFromTask(const QString& taskPath, const QStringList& arguments,
                                                  const QString& input)
{
    const std::optional<QByteArray> data = DataFromTask(taskPath, arguments, input.toUtf8());
    if (!data)
        return std::nullopt;
    if (data->isEmpty())
        return QString();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(*data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
