#include "Utility/Files/InotifyReader.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>

#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"

struct InotifyReader::State
{
    int inotify = -1;
    int wake = -1;
    int pollTimeout = InotifyReader::kPollTimeoutMilliseconds;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool running = false;
    std::thread thread;

    ~State()
    {
        if (thread.joinable())
            thread.detach();
        ::close(inotify);
        ::close(wake);
    }
};

namespace
{

void Run(const std::shared_ptr<InotifyReader::State>& state, const std::function<void()>& first,
         const InotifyReader::Handler& handler)
{
    if (first)
        first();
    // Large enough that a burst of thousands of events needs few reads. On the heap of this
    // reader's thread: as thread-local storage it would be cleared in every thread the process
    // starts.
    constexpr size_t kBufferSize = 64 * 1024;
    static_assert(alignof(inotify_event) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    const std::unique_ptr<char[]> storage(new char[kBufferSize]);
    char* const buffer = storage.get();
    std::vector<InotifyEvent> events;
    while (!state->stop.load())
    {
        pollfd fds[2] = {{state->inotify, POLLIN, 0}, {state->wake, POLLIN, 0}};
        const int ready = ::poll(fds, 2, state->pollTimeout);
        if (state->stop.load())
            break;
        if (ready <= 0 || !(fds[0].revents & POLLIN))
            continue;
        events.clear();
        bool overflowed = false;
        for (;;)
        {
            const ssize_t got = ::read(state->inotify, buffer, kBufferSize);
            if (got <= 0)
                break;
            for (ssize_t offset = 0; offset < got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW)
                {
                    overflowed = true;
                    continue;
                }
                events.push_back(
                    {event->wd, event->mask, event->len > 0 ? QByteArray(event->name) : QByteArray()});
            }
        }
        if (!events.empty() || overflowed)
            handler(events, overflowed);
    }
}

} // namespace

std::unique_ptr<InotifyReader> InotifyReader::Create(int pollTimeoutMilliseconds)
{
    auto state = std::make_shared<State>();
    state->pollTimeout = pollTimeoutMilliseconds;
    state->inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    state->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (state->inotify == -1 || state->wake == -1)
    {
        QVLog("DirectoryMonitor", "inotify or eventfd failed errno %d", errno);
        return nullptr;
    }
    return std::unique_ptr<InotifyReader>(new InotifyReader(std::move(state)));
}

InotifyReader::InotifyReader(std::shared_ptr<State> state) : mState(std::move(state)) {}

InotifyReader::~InotifyReader()
{
    Stop();
}

int InotifyReader::AddWatch(const QString& path, uint32_t mask)
{
    return ::inotify_add_watch(mState->inotify, QFile::encodeName(path).constData(), mask);
}

void InotifyReader::RemoveWatch(int watch)
{
    if (watch >= 0)
        ::inotify_rm_watch(mState->inotify, watch);
}

void InotifyReader::Start(std::function<void()> first, Handler handler)
{
    std::unique_lock lock(mState->mutex);
    if (mState->running)
        return;
    if (mState->thread.joinable())
        mState->thread.join(); // it has ended: running is cleared only on its way out
    uint64_t drained = 0;
    while (::read(mState->wake, &drained, sizeof drained) > 0)
    {
    }
    mState->stop = false;
    mState->running = true;
    mState->thread = std::thread(
        [state = mState, first = std::move(first), handler = std::move(handler)]
        {
            Run(state, first, handler);
            std::lock_guard ended(state->mutex);
            state->running = false;
            state->ended.notify_all();
        });
}

bool InotifyReader::Stop(double bound)
{
    std::unique_lock lock(mState->mutex);
    if (!mState->running)
    {
        if (mState->thread.joinable())
            mState->thread.join();
        return true;
    }
    mState->stop = true;
    const uint64_t one = 1;
    if (::write(mState->wake, &one, sizeof one) != sizeof one)
        QVLog("DirectoryMonitor", "eventfd write failed errno %d", errno);
    Platform::Clock& clock = Platform::Clock::Get();
    const double deadline = clock.EventTime() + bound;
    while (mState->running && clock.EventTime() < deadline)
        clock.WaitUntil(mState->ended, lock, deadline);
    const bool ended = !mState->running;
    if (ended)
        mState->thread.join();
    else
        QVLog("always", "InotifyReader thread did not end within %f seconds", bound);
    return ended;
}

bool InotifyReader::IsRunning() const
{
    std::lock_guard lock(mState->mutex);
    return mState->running;
}
