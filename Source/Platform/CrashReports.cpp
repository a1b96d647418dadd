#include "Platform/CrashReports.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "Platform/Folders.h"

namespace
{

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kPathSize = 4096;
// Prepared outside the handler: the folder with its slash, and the program's name.
char gPrefix[kPathSize];
size_t gPrefixLength = 0;
// The handler's own stack, so that a stack overflow can still be reported.
alignas(16) char gAlternateStack[64 * 1024];

size_t Append(char* buffer, size_t at, size_t size, const char* text)
{
    while (*text && at + 1 < size)
        buffer[at++] = *text++;
    buffer[at] = '\0';
    return at;
}

size_t AppendNumber(char* buffer, size_t at, size_t size, long long value)
{
    char digits[24];
    int count = 0;
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    do
    {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude && count < 23);
    if (negative && at + 1 < size)
        buffer[at++] = '-';
    while (count > 0 && at + 1 < size)
        buffer[at++] = digits[--count];
    buffer[at] = '\0';
    return at;
}

void WriteAll(int fd, const char* text, size_t length)
{
    while (length > 0)
    {
        const ssize_t written = write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

void OnFatalSignal(int signal)
{
    const int savedErrno = errno;
    const long long now = static_cast<long long>(time(nullptr));
    char path[kPathSize];
    size_t at = Append(path, 0, sizeof path, gPrefix);
    at = AppendNumber(path, at, sizeof path, static_cast<long long>(getpid()));
    at = Append(path, at, sizeof path, "_");
    at = AppendNumber(path, at, sizeof path, now);
    Append(path, at, sizeof path, ".crash");
    if (gPrefixLength > 0)
    {
        const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            char line[128];
            size_t length = Append(line, 0, sizeof line, "Signal: ");
            length = AppendNumber(line, length, sizeof line, signal);
            length = Append(line, length, sizeof line, " (");
            length = Append(line, length, sizeof line, sigabbrev_np(signal) ? sigabbrev_np(signal) : "?");
            length = Append(line, length, sizeof line, ")\nTime: ");
            length = AppendNumber(line, length, sizeof line, now);
            length = Append(line, length, sizeof line, "\nBacktrace:\n");
            WriteAll(fd, line, length);
            void* frames[128];
            const int count = backtrace(frames, 128);
            backtrace_symbols_fd(frames, count, fd);
            close(fd);
        }
    }
    errno = savedErrno;
    // The handler was reset on entry: the signal now ends the process with its usual outcome.
    raise(signal);
}

} // namespace

namespace Platform
{

QString DiagnosticReportsFolder()
{
    return StateHomeFolder() + QStringLiteral("/Quavrel/DiagnosticReports");
}

void InstallCrashReporter(const char* program)
{
    const QString folder = DiagnosticReportsFolder();
    CreateFolderWithParents(folder);
    const QByteArray prefix = (folder + QLatin1Char('/')).toLocal8Bit() + program + '_';
    if (size_t(prefix.size()) + 64 >= kPathSize)
        return;
    std::memcpy(gPrefix, prefix.constData(), size_t(prefix.size()) + 1);
    gPrefixLength = size_t(prefix.size());
    // The first call of backtrace loads its unwinder; afterwards it is safe inside the handler.
    void* frame[1];
    backtrace(frame, 1);
    stack_t stack{};
    stack.ss_sp = gAlternateStack;
    stack.ss_size = sizeof gAlternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_handler = &OnFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace Platform
