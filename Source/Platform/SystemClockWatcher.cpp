#include "Platform/SystemClockWatcher.h"

#include "Platform/Platform.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace Platform
{

namespace
{
int gTimerFD = -1;
QSocketNotifier* gNotifier = nullptr;
std::function<void()> gChanged;

// An absolute expiry far in the future: the timer never fires for real, it only exists so
// that the kernel cancels it (ECANCELED on read) whenever the realtime clock is set.
bool Arm()
{
    itimerspec spec = {};
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    spec.it_value.tv_sec = now.tv_sec + 10LL * 365 * 24 * 3600;
    return ::timerfd_settime(gTimerFD, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

void Readable()
{
    uint64_t expirations = 0;
    const ssize_t got = ::read(gTimerFD, &expirations, sizeof expirations);
    const bool cancelled = got < 0 && errno == ECANCELED;
    // A cancelled timer stays cancelled (and readable) until it is armed again.
    if (!Arm())
        ReportProblem("timerfd_settime( TFD_TIMER_CANCEL_ON_SET ) == 0", __FILE__, __LINE__);
    if (cancelled && gChanged)
        gChanged();
}
} // namespace

bool SystemClockWatcher::Start(std::function<void()> changed)
{
    QV_PLATFORM_EXPECT(IsMainThread());
    gChanged = std::move(changed);
    if (gTimerFD >= 0)
        return true;
    gTimerFD = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (gTimerFD < 0)
    {
        ReportProblem("timerfd_create( CLOCK_REALTIME ) >= 0", __FILE__, __LINE__);
        return false;
    }
    if (!Arm())
    {
        ReportProblem("timerfd_settime( TFD_TIMER_CANCEL_ON_SET ) == 0", __FILE__, __LINE__);
        ::close(gTimerFD);
        gTimerFD = -1;
        return false;
    }
    gNotifier = new QSocketNotifier(gTimerFD, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(gNotifier, &QSocketNotifier::activated, gNotifier, [] { Readable(); });
    return true;
}

void SystemClockWatcher::Stop()
{
    QV_PLATFORM_EXPECT(IsMainThread());
    delete gNotifier;
    gNotifier = nullptr;
    if (gTimerFD >= 0)
        ::close(gTimerFD);
    gTimerFD = -1;
    gChanged = nullptr;
}

bool SystemClockWatcher::IsWatching()
{
    return gTimerFD >= 0;
}

} // namespace Platform
