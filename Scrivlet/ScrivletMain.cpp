// scrivlet, the compile filter: one request per process. The mode word is the only argument,
// the script is standard input, the outcome is standard output; the exit status is always 0.
// No event loop and no settings: it starts, answers and ends.
#include <cerrno>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <syslog.h>
#include <unistd.h>

#include "Filter.h"

namespace
{
// Larger input is refused whole rather than read without bound.
constexpr size_t kInputLimit = size_t(16) << 20;
// Compiling is cut off after this long; the alarm is never cancelled.
constexpr unsigned kCompileSeconds = 4;

// Reads standard input to its end; false when it holds more than the limit.
bool ReadInput(std::string& input)
{
    char buffer[65536];
    while (true)
    {
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count == 0)
            return true;
        if (count < 0)
        {
            if (errno == EINTR)
                continue;
            return true;
        }
        if (input.size() + size_t(count) > kInputLimit)
            return false;
        input.append(buffer, size_t(count));
    }
}

void WriteAll(const std::string& output)
{
    const char* bytes = output.data();
    size_t left = size_t(output.size());
    while (left > 0)
    {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, left);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        bytes += written;
        left -= size_t(written);
    }
}

void Log(const std::string& line)
{
    syslog(LOG_NOTICE, "%s", line.c_str());
}
} // namespace

int main(int argc, char** argv)
{
    // The filter's tests read its log lines from standard error as well.
    const char* echo = std::getenv("QUAVREL_SCRIVLET_LOG_STDERR");
    openlog("scrivlet", LOG_PID | (echo && *echo == '1' ? LOG_PERROR : 0), LOG_USER);
    std::string input;
    if (!ReadInput(input))
    {
        Log("Quavrel Scrivlet input is larger than 16 MiB; nothing was run");
        return 0;
    }
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    const std::unique_ptr<Scrivlet::ScriptEngine> engine = Scrivlet::ChooseScriptEngine(std::getenv("QUAVREL_SCRIVLET_ENGINE"));
    Scrivlet::FilterHooks hooks;
    hooks.log = Log;
    hooks.beforeCompile = []
    {
        // A caller that ignores or blocks the alarm signal does not pass that on to the cut-off.
        ::signal(SIGALRM, SIG_DFL);
        sigset_t alarmOnly;
        sigemptyset(&alarmOnly);
        sigaddset(&alarmOnly, SIGALRM);
        ::sigprocmask(SIG_UNBLOCK, &alarmOnly, nullptr);
        ::alarm(kCompileSeconds);
    };
    WriteAll(Scrivlet::Filter(arguments, input, *engine, hooks));
    return 0;
}
