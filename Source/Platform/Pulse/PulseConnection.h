// The process's one connection to the pulse server (PipeWire's pulse server speaks the same
// protocol), shared by interface sounds and the audio devices. It runs on its own threaded main
// loop: requests are made under the loop's lock and wait, bounded, for the server's answer, and
// the server's change events are handed to the main thread.
//
// The server address comes from one place, Open's argument: tests pass their own server's
// socket; empty means libpulse's default (PULSE_SERVER in the environment the process was started
// with, else the user's server).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include <QString>

#include "Platform/QVResult.h"

struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;

namespace Platform
{
class PulseConnection
{
public:
    // The process's connection to `server`, made at the first call and shared afterwards. A call
    // naming another server (a test's) replaces it for later callers; earlier holders keep theirs.
    // Fails when no server answers.
    static QVResult<std::shared_ptr<PulseConnection>> Open(const QString& server = QString());
    // The connection made last, if any.
    static std::shared_ptr<PulseConnection> Existing();

    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    const QString& Server() const { return mServer; }
    // How long connecting and each request wait for the server (5 s; tests shorten it).
    static void SetAnswerTime(double seconds);
    // False once the server went away.
    bool IsGood() const;

    // Holds the loop's lock: the context may be used meanwhile. Never on the loop's own thread.
    class Locked
    {
    public:
        explicit Locked(PulseConnection& connection);
        ~Locked();
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;
        pa_context* Context() const;
        // Waits for `operation` (taking it over) to finish: its callbacks have run when this
        // answers true. False when the server did not answer in time or went away; the operation
        // is then cancelled, so its callbacks never run afterwards. A null operation is false.
        bool Await(pa_operation* operation);
        // Waits, as bounded as Await, until `done` holds (checked whenever the loop signals).
        // False when it did not in time or the server went away.
        bool WaitUntil(const std::function<bool()>& done);
        // The last error of the context as a number, for messages that carry one.
        int Errno() const;

    private:
        PulseConnection& mConnection;
    };

    // Callbacks that a request's operation reports to: pass `loop` as the userdata of the
    // callback and call Signal from it, after writing the result.
    pa_threaded_mainloop* Loop() const { return mLoop; }
    static void Signal(pa_threaded_mainloop* loop);

    // The server's change events (a facility mask of the subscription and the object's index),
    // handed to the main thread. The first observer subscribes to sinks, sources and the server.
    using ChangeObserver = std::function<void(int facility, int type, uint32_t index)>;
    int Observe(ChangeObserver observer);
    void StopObserving(int token);

private:
    friend struct PulseCallbacks;
    PulseConnection() = default;
    // Under the loop's lock: waits until `done` holds, the server goes away or the answer time
    // passes.
    bool WaitLocked(const std::function<bool()>& done, bool whileConnecting);
    // On the loop thread.
    void DeliverChange(int facility, int type, uint32_t index);

    QString mServer;
    pa_threaded_mainloop* mLoop = nullptr;
    pa_context* mContext = nullptr;
    bool mSubscribed = false;
    std::mutex mObserversLock;
    std::map<int, std::shared_ptr<ChangeObserver>> mObservers;
    int mNextToken = 0;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
} // namespace Platform
