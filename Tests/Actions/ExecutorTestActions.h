// Small scripted actions that drive the executor in tests. The executor runs clones, so every
// clone shares its probe with the original: the test reads and steers the probe.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QUuid>

#include "Actions/ControlFlow/AExecuteSubroutine.h"
#include "Actions/ControlFlow/ATryCatch.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Platform/Clock.h"

namespace ExecutorTest
{

enum class Behaviour
{
    Complete, // completes at the first poll
    Hang,     // completes once the probe is released
    Fail,     // reports failure from DoAction
    Throw,    // throws from DoAction
    ThrowOnPoll,
};

struct Probe
{
    Behaviour behaviour = Behaviour::Complete;
    bool released = false;
    int started = 0;
    int polled = 0;
    int aborted = 0;
    std::vector<double> startTimes;
    // Extra work inside DoAction, run with the action's entry current.
    std::function<void()> onDo;
    // Extra work inside each poll.
    std::function<void()> onPoll;
};

using ProbePtr = std::shared_ptr<Probe>;

inline ProbePtr NewProbe(Behaviour behaviour = Behaviour::Complete)
{
    auto probe = std::make_shared<Probe>();
    probe->behaviour = behaviour;
    return probe;
}

// Settings shared by the scripted actions.
struct Settings
{
    HActionType type = HActionType::Comment;
    bool active = true;
    double timeOut = 0; // 0: no time-out
    bool loop = false;
    bool defaultStopOnFailure = false;
    QString description = QStringLiteral("Scripted");
};

class ScriptedAction : public HBaseAction
{
public:
    ScriptedAction(ProbePtr probe, Settings settings) : mProbe(std::move(probe)), mSettings(std::move(settings))
    {
        SetIsActive(mSettings.active);
    }
    ScriptedAction(const ScriptedAction& other) = default;

    void SaveToDictionary(QVariantMap&) const override {}
    void InitializeFromDictionary(const QVariantMap&) override {}
    std::unique_ptr<HBaseAction> Clone() const override { return std::make_unique<ScriptedAction>(*this); }
    HActionType GetActionType() const override { return mSettings.type; }
    QString GetActionDescriptionString() const override { return mSettings.description; }
    bool ActionCanFail() const override { return true; }
    bool DefaultStopOnFailure() const override { return mSettings.defaultStopOnFailure; }
    bool HasTimeOut() const override { return mSettings.timeOut > 0; }
    double DefaultTimeOutPeriod() const override { return mSettings.timeOut; }
    bool IsLoop() const override { return mSettings.loop; }

    float DoAction() override
    {
        ++mProbe->started;
        mProbe->startTimes.push_back(Platform::Clock::Get().EventTime());
        if (mProbe->onDo)
            mProbe->onDo();
        if (mProbe->behaviour == Behaviour::Fail)
            ThisActionFailed(QStringLiteral("scripted failure"));
        if (mProbe->behaviour == Behaviour::Throw)
            throw std::runtime_error("scripted exception");
        return 0;
    }
    bool IsActionCompleted() override
    {
        ++mProbe->polled;
        if (mProbe->onPoll)
            mProbe->onPoll();
        if (mProbe->behaviour == Behaviour::ThrowOnPoll)
            throw std::runtime_error("scripted poll exception");
        return mProbe->behaviour != Behaviour::Hang || mProbe->released;
    }
    void ActionAborted() override { ++mProbe->aborted; }

protected:
    ProbePtr mProbe;
    Settings mSettings;
};

// A container that runs its own list as a nested execution and waits for it, as the
// control-flow actions do. With `loop` it runs the list `repeat` times.
class NestedListAction : public HBaseAction
{
public:
    NestedListAction(std::shared_ptr<HActionList> list, ProbePtr probe, bool loop = false, int repeat = 1)
        : mList(std::move(list)), mProbe(std::move(probe)), mLoop(loop), mRepeat(repeat)
    {
    }
    NestedListAction(const NestedListAction& other) : HBaseAction(other), mList(other.mList), mProbe(other.mProbe),
        mLoop(other.mLoop), mRepeat(other.mRepeat)
    {
    }

    void SaveToDictionary(QVariantMap&) const override {}
    void InitializeFromDictionary(const QVariantMap&) override {}
    std::unique_ptr<HBaseAction> Clone() const override { return std::make_unique<NestedListAction>(*this); }
    HActionType GetActionType() const override { return mLoop ? HActionType::Repeat : HActionType::Group; }
    bool IsLoop() const override { return mLoop; }

    float DoAction() override
    {
        ++mProbe->started;
        mRun = 0;
        StartRun();
        return 0;
    }
    bool IsActionCompleted() override
    {
        ++mProbe->polled;
        if (HExecuteActionListManager::IsExecuting(mTracking))
            return false;
        if (++mRun < mRepeat)
        {
            StartRun();
            return false;
        }
        return true;
    }
    void ActionAborted() override
    {
        ++mProbe->aborted;
        HExecuteActionListManager::CancelExecution(mTracking);
    }

    QUuid mTracking;

protected:
    void StartRun()
    {
        mTracking = QUuid::createUuid();
        HExecuteActionListManager::PrivateExecute(kDisplayUnlisted, QStringLiteral("Nested"), QStringLiteral("Nested"),
                                                  QString(), QStringLiteral("Nested"), *mList, mTracking);
    }

    std::shared_ptr<HActionList> mList;
    ProbePtr mProbe;
    bool mLoop;
    int mRepeat;
    int mRun = 0;
};

// A try block: runs the try list nested; after ExecuteCatchActions runs the catch list.
class ScriptedTryCatch : public ATryCatch
{
public:
    ScriptedTryCatch(std::shared_ptr<HActionList> tryList, std::shared_ptr<HActionList> catchList, ProbePtr probe)
        : mTry(std::move(tryList)), mCatch(std::move(catchList)), mProbe(std::move(probe))
    {
    }
    ScriptedTryCatch(const ScriptedTryCatch& other)
        : ATryCatch(other), mTry(other.mTry), mCatch(other.mCatch), mProbe(other.mProbe)
    {
    }

    void SaveToDictionary(QVariantMap&) const override {}
    void InitializeFromDictionary(const QVariantMap&) override {}
    std::unique_ptr<HBaseAction> Clone() const override { return std::make_unique<ScriptedTryCatch>(*this); }
    HActionType GetActionType() const override { return HActionType::TryCatch; }

    bool IsExecutingTryActions() const override { return mPhase == kTrying; }
    void ExecuteCatchActions() override
    {
        ++mProbe->aborted; // counts switches to the catch phase
        mPhase = kCatchPending;
    }

    float DoAction() override
    {
        ++mProbe->started;
        mPhase = kTrying;
        Start(*mTry);
        return 0;
    }
    bool IsActionCompleted() override
    {
        ++mProbe->polled;
        if (mPhase == kCatchPending)
        {
            mPhase = kCatching;
            Start(*mCatch);
            return false;
        }
        return !HExecuteActionListManager::IsExecuting(mTracking);
    }
    void ActionAborted() override { HExecuteActionListManager::CancelExecution(mTracking); }
    // The real Try/Catch runs through the slot variants; this one keeps the plain ones.
    float DoAction(std::unique_ptr<HBaseExecutionInfo>&) override { return DoAction(); }
    bool IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>&) override { return IsActionCompleted(); }
    void ActionAborted(std::unique_ptr<HBaseExecutionInfo>&) override { ActionAborted(); }

private:
    enum Phase
    {
        kIdle,
        kTrying,
        kCatchPending,
        kCatching,
    };
    void Start(const HActionList& list)
    {
        mTracking = QUuid::createUuid();
        HExecuteActionListManager::PrivateExecute(kDisplayUnlisted, QStringLiteral("Try"), QStringLiteral("Try"),
                                                  QString(), QStringLiteral("Try"), list, mTracking);
    }

    std::shared_ptr<HActionList> mTry;
    std::shared_ptr<HActionList> mCatch;
    ProbePtr mProbe;
    Phase mPhase = kIdle;
    QUuid mTracking;
};

// A subroutine call: runs its list nested and keeps the value a Return hands it.
class ScriptedSubroutine : public AExecuteSubroutine
{
public:
    ScriptedSubroutine(std::shared_ptr<HActionList> list, std::shared_ptr<QString> result)
        : mList(std::move(list)), mResult(std::move(result))
    {
    }
    ScriptedSubroutine(const ScriptedSubroutine& other)
        : AExecuteSubroutine(other), mList(other.mList), mResult(other.mResult)
    {
    }

    void SaveToDictionary(QVariantMap&) const override {}
    void InitializeFromDictionary(const QVariantMap&) override {}
    std::unique_ptr<HBaseAction> Clone() const override { return std::make_unique<ScriptedSubroutine>(*this); }
    HActionType GetActionType() const override { return HActionType::ExecuteSubroutine; }
    bool IsLoop() const override { return true; }
    void SetExecutionResult(const QString& result) override
    {
        *mResult = result;
    }

    float DoAction() override
    {
        mTracking = QUuid::createUuid();
        HExecuteActionListManager::PrivateExecute(kDisplayUnlisted, QStringLiteral("Sub"), QStringLiteral("Sub"),
                                                  QString(), QStringLiteral("Sub"), *mList, mTracking);
        return 0;
    }
    bool IsActionCompleted() override { return !HExecuteActionListManager::IsExecuting(mTracking); }
    void ActionAborted() override { HExecuteActionListManager::CancelExecution(mTracking); }

private:
    std::shared_ptr<HActionList> mList;
    std::shared_ptr<QString> mResult;
    QUuid mTracking;
};

// Builds a list; helpers for the common cases.
class ListBuilder
{
public:
    ListBuilder& Add(std::unique_ptr<HBaseAction> action)
    {
        mList->AppendAction(std::move(action));
        return *this;
    }
    ListBuilder& Scripted(const ProbePtr& probe, Settings settings = {})
    {
        return Add(std::make_unique<ScriptedAction>(probe, std::move(settings)));
    }
    std::shared_ptr<HActionList> Build() { return std::move(mList); }

private:
    std::shared_ptr<HActionList> mList = std::make_shared<HActionList>();
};

} // namespace ExecutorTest
