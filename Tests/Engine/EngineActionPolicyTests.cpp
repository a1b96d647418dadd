// Actions loaded from a macro file written by an independent tool (the fixture's generator uses
// Python's plistlib) run in the engine with the failure policy of their type: an Unlock of a
// semaphore the macro no longer holds fails and, as its type stops by default, cancels the macro
// before its last action.
#include <gtest/gtest.h>

#include <QProcess>

#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "TestSupport.h"

TEST(EngineActionPolicy, ASecondUnlockFailsAndCancelsTheMacro)
{
    QV_REQUIRE_PRIVATE_BUS();
    QProcess engine;
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(engine, QStringLiteral("Engine/PolicyMacros.plist"),
                                                  QStringLiteral("qvtrigger://m=Policy%20Main")));
    const QString cancelled = QStringLiteral("Semaphore Unlock failed: the macro does not hold the semaphore "
                                             "“Policy Facts”: macro “Policy Main” cancelled at action");
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return !TestSupport::LogLines().filter(cancelled).isEmpty(); }, 20));
    const QStringList lines = TestSupport::LogLines();
    // The Lock, the Pause and the Log ran before it; the macro after the failure never started.
    EXPECT_EQ(lines.filter(QStringLiteral("Log: Policy facts logged")).size(), 1);
    EXPECT_TRUE(lines.filter(QStringLiteral("Executing macro “Mark Never”")).isEmpty());
    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));
}
