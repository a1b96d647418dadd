#include "Actions/Executor/HExecutorState.h"

#include <cmath>

#include "Actions/Executor/HExecuteActionListManagerExecutor.h"
#include "Actions/Executor/HExecutorBridge.h"
#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr double kResultRotationSeconds = 60.0;
} // namespace

constexpr HExecutorState::HExecutorState() = default;

constinit HExecutorState HExecutorState::sState;

HExecutorState::~HExecutorState()
{
    // An executor still running when the process exits is left alone: the services its end
    // would notify may already be gone.
    (void)mExecutor.release();
}

void HExecutorState::AddEntry(std::unique_ptr<HExecuteActionListEntry> entry)
{
    if (!mExecutor)
    {
        mExecutor = std::make_unique<HExecuteActionListManagerExecutor>();
        mExecutor->AppendEntry(std::move(entry));
        return;
    }
    mExecutor->AppendEntry(std::move(entry));
    // Started from outside a tick (a trigger, a request), its first step need not wait for the
    // timer; the entry may also have cancelled everything (the limit), which the tick then ends.
    if (mExecutor)
        mExecutor->TickSoon();
}

void HExecutorState::Tick()
{
    if (!mExecutor)
        return;
    try
    {
        const bool removedAny = mExecutor->HandleTimerEvent();
        // Dropped here rather than by itself, so that none of its code is running when it goes.
        if (mExecutor->Entries().empty())
            mExecutor.reset();
        if (removedAny)
            HExecutorStatusMenu(HStatusMenuRequest::UpdateCancelMenu);
        HExecutorDebuggerUpdate();
        RotateResultsIfDue();
    }
    catch (const XException& exception)
    {
        exception.WarnUncaught(QStringLiteral("XEventLoopTimerCallback"));
    }
    catch (...)
    {
    }
}

double HExecutorState::LastRolledTime()
{
    if (std::isnan(mResultsRolledTime))
        mResultsRolledTime = Platform::Clock::Get().EventTime();
    return mResultsRolledTime;
}

void HExecutorState::RotateResultsIfDue()
{
    const double now = Platform::Clock::Get().EventTime();
    if (now - LastRolledTime() > kResultRotationSeconds)
    {
        mResultsOld = std::move(mResults);
        mResults.reset();
        mFailuresOld = std::move(mFailures);
        mFailures.reset();
        mResultsRolledTime = now;
    }
}

void HExecutorState::RecordResult(const QUuid& trackingID, const QString& result)
{
    LastRolledTime();
    if (!mResults)
        mResults.emplace();
    mResults->insert(trackingID, result);
}

std::optional<QString> HExecutorState::Result(const QUuid& trackingID) const
{
    for (const auto* results : {&mResults, &mResultsOld})
    {
        if (!*results)
            continue;
        auto it = (*results)->constFind(trackingID);
        if (it != (*results)->constEnd())
            return *it;
    }
    return std::nullopt;
}

void HExecutorState::RecordFailure(const QUuid& trackingID, const QString& message)
{
    LastRolledTime();
    if (!mFailures)
        mFailures.emplace();
    // The first failure is the one that stopped the run; later ones are its consequences.
    if (!mFailures->contains(trackingID))
        mFailures->insert(trackingID, message);
}

std::optional<QString> HExecutorState::Failure(const QUuid& trackingID) const
{
    for (const auto* failures : {&mFailures, &mFailuresOld})
    {
        if (!*failures)
            continue;
        auto it = (*failures)->constFind(trackingID);
        if (it != (*failures)->constEnd())
            return *it;
    }
    return std::nullopt;
}

uint32_t HExecutorState::MaximumSimultaneousMacros()
{
    if (!mMaximumSimultaneousMacros)
        mMaximumSimultaneousMacros = HExecutorBridge::ReadMaximumSimultaneousMacros();
    return *mMaximumSimultaneousMacros;
}

void HExecutorState::ResetForTesting()
{
    // The executor first: its entries and its end still write into the rest.
    mExecutor.reset();
    mCurrentEntry = nullptr;
    mNextEntryOrder = 1;
    mActionFailures.clear();
    mDebugStates.clear();
    mParameters.clear();
    mEntriesWithDelayOverrides = 0;
    mResults.reset();
    mResultsOld.reset();
    mFailures.reset();
    mFailuresOld.reset();
    mResultsRolledTime = Platform::Clock::Get().EventTime();
    mMaximumSimultaneousMacros.reset();
}
