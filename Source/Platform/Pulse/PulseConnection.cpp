#include "Platform/Pulse/PulseConnection.h"

#include <atomic>
#include <vector>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/rtclock.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include "Platform/Platform.h"

namespace Platform
{
namespace
{
// How long a request waits for the server's answer: a server that hangs must not hold the caller.
std::atomic<pa_usec_t> sAnswerTime{5 * PA_USEC_PER_SEC};

std::mutex sOpenLock;
std::shared_ptr<PulseConnection>& Shared()
{
    static std::shared_ptr<PulseConnection> connection;
    return connection;
}

QString ServerError(pa_context* context)
{
    return QStringLiteral("No sound server answers: %1").arg(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
}

struct Deadline
{
    pa_threaded_mainloop* loop;
    bool passed = false;
};
} // namespace

struct PulseCallbacks
{
    static void StateChanged(pa_context*, void* loop)
    {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }
    static void DeadlinePassed(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata)
    {
        auto* deadline = static_cast<Deadline*>(userdata);
        deadline->passed = true;
        pa_threaded_mainloop_signal(deadline->loop, 0);
    }
    static void Subscribed(pa_context*, pa_subscription_event_type_t event, uint32_t index, void* self)
    {
        static_cast<PulseConnection*>(self)->DeliverChange(event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK,
                                                           event & PA_SUBSCRIPTION_EVENT_TYPE_MASK, index);
    }
    static void Done(pa_context*, int, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); }
};

QVResult<std::shared_ptr<PulseConnection>> PulseConnection::Open(const QString& server)
{
    std::lock_guard lock(sOpenLock);
    if (const auto& shared = Shared(); shared && shared->mServer == server && shared->IsGood())
        return shared;

    std::shared_ptr<PulseConnection> connection(new PulseConnection);
    connection->mServer = server;
    connection->mLoop = pa_threaded_mainloop_new();
    if (!connection->mLoop)
        return QVFailure(QStringLiteral("The sound server's event loop could not be made"));
    connection->mContext = pa_context_new(pa_threaded_mainloop_get_api(connection->mLoop), "Quavrel");
    if (!connection->mContext)
        return QVFailure(QStringLiteral("The sound server's context could not be made"));
    pa_context_set_state_callback(connection->mContext, PulseCallbacks::StateChanged, connection->mLoop);
    const QByteArray address = server.toUtf8();
    if (pa_context_connect(connection->mContext, address.isEmpty() ? nullptr : address.constData(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(connection->mLoop) < 0)
        return QVFailure(ServerError(connection->mContext));
    {
        pa_threaded_mainloop_lock(connection->mLoop);
        pa_context* context = connection->mContext;
        const bool ready =
            connection->WaitLocked([context] { return pa_context_get_state(context) == PA_CONTEXT_READY; }, true);
        pa_threaded_mainloop_unlock(connection->mLoop);
        if (!ready)
            return QVFailure(PA_CONTEXT_IS_GOOD(pa_context_get_state(context))
                                 ? QStringLiteral("No sound server answers: it did not answer in time")
                                 : ServerError(context));
    }
    Shared() = connection;
    return connection;
}

std::shared_ptr<PulseConnection> PulseConnection::Existing()
{
    std::lock_guard lock(sOpenLock);
    return Shared();
}

PulseConnection::~PulseConnection()
{
    *mAlive = false;
    if (mLoop)
        pa_threaded_mainloop_stop(mLoop);
    if (mContext)
    {
        pa_context_set_subscribe_callback(mContext, nullptr, nullptr);
        pa_context_set_state_callback(mContext, nullptr, nullptr);
        pa_context_disconnect(mContext);
        pa_context_unref(mContext);
    }
    if (mLoop)
        pa_threaded_mainloop_free(mLoop);
}

bool PulseConnection::IsGood() const
{
    pa_threaded_mainloop_lock(mLoop);
    const bool good = pa_context_get_state(mContext) == PA_CONTEXT_READY;
    pa_threaded_mainloop_unlock(mLoop);
    return good;
}

void PulseConnection::Signal(pa_threaded_mainloop* loop)
{
    pa_threaded_mainloop_signal(loop, 0);
}

PulseConnection::Locked::Locked(PulseConnection& connection) : mConnection(connection)
{
    pa_threaded_mainloop_lock(mConnection.mLoop);
}

PulseConnection::Locked::~Locked()
{
    pa_threaded_mainloop_unlock(mConnection.mLoop);
}

pa_context* PulseConnection::Locked::Context() const
{
    return mConnection.mContext;
}

int PulseConnection::Locked::Errno() const
{
    return pa_context_errno(mConnection.mContext);
}

void PulseConnection::SetAnswerTime(double seconds)
{
    sAnswerTime = pa_usec_t(seconds * PA_USEC_PER_SEC);
}

bool PulseConnection::WaitLocked(const std::function<bool()>& done, bool whileConnecting)
{
    Deadline deadline{mLoop};
    pa_time_event* timer =
        pa_context_rttime_new(mContext, pa_rtclock_now() + sAnswerTime.load(), PulseCallbacks::DeadlinePassed, &deadline);
    const auto good = [&]
    {
        const pa_context_state_t state = pa_context_get_state(mContext);
        return whileConnecting ? PA_CONTEXT_IS_GOOD(state) : state == PA_CONTEXT_READY;
    };
    bool finished;
    while (!(finished = done()) && !deadline.passed && good())
        pa_threaded_mainloop_wait(mLoop);
    if (timer)
        pa_threaded_mainloop_get_api(mLoop)->time_free(timer);
    return finished;
}

bool PulseConnection::Locked::WaitUntil(const std::function<bool()>& done)
{
    return mConnection.WaitLocked(done, false);
}

bool PulseConnection::Locked::Await(pa_operation* operation)
{
    if (!operation)
        return false;
    WaitUntil([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return done;
}

int PulseConnection::Observe(ChangeObserver observer)
{
    int token;
    {
        std::lock_guard lock(mObserversLock);
        token = ++mNextToken;
        mObservers[token] = std::make_shared<ChangeObserver>(std::move(observer));
    }
    Locked locked(*this);
    if (!mSubscribed)
    {
        pa_context_set_subscribe_callback(mContext, PulseCallbacks::Subscribed, this);
        const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                 PA_SUBSCRIPTION_MASK_SERVER);
        // Events come only once the server has taken the subscription: wait for it, so a change
        // made after Observe returns is always seen.
        mSubscribed = locked.Await(pa_context_subscribe(mContext, mask, PulseCallbacks::Done, mLoop));
    }
    return token;
}

void PulseConnection::StopObserving(int token)
{
    std::lock_guard lock(mObserversLock);
    mObservers.erase(token);
}

void PulseConnection::DeliverChange(int facility, int type, uint32_t index)
{
    std::vector<std::pair<int, std::weak_ptr<ChangeObserver>>> observers;
    {
        std::lock_guard lock(mObserversLock);
        for (const auto& [token, observer] : mObservers)
            observers.emplace_back(token, observer);
    }
    if (observers.empty())
        return;
    std::weak_ptr<bool> alive = mAlive;
    RunOnMainThread(
        [this, alive, observers = std::move(observers), facility, type, index]
        {
            if (alive.expired())
                return;
            for (const auto& [token, weak] : observers)
            {
                // An observer that stopped meanwhile hears nothing more.
                {
                    std::lock_guard lock(mObserversLock);
                    if (!mObservers.count(token))
                        continue;
                }
                if (const auto observer = weak.lock())
                    (*observer)(facility, type, index);
            }
        });
}
} // namespace Platform
