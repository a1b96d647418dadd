// A labelled work queue with its own thread(s): jobs run in FIFO order (one at a time for a
// serial queue), timed jobs when the installed Clock reaches their time.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <QString>

namespace Platform
{

class XDispatchQueue
{
public:
    // `name` is the facility's name; the label becomes "com.tollmere.quavrel.<name>".
    explicit XDispatchQueue(const QString& name, int threads = 1);
    // Runs what is queued (not the timed jobs still waiting) and stops the threads.
    ~XDispatchQueue();

    XDispatchQueue(const XDispatchQueue&) = delete;
    XDispatchQueue& operator=(const XDispatchQueue&) = delete;

    void Async(std::function<void()> job);
    // Runs `job` on the queue and waits for it. Called from the queue's own thread, it runs
    // inline (and reports the mistake).
    void Sync(const std::function<void()>& job);
    // Runs `job` on the queue after `seconds` of the installed Clock's time.
    void After(double seconds, std::function<void()> job);
    // Waits until every job queued so far, and every timed job already due, has run (not the
    // timed ones still waiting).
    void Finish();

    const QString& Label() const { return mLabel; }
    bool IsCurrent() const;
    size_t PendingCount() const;

    // The shared concurrent pool. Never destroyed.
    static XDispatchQueue& Global();
    // Wakes every queue so that timed jobs see a changed clock.
    static void NotifyClockChanged();

private:
    void Run();

    QString mLabel;
    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mIdle;
    std::deque<std::function<void()>> mJobs;
    std::multimap<double, std::function<void()>> mTimed;
    std::vector<std::thread> mThreads;
    int mRunning = 0;
    bool mStopping = false;
};

} // namespace Platform

using Platform::XDispatchQueue;
