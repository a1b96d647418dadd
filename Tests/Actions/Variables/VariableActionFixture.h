// Runs variable actions, loaded from their dictionaries as a macro file holds them, through the
// real executor on a fresh variable store, and reports the failure each one logged.
#pragma once

#include <QDir>
#include <QFileInfo>

#include "Actions/ActionTestSupport.h"
#include "Actions/ExecutorFixture.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "LogTestSupport.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Tokens/QVDictionary.h"

class VariableActionFixture : public ExecutorFixture
{
protected:
    static constexpr qint64 kActionUID = 7001;

    void SetUp() override
    {
        ExecutorFixture::SetUp();
        QVVariables::Finish();
        const QFileInfo database(QVVariables::DatabasePath());
        QDir folder = database.dir();
        for (const QString& name : folder.entryList({QStringLiteral("Quavrel Variables*")}, QDir::Files))
            folder.remove(name);
        QVVariables::Start();
        QVDictionary::RestartForTesting();
    }
    void TearDown() override
    {
        ExecutorFixture::TearDown();
        QVVariables::ExecutionAllFinished();
        QVVariables::Finish();
    }

    // Runs the action alone until its macro ends; the message it failed with, or nothing. Work
    // it hands to other threads reports back through the main loop, which runs between ticks.
    std::optional<QString> RunAction(const QVariantMap& dictionary)
    {
        QVariantMap stored = dictionary;
        stored.insert(QStringLiteral("ActionUID"), kActionUID);
        return RunLoaded(Load(stored));
    }

    std::optional<QString> RunLoaded(std::unique_ptr<HBaseAction> action)
    {
        ScopedLogPreferences logs({});
        auto list = std::make_shared<HActionList>();
        list->AppendAction(std::move(action));
        Run(list);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil(
            [&]
            {
                Tick();
                return !HExecuteActionListManager::IsExecuting();
            },
            10));
        return FailureLogged();
    }

    static std::optional<QString> FailureLogged()
    {
        const QString prefix = QStringLiteral("Action %1 failed: ").arg(kActionUID);
        for (const QString& line : ScopedLogPreferences::Lines())
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        return std::nullopt;
    }

    static QString Get(const QString& name)
    {
        return *QVVariables::GetWithPassword(VariableInstanceInformation(), name, QVVariables::AllowNil::No);
    }
    static void Put(const QString& name, const QString& value)
    {
        QVVariables::Set(VariableInstanceInformation(), name, value, QVVariables::kFromEngineUnitTest);
    }
};
