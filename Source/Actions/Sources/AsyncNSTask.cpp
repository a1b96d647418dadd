#include "Actions/Sources/AsyncNSTask.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <mutex>
#include <optional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>

#include "Actions/Sources/TempScriptHolder.h"
#include "Defines/QVVariables.h"
#include "Platform/Clock.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr qsizetype kEnvironmentBudget = 102400;

// When variables were last reported as left out of an environment (event time); unset until the
// first use, which takes it as long enough ago that the first report is never held back.
std::optional<double>& LastExcludedReport()
{
    static std::optional<double> last;
    return last;
}
const QString kTooLarge = QStringLiteral("Too Large For Environment");

bool InheritedNameToDrop(const QString& name)
{
    return name.startsWith(QLatin1String("DYLD_")) || name.startsWith(QLatin1String("QVVAR_")) ||
           name.startsWith(QLatin1String("QVINFO_")) || name.startsWith(QLatin1String("QVPARAM_"));
}

// The engine's own environment as every script gets it, before its variables: the inherited
// names a script must not see dropped. Made again only when the engine's environment changes:
// taking the whole environment apart and putting its lines together again for every launch was
// the largest part of what the engine adds to a short script.
struct BaseEnvironment
{
    uint64_t generation = 0;
    QProcessEnvironment environment;
    // "NAME=value" as the process gets it, by name.
    std::vector<std::pair<QByteArray, QByteArray>> lines;
};

std::shared_ptr<const BaseEnvironment> CurrentBaseEnvironment()
{
    static std::mutex mutex;
    static std::shared_ptr<const BaseEnvironment> current;
    // Read before the environment: a change in between only makes the next launch build it again.
    const uint64_t generation = Platform::EngineEnvironment::Generation();
    std::lock_guard lock(mutex);
    if (current && current->generation == generation)
        return current;
    auto base = std::make_shared<BaseEnvironment>();
    base->generation = generation;
    base->environment = Platform::EngineEnvironment::ProcessEnvironment();
    for (const QString& name : base->environment.keys())
    {
        if (InheritedNameToDrop(name))
        {
            base->environment.remove(name);
            continue;
        }
        QByteArray key = name.toLocal8Bit();
        base->lines.emplace_back(key, key + '=' + base->environment.value(name).toLocal8Bit());
    }
    std::sort(base->lines.begin(), base->lines.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    current = std::move(base);
    return current;
}

// QVINFO_<key> for each executing parameter, then QVPARAM_<key> for each execution parameter.
template <typename Put>
void ForEachParameter(const QVariantMap& executingParameters, const QVariantMap& executionParameters, Put&& put)
{
    for (auto it = executingParameters.cbegin(); it != executingParameters.cend(); ++it)
        put(QStringLiteral("QVINFO_") + it.key(), it.value().toString());
    for (auto it = executionParameters.cbegin(); it != executionParameters.cend(); ++it)
        put(QStringLiteral("QVPARAM_") + QString(it.key()).replace(QLatin1Char(' '), QLatin1Char('_')),
            it.value().toString());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The child process

namespace
{
constexpr qsizetype kReadChunk = 64 * 1024;
// Read per wake-up of the loop, so that a script printing without end cannot hold the main
// thread; the rest waits for the next turn.
constexpr qsizetype kReadPerWake = 1024 * 1024;
// Where the kernel has no process descriptors, the end of a process is looked for this often.
constexpr double kExitPollInterval = 0.05;

// Everything the child needs after fork, made beforehand: between fork and exec only
// async-signal-safe calls are allowed (other threads may hold the allocator's locks).
struct ChildPlan
{
    const char* path = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    const char* directory = nullptr;
    int input = -1;
    int output = -1;
    int error = -1;
    int report = -1; // gets errno when the child cannot exec
    pid_t parent = 0;
    sigset_t emptyMask{};
};

[[noreturn]] void ChildFail(int report)
{
    const int error = errno;
    ssize_t ignored = ::write(report, &error, sizeof error);
    (void)ignored;
    ::_exit(127);
}

[[noreturn]] void RunChild(const ChildPlan& plan)
{
    ::setpgid(0, 0);
    // Dies with the engine, however the engine ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != plan.parent)
        ::_exit(127);
    // Ignored signals stay ignored across exec (the engine ignores SIGPIPE), and the mask is
    // inherited: the script starts with the defaults.
    struct sigaction defaults
    {
    };
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &defaults, nullptr);
    ::sigprocmask(SIG_SETMASK, &plan.emptyMask, nullptr);
    if (::dup2(plan.input, 0) < 0 || ::dup2(plan.output, 1) < 0 || ::dup2(plan.error, 2) < 0)
        ChildFail(plan.report);
    if (::chdir(plan.directory) != 0)
        ChildFail(plan.report);
    ::execve(plan.path, plan.argv, plan.envp);
    ChildFail(plan.report);
}

int ChildEntry(void* plan)
{
    RunChild(*static_cast<const ChildPlan*>(plan));
}

// Starts the child sharing the engine's memory until it execs (the way posix_spawn does): a
// fork copies the page tables of the whole engine, which cost most of a launch. The child runs
// on a stack of its own, and the engine's thread waits until the child has exec'd or failed.
// Signals stay blocked meanwhile, so no handler of the engine runs on the child's stack.
pid_t StartChild(ChildPlan& plan)
{
    constexpr size_t kChildStack = 64 * 1024;
    std::vector<char> stack(kChildStack);
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::clone(ChildEntry, stack.data() + stack.size(), CLONE_VM | CLONE_VFORK | SIGCHLD, &plan);
    const int cloneError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = cloneError;
    return pid;
}

// Moves a descriptor above the standard three, so that redirecting one of them in the child
// cannot overwrite another that is still to be used.
int AboveStandard(int fd)
{
    if (fd < 0 || fd > 2)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A notifier may be the one whose signal is running: it goes on a later turn.
void DropNotifier(std::unique_ptr<QSocketNotifier>& notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier->disconnect();
    notifier.release()->deleteLater();
}

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(::strerror(error));
}
} // namespace

class AsyncNSTask::Process
{
public:
    using Ended = std::function<void(int status, QByteArray output, QByteArray error)>;

    // Null, with the reason in `failure`, when the program cannot be started.
    // `environment`: the "NAME=value" lines the process gets; `searchPath` the PATH among them.
    static std::unique_ptr<Process> Start(const QString& program, const QStringList& arguments,
                                          std::vector<QByteArray> environment, const QString& searchPath,
                                          const QString& directory, bool mergeError, const QByteArray& input,
                                          QString& failure);
    Process(pid_t pid, int output, int error, Ended ended);
    // Writes `input` to `fd` as the child takes it, then closes it.
    void Feed(int fd, const QByteArray& input);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return mReaped ? 0 : mPid; }
    void SetEnded(Ended ended) { mEnded = std::move(ended); }
    // Standard output's chunks go here instead of into the report.
    void SetOutputChunks(std::function<void(const QByteArray&)> chunks) { mOutputChunks = std::move(chunks); }

    // SIGTERM to the group now and SIGKILL later; the object then looks after itself.
    static void Stop(std::unique_ptr<Process> process);
    static void TerminateAll(double grace);

private:
    struct Stream
    {
        int fd = -1;
        std::unique_ptr<QSocketNotifier> notifier;
        QByteArray data;
        qint64 dropped = 0;
    };

    // Every process whose leader is not reaped yet; the ones being stopped are owned here.
    static std::vector<Process*>& Live();
    static std::vector<std::unique_ptr<Process>>& Stopping();

    void WatchStream(Stream& stream, int fd);
    void WriteSome();
    void CloseInput();
    void ReadSome(Stream& stream, qsizetype budget);
    void Keep(Stream& stream, const char* bytes, qsizetype length);
    void CloseStream(Stream& stream);
    void WatchExit();
    void StopWatchingExit();
    // Whether the leader has ended; it is not reaped by asking.
    bool LeaderEnded(siginfo_t* info = nullptr) const;
    bool TryReap();
    void LeaderMayHaveEnded();
    // Reports once the leader has ended and both streams have reached their end.
    void MaybeFinish();
    void KillGroup();
    void Discard();

    pid_t mPid;
    int mPidfd = -1;
    std::unique_ptr<QSocketNotifier> mExitNotifier;
    uint64_t mExitPoll = 0;
    uint64_t mKillTimer = 0;
    std::weak_ptr<Platform::Clock> mClock;
    Stream mOutput;
    Stream mError;
    int mInputFd = -1;
    QByteArray mInput;
    qsizetype mInputDone = 0;
    std::unique_ptr<QSocketNotifier> mInputNotifier;
    Ended mEnded;
    std::function<void(const QByteArray&)> mOutputChunks;
    bool mReaped = false;
    bool mStopping = false;
    bool mKillSent = false;
    bool mLeaderDone = false;
    int mStatus = -1;
};

std::vector<AsyncNSTask::Process*>& AsyncNSTask::Process::Live()
{
    static auto* live = new std::vector<Process*>();
    return *live;
}

std::vector<std::unique_ptr<AsyncNSTask::Process>>& AsyncNSTask::Process::Stopping()
{
    // Never destroyed: a process still being stopped at exit is left to the kernel.
    static auto* stopping = new std::vector<std::unique_ptr<Process>>();
    return *stopping;
}

std::unique_ptr<AsyncNSTask::Process> AsyncNSTask::Process::Start(const QString& program,
                                                                  const QStringList& arguments,
                                                                  std::vector<QByteArray> environmentBytes,
                                                                  const QString& searchPath,
                                                                  const QString& directory, bool mergeError,
                                                                  const QByteArray& inputBytes, QString& failure)
{
    QString path = program;
    if (!program.contains(QLatin1Char('/')))
        path = QStandardPaths::findExecutable(program, searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts));
    if (path.isEmpty())
    {
        failure = ErrnoText(ENOENT);
        return nullptr;
    }

    std::vector<QByteArray> argumentBytes{QFile::encodeName(path)};
    for (const QString& argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (QByteArray& bytes : environmentBytes)
        envp.push_back(bytes.data());
    envp.push_back(nullptr);
    const QByteArray folder = QFile::encodeName(directory);

    // Standard input is a pipe only when there is something to send; otherwise nothing at all.
    int feed[2] = {-1, -1};
    if (!inputBytes.isEmpty() && ::pipe2(feed, O_CLOEXEC) != 0)
    {
        failure = ErrnoText(errno);
        return nullptr;
    }
    int input = inputBytes.isEmpty() ? AboveStandard(::open("/dev/null", O_RDONLY | O_CLOEXEC))
                                     : AboveStandard(feed[0]);
    int output[2] = {-1, -1};
    int error[2] = {-1, -1};
    int report[2] = {-1, -1};
    const auto closeAll = [&]
    {
        for (int* fd : {&input, &feed[1], &output[0], &output[1], &error[0], &error[1], &report[0], &report[1]})
            CloseFd(*fd);
    };
    if (input < 0 || ::pipe2(output, O_CLOEXEC) != 0 || (!mergeError && ::pipe2(error, O_CLOEXEC) != 0) ||
        ::pipe2(report, O_CLOEXEC) != 0)
    {
        failure = ErrnoText(errno);
        closeAll();
        return nullptr;
    }
    output[1] = AboveStandard(output[1]);
    error[1] = AboveStandard(error[1]);
    report[1] = AboveStandard(report[1]);

    ChildPlan plan;
    plan.path = argumentBytes.front().constData();
    plan.argv = argv.data();
    plan.envp = envp.data();
    plan.directory = folder.constData();
    plan.input = input;
    plan.output = output[1];
    plan.error = mergeError ? output[1] : error[1];
    plan.report = report[1];
    plan.parent = ::getpid();
    sigemptyset(&plan.emptyMask);

    const pid_t pid = StartChild(plan);
    const int forkError = errno;
    CloseFd(input);
    CloseFd(output[1]);
    CloseFd(error[1]);
    CloseFd(report[1]);
    if (pid < 0)
    {
        failure = ErrnoText(forkError);
        closeAll();
        return nullptr;
    }

    // The report pipe closes at exec; anything read from it is the reason the exec failed.
    int childError = 0;
    ssize_t got;
    do
        got = ::read(report[0], &childError, sizeof childError);
    while (got < 0 && errno == EINTR);
    CloseFd(report[0]);
    if (got == ssize_t(sizeof childError))
    {
        siginfo_t info{};
        ::waitid(P_PID, id_t(pid), &info, WEXITED);
        failure = ErrnoText(childError);
        closeAll();
        return nullptr;
    }
    auto process = std::make_unique<Process>(pid, output[0], error[0], Ended());
    if (feed[1] >= 0)
        process->Feed(std::exchange(feed[1], -1), inputBytes);
    return process;
}

void AsyncNSTask::Process::Feed(int fd, const QByteArray& input)
{
    mInputFd = fd;
    mInput = input;
    mInputDone = 0;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    WriteSome();
    if (mInputFd < 0)
        return;
    // The rest goes as the child reads, so a large input never holds the main thread.
    mInputNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    QObject::connect(mInputNotifier.get(), &QSocketNotifier::activated, [this] { WriteSome(); });
}

void AsyncNSTask::Process::WriteSome()
{
    while (mInputFd >= 0 && mInputDone < mInput.size())
    {
        const ssize_t n = ::write(mInputFd, mInput.constData() + mInputDone, size_t(mInput.size() - mInputDone));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0)
            break; // the child closed its end (EPIPE; the engine ignores SIGPIPE): the rest is not wanted
        mInputDone += n;
    }
    CloseInput();
}

void AsyncNSTask::Process::CloseInput()
{
    DropNotifier(mInputNotifier);
    CloseFd(mInputFd);
    mInput.clear();
}

AsyncNSTask::Process::Process(pid_t pid, int output, int error, Ended ended)
    : mPid(pid), mClock(Platform::Clock::Current()), mEnded(std::move(ended))
{
    Live().push_back(this);
    WatchStream(mOutput, output);
    WatchStream(mError, error);
    WatchExit();
}

AsyncNSTask::Process::~Process()
{
    if (const auto clock = mClock.lock())
    {
        if (mKillTimer)
            clock->Cancel(mKillTimer);
        if (mExitPoll)
            clock->Cancel(mExitPoll);
    }
    StopWatchingExit();
    CloseInput();
    CloseStream(mOutput);
    CloseStream(mError);
    std::erase(Live(), this);
}

void AsyncNSTask::Process::WatchStream(Stream& stream, int fd)
{
    stream.fd = fd;
    if (fd < 0)
        return;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    stream.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(stream.notifier.get(), &QSocketNotifier::activated,
                     [this, &stream] { ReadSome(stream, kReadPerWake); });
}

void AsyncNSTask::Process::ReadSome(Stream& stream, qsizetype budget)
{
    char buffer[kReadChunk];
    while (stream.fd >= 0 && budget > 0)
    {
        const ssize_t got = ::read(stream.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0)
        {
            CloseStream(stream);
            if (mLeaderDone)
                MaybeFinish(); // may destroy this
            return;
        }
        budget -= got;
        if (&stream == &mOutput && mOutputChunks)
        {
            // The handler may stop this process: nothing of it is touched afterwards.
            const std::function<void(const QByteArray&)> chunks = mOutputChunks;
            chunks(QByteArray(buffer, got));
            return;
        }
        Keep(stream, buffer, got);
    }
}

void AsyncNSTask::Process::Keep(Stream& stream, const char* bytes, qsizetype length)
{
    const qsizetype room = std::max<qsizetype>(kMaximumOutput - stream.data.size(), 0);
    const qsizetype kept = std::min(room, length);
    if (kept > 0)
        stream.data.append(bytes, kept);
    if (kept == length)
        return;
    if (stream.dropped == 0)
        QVLog("always", "Process %d wrote more than %lld bytes of output: the rest is dropped", int(mPid),
              (long long)kMaximumOutput);
    stream.dropped += length - kept;
}

void AsyncNSTask::Process::CloseStream(Stream& stream)
{
    DropNotifier(stream.notifier);
    CloseFd(stream.fd);
}

void AsyncNSTask::Process::WatchExit()
{
    mPidfd = int(::syscall(SYS_pidfd_open, mPid, 0));
    if (mPidfd >= 0)
    {
        ::fcntl(mPidfd, F_SETFD, FD_CLOEXEC);
        mExitNotifier = std::make_unique<QSocketNotifier>(mPidfd, QSocketNotifier::Read);
        QObject::connect(mExitNotifier.get(), &QSocketNotifier::activated, [this] { LeaderMayHaveEnded(); });
        // A leader that has already ended makes the descriptor readable at once.
        return;
    }
    const auto clock = mClock.lock();
    if (!clock)
        return;
    mExitPoll = clock->After(kExitPollInterval,
                             [this]
                             {
                                 mExitPoll = 0;
                                 if (LeaderEnded())
                                     LeaderMayHaveEnded();
                                 else
                                     WatchExit();
                             });
}

void AsyncNSTask::Process::StopWatchingExit()
{
    DropNotifier(mExitNotifier);
    CloseFd(mPidfd);
    if (mExitPoll)
    {
        if (const auto clock = mClock.lock())
            clock->Cancel(mExitPoll);
        mExitPoll = 0;
    }
}

bool AsyncNSTask::Process::LeaderEnded(siginfo_t* info) const
{
    if (mReaped)
        return true;
    siginfo_t local{};
    siginfo_t* out = info ? info : &local;
    *out = siginfo_t{};
    // WNOWAIT: the leader stays a zombie, and its group id stays ours.
    if (::waitid(P_PID, id_t(mPid), out, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD; // reaped by someone else: gone all the same
    return out->si_pid != 0;
}

bool AsyncNSTask::Process::TryReap()
{
    if (mReaped)
        return true;
    siginfo_t info{};
    if (::waitid(P_PID, id_t(mPid), &info, WEXITED | WNOHANG) != 0)
        mReaped = errno == ECHILD;
    else
        mReaped = info.si_pid != 0;
    if (mReaped)
        std::erase(Live(), this);
    return mReaped;
}

void AsyncNSTask::Process::LeaderMayHaveEnded()
{
    siginfo_t info{};
    if (!LeaderEnded(&info))
        return;
    StopWatchingExit();
    if (mStopping)
    {
        // Kept unreaped until the group has had its SIGKILL.
        if (mKillSent && TryReap())
            Discard();
        return;
    }
    int status = -1;
    if (info.si_pid != 0)
        status = info.si_status; // the exit status, or the signal that ended it
    TryReap();
    mStatus = status;
    // What the process wrote before it ended is in the pipes by now; anything still holding a
    // stream open (a child it started, say) is waited for until the stream ends.
    ReadSome(mOutput, kMaximumOutput);
    ReadSome(mError, kMaximumOutput);
    mLeaderDone = true;
    MaybeFinish(); // may destroy this
}

void AsyncNSTask::Process::MaybeFinish()
{
    if (!mLeaderDone || mOutput.fd >= 0 || mError.fd >= 0 || !mEnded)
        return;
    Ended ended = std::move(mEnded);
    mEnded = nullptr;
    ended(mStatus, std::move(mOutput.data), std::move(mError.data)); // may destroy this
}

void AsyncNSTask::Process::Stop(std::unique_ptr<Process> owned)
{
    Process* process = owned.get();
    process->mEnded = nullptr;
    process->mClock = Platform::Clock::Current();
    process->CloseInput();
    process->CloseStream(process->mOutput);
    process->CloseStream(process->mError);
    if (process->mReaped)
        return;
    process->mStopping = true;
    ::kill(-process->mPid, SIGTERM);
    Stopping().push_back(std::move(owned));
    if (const auto clock = process->mClock.lock())
        process->mKillTimer = clock->After(kKillDelay,
                                           [process]
                                           {
                                               process->mKillTimer = 0;
                                               process->KillGroup();
                                           });
}

void AsyncNSTask::Process::KillGroup()
{
    mKillSent = true;
    // The leader is not reaped yet, so the group id cannot belong to anyone else.
    ::kill(-mPid, SIGKILL);
    if (TryReap())
    {
        Discard();
        return;
    }
    // Reaped once the signal has done its work.
    if (!mExitNotifier && mExitPoll == 0)
        WatchExit();
}

void AsyncNSTask::Process::Discard()
{
    auto& stopping = Stopping();
    const auto it = std::find_if(stopping.begin(), stopping.end(),
                                 [this](const std::unique_ptr<Process>& p) { return p.get() == this; });
    if (it == stopping.end())
        return;
    std::unique_ptr<Process> self = std::move(*it);
    stopping.erase(it);
    // `self` goes here, and this with it.
}

void AsyncNSTask::Process::TerminateAll(double grace)
{
    const std::vector<Process*> live = Live();
    if (live.empty())
        return;
    for (Process* process : live)
    {
        process->mEnded = nullptr;
        ::kill(-process->mPid, SIGTERM);
    }
    Platform::Clock& clock = Platform::Clock::Get();
    const double deadline = clock.EventTime() + grace;
    const auto anyRunning = [&]
    { return std::any_of(live.begin(), live.end(), [](Process* p) { return !p->LeaderEnded(); }); };
    while (anyRunning() && clock.EventTime() < deadline)
        clock.Sleep(0.01);
    for (Process* process : live)
        ::kill(-process->mPid, SIGKILL);
    // After SIGKILL a leader ends at once, short of a stuck device; a second is plenty.
    const double reapDeadline = clock.EventTime() + 1.0;
    for (Process* process : live)
    {
        while (!process->TryReap() && clock.EventTime() < reapDeadline)
            clock.Sleep(0.005);
        process->StopWatchingExit();
        process->CloseStream(process->mOutput);
        process->CloseStream(process->mError);
        process->mReaped = true;
        std::erase(Live(), process);
    }
    Stopping().clear();
}

// ---------------------------------------------------------------------------------------------
// The task

void AsyncNSTask::Launch(const QString& program, const QStringList& arguments, const QByteArray& input,
                         const QVariantMap& executingParameters)
{
    QVAssertMainThread();
    QVAssertText(!mProcess, "!i_task");
    if (mProcess)
        return;
    const VariableInstanceInformation scope = VariableInstanceInformation::FromCurrent();
    QVLog("XTask", "%@", QStringLiteral("AsyncNSTask launch"));
    QVLog("XTask", "AsyncNSTask command %@ %@", program, arguments.join(QLatin1Char(' ')));

    QString failure;
    // What the process gets over the engine's own environment, later entries over earlier ones
    // of the same name: the variables, the parameters, then the values set for this task.
    QMap<QByteArray, QByteArray> overlay;
    const auto put = [&overlay](const QString& name, const QString& value)
    { overlay.insert(name.toLocal8Bit(), value.toLocal8Bit()); };
    for (const auto& [name, value] : VariableEntries(scope, mIncludedVariables))
        put(name, value);
    ForEachParameter(executingParameters, mExecutionParameters, put);
    for (auto value = mEnvironmentValues.cbegin(); value != mEnvironmentValues.cend(); ++value)
        put(value.key(), value.value());
    const std::shared_ptr<const BaseEnvironment> base = CurrentBaseEnvironment();
    std::vector<QByteArray> environment;
    environment.reserve(base->lines.size() + size_t(overlay.size()));
    QByteArray searchPath;
    bool searchPathSet = false;
    auto line = base->lines.cbegin();
    for (auto entry = overlay.cbegin();; ++entry)
    {
        // The engine's lines before this entry's name, then the entry in place of a line of its name.
        for (; line != base->lines.cend() && (entry == overlay.cend() || line->first < entry.key()); ++line)
        {
            if (!searchPathSet && line->first == "PATH")
                searchPath = line->second.mid(5);
            environment.push_back(line->second);
        }
        if (entry == overlay.cend())
            break;
        if (line != base->lines.cend() && line->first == entry.key())
            ++line;
        if (entry.key() == "PATH")
        {
            searchPath = entry.value();
            searchPathSet = true;
        }
        environment.push_back(entry.key() + '=' + entry.value());
    }
    mProcess = Process::Start(program, arguments, std::move(environment), QString::fromLocal8Bit(searchPath),
                              WorkingDirectoryFor(scope), mMergeStdErr, input, failure);
    if (!mProcess)
    {
        QVLog("display", "Launch Task %@ %@ failed with exception %@", program, arguments.join(QLatin1Char(' ')),
              failure);
        // Reported a millisecond later, never from inside the caller's Launch.
        mFailedLaunchReport = Platform::Clock::Get().After(
            kFailedLaunchReportDelay,
            [this, alive = std::weak_ptr<bool>(mAlive)]
            {
                if (const auto live = alive.lock(); live && *live)
                {
                    mFailedLaunchReport = 0;
                    Finish(-1, QByteArray(), QByteArray());
                }
            });
        return;
    }
    mProcess->SetEnded([this](int status, QByteArray output, QByteArray error)
                       { Finish(status, std::move(output), std::move(error)); });
    if (mOutputChunkHandler)
        mProcess->SetOutputChunks(mOutputChunkHandler);
}

void AsyncNSTask::Finish(int status, QByteArray output, QByteArray error)
{
    mTerminationStatus = status;
    if (mProcess)
        QVLog("XTask", "AsyncNSTask terminated with status %d", status);
    mProcess.reset();
    mHolder.reset();
    if (mLogStdErr && !error.isEmpty())
    {
        QString text = QString::fromUtf8(error);
        if (text.toUtf8() != error)
            text = QString::fromLatin1(error);
        QVLog("XTaskPipe", "errorPipe text %@", text);
        QVLog("always", ">%@", text);
    }
    if (mDetached)
    {
        mReceiver = nullptr;
        mDelegate.reset();
        Platform::RunOnMainThread([this] { std::erase_if(Detached(), [this](const auto& t) { return t.get() == this; }); });
        return;
    }
    // Each is told at most once; either may destroy this task.
    const std::weak_ptr<bool> alive = mAlive;
    if (const std::shared_ptr<AsyncNSTaskProtocol> delegate = std::exchange(mDelegate, {}).lock())
    {
        delegate->asyncNSTaskFinishedWithData(*this, output, error);
        const auto live = alive.lock();
        if (!live || !*live)
            return;
    }
    if (AsyncNSTaskInterface* receiver = std::exchange(mReceiver, nullptr))
        receiver->FinishedWithData(*this, output, error); // may destroy this
}

std::vector<std::unique_ptr<AsyncNSTask>>& AsyncNSTask::Detached()
{
    // Never destroyed: tasks still running at exit are ended by TerminateAll.
    static auto* detached = new std::vector<std::unique_ptr<AsyncNSTask>>();
    return *detached;
}

void AsyncNSTask::Detach(std::unique_ptr<AsyncNSTask> task)
{
    QVAssertMainThread();
    task->mReceiver = nullptr;
    task->mDetached = true;
    if (!task->mProcess && task->mTerminationStatus != -1)
        return; // already over
    Detached().push_back(std::move(task));
}

void AsyncNSTask::Terminate()
{
    mReceiver = nullptr;
    mDelegate.reset();
    if (mFailedLaunchReport)
        Platform::Clock::Get().Cancel(std::exchange(mFailedLaunchReport, 0));
    if (mProcess)
        Process::Stop(std::move(mProcess));
    mHolder.reset();
}

void AsyncNSTask::TerminateAll(double grace)
{
    QVAssertMainThread();
    Process::TerminateAll(grace);
}

const QStringList& AsyncNSTask::IncludeAllVariables()
{
    static const QStringList all{QStringLiteral("9999")};
    return all;
}

AsyncNSTask::AsyncNSTask(AsyncNSTaskInterface* receiver) : mReceiver(receiver) {}

AsyncNSTask::AsyncNSTask(std::weak_ptr<AsyncNSTaskProtocol> delegate, AsyncNSTaskInterface* receiver)
    : mReceiver(receiver), mDelegate(std::move(delegate))
{
}

AsyncNSTask::~AsyncNSTask()
{
    *mAlive = false;
    Terminate();
}

void AsyncNSTask::SetTempScriptHolder(std::unique_ptr<TempScriptHolder> holder)
{
    mHolder = std::move(holder);
}

qint64 AsyncNSTask::ProcessIdentifier() const
{
    return mProcess ? qint64(mProcess->Pid()) : 0;
}

QProcessEnvironment AsyncNSTask::EnvironmentFor(const VariableInstanceInformation& scope,
                                                const QStringList& includedVariables)
{
    QProcessEnvironment environment = CurrentBaseEnvironment()->environment;
    for (const auto& [name, value] : VariableEntries(scope, includedVariables))
        environment.insert(name, value);
    return environment;
}

std::vector<std::pair<QString, QString>> AsyncNSTask::VariableEntries(const VariableInstanceInformation& scope,
                                                                      const QStringList& includedVariables)
{
    std::vector<std::pair<QString, QString>> result;
    result.emplace_back(QStringLiteral("QVINSTANCE"), scope.Export());
    if (includedVariables.isEmpty())
        return result;

    const bool all = includedVariables == IncludeAllVariables();
    struct Entry
    {
        QString name;
        QString value;
        qsizetype length;
    };
    std::vector<Entry> entries;
    qsizetype total = 0;
    for (const QString& variable : QVVariables::List(scope, QVVariables::IncludeLocalVariables::Yes))
    {
        // Passwords never leave the engine, whatever the list says.
        if (QVVariables::IsPasswordVariable(variable))
            continue;
        if (!all && !includedVariables.contains(variable, Qt::CaseInsensitive))
            continue;
        const std::optional<QString> value =
            QVVariables::GetEither(scope, variable, QVVariables::ConcealPasswords::Yes,
                                   QVVariables::AllowNil::Yes, QVVariables::RecordAccess::No);
        if (!value || value->isEmpty())
            continue;
        QString name =
            variable.startsWith(QLatin1String("ENV_"))
                ? variable.mid(4)
                : QStringLiteral("QVVAR_") + QString(variable).replace(QLatin1Char(' '), QLatin1Char('_'));
        const qsizetype length = value->toUtf8().size();
        total += length;
        entries.push_back(Entry{std::move(name), *value, length});
    }
    if (total > kEnvironmentBudget)
    {
        // Reports are held back for a while after one was made: a macro that runs a script in a
        // loop would fill the log with the same lines.
        const double now = Platform::Clock::Get().EventTime();
        if (!LastExcludedReport())
            LastExcludedReport() = now - 2000;
        const bool report = now - *LastExcludedReport() > kExcludedReportInterval;
        bool reported = false;
        // The largest values give way first, so that as few variables as possible lose theirs.
        std::vector<Entry*> bySize;
        for (Entry& entry : entries)
            bySize.push_back(&entry);
        std::stable_sort(bySize.begin(), bySize.end(),
                         [](const Entry* a, const Entry* b) { return a->length > b->length; });
        for (Entry* entry : bySize)
        {
            if (total <= kEnvironmentBudget)
                break;
            if (entry->length <= kTooLarge.size())
            {
                QVLog(
                    "always", "%@",
                    QStringLiteral("So many variables that environment is too large even if each is small"));
                break;
            }
            if (report)
            {
                QVLog("always",
                      "Variable “%@” excluded from environment to ensure the environment is not too large",
                      entry->name);
                reported = true;
            }
            total += kTooLarge.size() - entry->length;
            entry->value = kTooLarge;
            entry->length = kTooLarge.size();
        }
        if (reported)
            LastExcludedReport() = now;
    }
    for (Entry& entry : entries)
        result.emplace_back(std::move(entry.name), std::move(entry.value));
    return result;
}

void AsyncNSTask::AddParameters(QProcessEnvironment& environment, const QVariantMap& executingParameters,
                                const QVariantMap& executionParameters)
{
    ForEachParameter(executingParameters, executionParameters,
                     [&environment](const QString& name, const QString& value) { environment.insert(name, value); });
}

void AsyncNSTask::ResetExcludedReportForTesting()
{
    LastExcludedReport().reset();
}

QString AsyncNSTask::WorkingDirectoryFor(const VariableInstanceInformation& scope)
{
    QString folder =
        QVVariables::GetEither(scope, QStringLiteral("ENV_PWD"), QVVariables::ConcealPasswords::Yes,
                               QVVariables::AllowNil::Yes, QVVariables::RecordAccess::No)
            .value_or(QString());
    if (folder.startsWith(QLatin1Char('~')))
        folder = QDir::homePath() + folder.mid(1);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QStringLiteral("/");
}

