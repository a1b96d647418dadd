#include "Platform/Platform.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <mutex>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QStringDecoder>

namespace Platform
{

namespace
{
std::atomic<ProcessRole> gRole{ProcessRole::Engine};
std::thread::id gMainThread;
std::atomic<bool> gMainThreadRecorded{false};
std::mutex gHookMutex;
std::function<void(const char*, const char*, int)> gProblemHook;
std::function<void(const char*, const QString&)> gLogHook;
int gSignalPipe[2] = {-1, -1};
std::atomic<double> gDoubleClickInterval{0.4};

void SignalHandler(int signal)
{
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int saved = errno;
    [[maybe_unused]] ssize_t written = ::write(gSignalPipe[1], &byte, 1);
    errno = saved;
}
} // namespace

void SetProcessRole(ProcessRole role)
{
    gRole = role;
}

ProcessRole GetProcessRole()
{
    return gRole;
}

bool IsEditorBuild()
{
    return gRole == ProcessRole::Editor;
}

void RecordMainThread()
{
    gMainThread = std::this_thread::get_id();
    gMainThreadRecorded = true;
}

bool IsMainThread()
{
    if (!gMainThreadRecorded)
        return false;
    return std::this_thread::get_id() == gMainThread;
}

namespace
{
// Threads of their own (queues, readers) hand work to the main thread until the process ends,
// also while main() is destroying the application: one that found the application a moment
// before would post to freed memory. The application's destruction first runs its post
// routines, and the one below waits for a post in progress and ends further ones.
std::mutex gApplicationMutex;
bool gPostRoutineAdded = false;
bool gApplicationGoing = false;

void ApplicationGoing()
{
    std::lock_guard lock(gApplicationMutex);
    gApplicationGoing = true;
}
} // namespace

void RunOnMainThread(std::function<void()> work)
{
    std::lock_guard lock(gApplicationMutex);
    // Work handed over as the application goes would never run.
    if (gApplicationGoing)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
    {
        ReportProblem("QCoreApplication::instance()", __FILE__, __LINE__);
        return;
    }
    if (!gPostRoutineAdded)
    {
        qAddPostRoutine(&ApplicationGoing);
        gPostRoutineAdded = true;
    }
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

namespace
{
int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t ThreadCPUNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}
} // namespace

SliceTimer::SliceTimer() : mStartNanoseconds(SteadyNanoseconds()), mStartCPUNanoseconds(ThreadCPUNanoseconds())
{
}

double SliceTimer::CPUSeconds() const
{
    return double(ThreadCPUNanoseconds() - mStartCPUNanoseconds) / 1e9;
}

double SliceTimer::ElapsedSeconds() const
{
    return double(SteadyNanoseconds() - mStartNanoseconds) / 1e9;
}

void InstallTerminationSignals(std::function<void(int)> handler)
{
    QV_PLATFORM_EXPECT(IsMainThread());
    if (gSignalPipe[0] < 0)
    {
        if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        {
            ReportProblem("pipe2( gSignalPipe ) == 0", __FILE__, __LINE__);
            return;
        }
    }
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler = std::move(handler)] {
        unsigned char byte = 0;
        while (::read(gSignalPipe[0], &byte, 1) == 1)
            handler(byte);
    });
    struct sigaction action = {};
    action.sa_handler = SignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void ReturnFreedMemory()
{
    malloc_trim(0);
}

void TuneAllocator()
{
    mallopt(M_MXFAST, 0);
}

void* MapLargePageRegion()
{
    // Mapped twice the size, so that an aligned region lies inside; the rest goes back.
    const size_t span = 2 * kLargePageBytes;
    void* mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const uintptr_t end = aligned + kLargePageBytes; end < start + span)
        ::munmap(reinterpret_cast<void*>(end), start + span - end);
    // Only advice: without large pages the region is ordinary memory.
    ::madvise(reinterpret_cast<void*>(aligned), kLargePageBytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void UnmapLargePageRegion(void* region)
{
    if (region)
        ::munmap(region, kLargePageBytes);
}

void InstallBrokenPipeHandler()
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

void ReportProblem(const char* condition, const char* file, int line)
{
    std::function<void(const char*, const char*, int)> hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gProblemHook;
    }
    if (hook)
        hook(condition, file, line);
    else
        std::fprintf(stderr, "Assertion Failed: %s file: %s:%d\n", condition, file, line);
}

void SetReportProblemHook(std::function<void(const char*, const char*, int)> hook)
{
    std::lock_guard lock(gHookMutex);
    gProblemHook = std::move(hook);
}

void Log(const char* category, const QString& text)
{
    std::function<void(const char*, const QString&)> hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gLogHook;
    }
    if (hook)
        hook(category, text);
    else
        std::fprintf(stderr, "%s: %s\n", category, text.toUtf8().constData());
}

void SetLogHook(std::function<void(const char*, const QString&)> hook)
{
    std::lock_guard lock(gHookMutex);
    gLogHook = std::move(hook);
}

double DoubleClickInterval()
{
    return gDoubleClickInterval.load(std::memory_order_relaxed);
}

void SetDoubleClickInterval(double seconds)
{
    gDoubleClickInterval.store(seconds, std::memory_order_relaxed);
}

QString PrintableDeviceName(const QByteArray& bytes, qsizetype longest)
{
    const QByteArray limited = bytes.left(longest * 4);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = decoder.decode(limited);
    if (decoder.hasError())
    {
        name.clear();
        for (const char byte : limited)
            name.append(static_cast<unsigned char>(byte) < 0x80 ? QChar::fromLatin1(byte) : QChar(u'?'));
    }
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = u' ';
    if (name.size() > longest)
        name.truncate(longest);
    return name.trimmed();
}

} // namespace Platform
