#include "Platform/AvahiPoll.h"

#include <sys/time.h>

#include <memory>

#include <QSocketNotifier>

#include "Platform/Clock.h"
#include "Platform/Platform.h"

// Avahi declares these opaque; their layout is the provider's.
struct AvahiWatch
{
    int fd = -1;
    AvahiWatchCallback callback = nullptr;
    void* userdata = nullptr;
    AvahiWatchEvent happened = AvahiWatchEvent(0);
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;
};

struct AvahiTimeout
{
    AvahiTimeoutCallback callback = nullptr;
    void* userdata = nullptr;
    std::unique_ptr<Platform::ClockTimer> timer;
};

namespace
{

void Fire(AvahiWatch* w, AvahiWatchEvent event)
{
    w->happened = event;
    w->callback(w, w->fd, event, w->userdata);
    // The callback may have freed the watch; nothing of it is touched afterwards.
}

void WatchUpdate(AvahiWatch* w, AvahiWatchEvent event)
{
    w->read->setEnabled((event & AVAHI_WATCH_IN) != 0);
    w->write->setEnabled((event & AVAHI_WATCH_OUT) != 0);
}

AvahiWatch* WatchNew(const AvahiPoll*, int fd, AvahiWatchEvent event, AvahiWatchCallback callback, void* userdata)
{
    auto* w = new AvahiWatch;
    w->fd = fd;
    w->callback = callback;
    w->userdata = userdata;
    w->read = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    w->write = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    QObject::connect(w->read.get(), &QSocketNotifier::activated, w->read.get(), [w] { Fire(w, AVAHI_WATCH_IN); });
    QObject::connect(w->write.get(), &QSocketNotifier::activated, w->write.get(), [w] { Fire(w, AVAHI_WATCH_OUT); });
    WatchUpdate(w, event);
    return w;
}

AvahiWatchEvent WatchGetEvents(AvahiWatch* w)
{
    return w->happened;
}

void WatchFree(AvahiWatch* w)
{
    // Freed from inside its own notifier's signal: the notifiers go once that has returned.
    w->read->setEnabled(false);
    w->write->setEnabled(false);
    w->read.release()->deleteLater();
    w->write.release()->deleteLater();
    delete w;
}

// Avahi's times are absolute wall-clock times; the installed clock's timers take delays.
double SecondsUntil(const struct timeval* tv)
{
    struct timeval now{};
    gettimeofday(&now, nullptr);
    const double delay = double(tv->tv_sec - now.tv_sec) + double(tv->tv_usec - now.tv_usec) / 1e6;
    return delay > 0 ? delay : 0;
}

void TimeoutUpdate(AvahiTimeout* t, const struct timeval* tv)
{
    if (tv)
        t->timer->Arm(SecondsUntil(tv), -1);
    else
        t->timer->Disarm();
}

AvahiTimeout* TimeoutNew(const AvahiPoll*, const struct timeval* tv, AvahiTimeoutCallback callback, void* userdata)
{
    auto* t = new AvahiTimeout;
    t->callback = callback;
    t->userdata = userdata;
    t->timer = Platform::Clock::Get().CreateMainTimer([t] { t->callback(t, t->userdata); });
    TimeoutUpdate(t, tv);
    return t;
}

void TimeoutFree(AvahiTimeout* t)
{
    t->timer->Disarm();
    // Avahi may free a timeout from inside its own callback: the timer goes once that has returned.
    Platform::RunOnMainThread([timer = std::shared_ptr<Platform::ClockTimer>(t->timer.release())] {});
    delete t;
}

} // namespace

const AvahiPoll* Platform::MainThreadAvahiPoll()
{
    static const AvahiPoll poll{nullptr, WatchNew, WatchUpdate, WatchGetEvents, WatchFree, TimeoutNew, TimeoutUpdate, TimeoutFree};
    return &poll;
}
