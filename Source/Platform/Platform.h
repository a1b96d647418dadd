// Process-wide facts every layer relies on: which program this is, which thread is the
// main thread, how work reaches the main thread, and how the process is asked to stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QString>

namespace Platform
{

enum class ProcessRole
{
    Engine,
    Editor,
    Tool,
};

// Set first thing in main(); chooses the preference domain, the log file and the
// editor-only behaviours.
void SetProcessRole(ProcessRole role);
ProcessRole GetProcessRole();
bool IsEditorBuild();

// Records the calling thread as the main thread (top of main()).
void RecordMainThread();
bool IsMainThread();

// Queues `work` onto the main thread's run loop; it runs after the caller returns to the loop.
void RunOnMainThread(std::function<void()> work);

// Real time since it was made, for main-thread work that splits itself into slices so that it
// never holds the loop long. Not the clock's times: the test clock stands still while code runs.
class SliceTimer
{
public:
    SliceTimer();
    double ElapsedSeconds() const;
    // The calling thread's processor time since then (the thread that made the timer).
    double CPUSeconds() const;

private:
    int64_t mStartNanoseconds;
    int64_t mStartCPUNanoseconds;
};

// Calls `handler` on the main thread when SIGTERM or SIGINT arrives. The signal handler
// itself only writes to a pipe.
void InstallTerminationSignals(std::function<void(int signal)> handler);

// A broken pipe (a reader that went away) never ends the process: the signal is ignored and the
// failed write reports EPIPE as usual. Nothing runs in a signal handler for it.
void InstallBrokenPipeHandler();

// Hands the allocator's free pages back to the system (malloc_trim). The allocator keeps what a
// large model frees for reuse, so without this a reload would hold the old model's memory as
// well as the new one's. Any thread; it takes the allocator's locks for a few milliseconds.
void ReturnFreedMemory();

// The process's allocator policy; first thing in main(), before any thread starts. Small freed
// blocks go straight back into their free lists instead of waiting in fast bins: a macro file
// is a million small values, and merging the previous model's fast-bin blocks at the next large
// request made every reload pay for that model's release again.
void TuneAllocator();

// Memory in regions of kLargePageBytes, aligned to that size, that the system may back with
// large pages: for data of which a loop reads one line from each of thousands of places, where
// a page-table miss per place would cost more than the read. nullptr when the system has no
// memory to give. Zero-filled; handed back whole.
constexpr size_t kLargePageBytes = size_t(2) << 20;
void* MapLargePageRegion();
void UnmapLargePageRegion(void* region);

// Reports a broken expectation inside the platform layer; the foundation layer replaces
// the default (standard error) with its assertion reporter.
void ReportProblem(const char* condition, const char* file, int line);
void SetReportProblemHook(std::function<void(const char*, const char*, int)> hook);

// Writes a line under a log category; the foundation layer replaces the default (standard
// error) with its logger, which applies the category's switch.
void Log(const char* category, const QString& text);
void SetLogHook(std::function<void(const char*, const QString&)> hook);

// A device's name as its hardware reports it, made safe to show and log: UTF-8 where the bytes
// are valid UTF-8, else ASCII with '?' for the rest, control and format characters as spaces,
// at most `longest` characters, trimmed.
QString PrintableDeviceName(const QByteArray& bytes, qsizetype longest);

// The desktop's double-click interval in seconds: 0.4 (the X11 and freedesktop default)
// until a desktop backend reports its own through SetDoubleClickInterval.
double DoubleClickInterval();
void SetDoubleClickInterval(double seconds);

} // namespace Platform

inline bool IsMainThread()
{
    return Platform::IsMainThread();
}

#define QV_PLATFORM_EXPECT(cond)                                                                             \
    do                                                                                                       \
    {                                                                                                        \
        if (!(cond))                                                                                         \
            ::Platform::ReportProblem(#cond, __FILE__, __LINE__);                                            \
    } while (0)
