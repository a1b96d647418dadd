#include "Platform/Processes.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

#include <QProcess>

#include "Platform/EngineEnvironment.h"

namespace Platform
{

namespace
{

enum class ProcStatState
{
    Ended,   // a zombie, dead, or gone since signal 0 reached it
    Running, // any other state: running, sleeping, stopped, traced, …
    Unknown, // /proc cannot say
};

// Plain system calls only, so that a child process may ask between fork and exec.
ProcStatState ReadProcStatState(pid_t pid)
{
    char path[32] = "/proc/";
    char digits[16];
    int count = 0;
    for (unsigned value = unsigned(pid); value != 0 || count == 0; value /= 10)
        digits[count++] = char('0' + value % 10);
    size_t at = std::strlen(path);
    while (count > 0)
        path[at++] = digits[--count];
    std::memcpy(path + at, "/stat", sizeof "/stat");
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        // Gone between the signal and the open, unless there is no /proc to look in at all.
        if (errno == ENOENT || errno == ESRCH)
            return ::access("/proc/self/stat", R_OK) == 0 ? ProcStatState::Ended : ProcStatState::Unknown;
        return ProcStatState::Unknown;
    }
    // "pid (name) state …": the name may hold spaces and parentheses of its own, but at most 15
    // bytes, and the fields after the state are numbers, so the state follows the last ')' of
    // the first few dozen bytes.
    char text[128];
    ssize_t length;
    do
        length = ::read(fd, text, sizeof text - 1);
    while (length < 0 && errno == EINTR);
    const int readError = length < 0 ? errno : 0;
    ::close(fd);
    if (length < 0)
        return readError == ESRCH ? ProcStatState::Ended : ProcStatState::Unknown;
    text[length] = '\0';
    const char* close = std::strrchr(text, ')');
    if (!close || close[1] != ' ' || close[2] == '\0')
        return ProcStatState::Unknown;
    // Z: zombie; X (x in old kernels): dead, being removed.
    const char state = close[2];
    return state == 'Z' || state == 'X' || state == 'x' ? ProcStatState::Ended : ProcStatState::Running;
}

} // namespace

bool ProcessIsAlive(qint64 processIdentifier, ProcessOwner owner)
{
    if (processIdentifier < 1 || processIdentifier > std::numeric_limits<pid_t>::max())
        return false;
    const pid_t pid = pid_t(processIdentifier);
    if (::kill(pid, 0) != 0 && (errno != EPERM || owner == ProcessOwner::ThisUser))
        return false;
    return ReadProcStatState(pid) != ProcStatState::Ended;
}

namespace
{

std::optional<QString> StartUnwaited(const QString& program, const QStringList& arguments,
                                     std::function<void(bool succeeded)> done, std::function<void()> inChild)
{
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessEnvironment(EngineEnvironment::ProcessEnvironment());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    if (inChild)
        process->setChildProcessModifier(std::move(inChild));
    QObject::connect(process, &QProcess::finished, process,
                     [process, done = std::move(done)](int exitCode, QProcess::ExitStatus status)
                     {
                         if (done)
                             done(status == QProcess::NormalExit && exitCode == 0);
                         process->deleteLater();
                     });
    process->start();
    if (!process->waitForStarted(-1))
    {
        const QString error = process->errorString();
        QObject::disconnect(process, nullptr, nullptr, nullptr);
        process->deleteLater();
        return error;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> StartUnwaitedProcess(const QString& program, const QStringList& arguments,
                                            std::function<void(bool succeeded)> done)
{
    return StartUnwaited(program, arguments, std::move(done), nullptr);
}

std::optional<QString> StartApplicationProcess(const QString& program, const QStringList& arguments)
{
    // Between fork and exec: async-signal-safe calls only.
    return StartUnwaited(program, arguments, nullptr,
                         []
                         {
                             ::setpgid(0, 0);
                             ::signal(SIGPIPE, SIG_DFL);
                         });
}

} // namespace Platform
