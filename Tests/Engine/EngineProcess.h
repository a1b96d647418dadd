// The engine as a running program, started on the simulated desktop under the test's private
// session bus and HOME, headless; terminated when the object goes.
#pragma once

#include <QProcess>
#include <QStringList>

#include "Engine/QVEngineBusService.h"
#include "TestSupport.h"

namespace TestSupport
{
class EngineProcess
{
public:
    // `readOutput`: standard output is kept for the test instead of passed on.
    explicit EngineProcess(const QStringList& arguments = {}, bool readOutput = false)
    {
        mProcess.setProgram(TestSupport::EngineProgram());
        mProcess.setArguments(QStringList{QStringLiteral("--desktop=simulated")} + arguments);
        mProcess.setProcessChannelMode(readOutput ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
        // Headless: the engine needs no display.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        mProcess.setProcessEnvironment(environment);
        mProcess.start();
    }
    ~EngineProcess()
    {
        if (mProcess.state() != QProcess::NotRunning)
        {
            mProcess.terminate();
            mProcess.waitForFinished(5000);
        }
    }
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Until this engine runs and an engine answers on the bus (right after an engine it replaces
    // quits, that may still be the old one), or it has ended. A loaded two-core machine can take
    // well over ten seconds to start it, so the bound only stops a hang.
    bool WaitUntilServing()
    {
        TestSupport::RunMainLoopUntil(
            [&]
            {
                return mProcess.state() == QProcess::NotRunning ||
                       (OwnsName() && QVEngineBusService::OtherEngineIsRunning());
            },
            40);
        return OwnsName() && QVEngineBusService::OtherEngineIsRunning();
    }
    bool OwnsName() const { return mProcess.state() == QProcess::Running; }
    QProcess& Process() { return mProcess; }

private:
    QProcess mProcess;
};
} // namespace TestSupport
