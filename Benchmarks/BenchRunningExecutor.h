#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QUuid>

#include <memory>

#include "Actions/ControlFlow/APause.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Framework/HActionList.h"

// Keeps the executor ticking while it lives: a hidden macro pauses for an hour, so a macro run
// meanwhile is a step inside a running executor and never waits for the executor's first tick,
// which comes 10 ms after an idle executor starts. Cancels everything when it goes.
class QVBenchRunningExecutor
{
public:
    QVBenchRunningExecutor()
    {
        HActionList hold;
        auto pause = std::make_unique<APause>();
        pause->SetPauseTime(QStringLiteral("3600"));
        hold.AppendAction(std::move(pause));
        HExecuteActionListManager::PrivateExecute(kDisplayHidden, QStringLiteral("Bench"),
                                                  QStringLiteral("Hold"), QString(), QStringLiteral("Hold"),
                                                  hold, QUuid());
    }
    ~QVBenchRunningExecutor()
    {
        HExecuteActionListManager::CancelAllExecution();
        while (HExecuteActionListManager::IsExecuting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QVBenchRunningExecutor(const QVBenchRunningExecutor&) = delete;
    QVBenchRunningExecutor& operator=(const QVBenchRunningExecutor&) = delete;

    // Runs `list` as a hidden macro of its own and returns when it has ended.
    static void Run(const HActionList& list)
    {
        const QUuid tracking = QUuid::createUuid();
        HExecuteActionListManager::PrivateExecute(kDisplayHidden, QStringLiteral("Bench"),
                                                  QStringLiteral("Bench"), QString(), QStringLiteral("Bench"),
                                                  list, tracking);
        while (HExecuteActionListManager::IsExecuting(tracking))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};
