// A macro file with triggers of every type loads in the engine, and since this system watches
// them all, the log says of none of them that it will not fire.
#include <gtest/gtest.h>

#include <QProcess>

#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "TestSupport.h"

TEST(EngineStandInTriggers, NoTypeIsLoggedAsUnavailable)
{
    QV_REQUIRE_PRIVATE_BUS();
    QProcess engine;
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(engine, QStringLiteral("Engine/StandInTriggerMacros.plist"),
                                                  QStringLiteral("qvtrigger://m=Started")));
    // The macro run through the URL starts after the file's triggers have all registered.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [] { return !TestSupport::LogLines().filter(QStringLiteral("Executing macro “Started”")).isEmpty(); }, 20));
    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));

    EXPECT_TRUE(TestSupport::LogLines().filter(QStringLiteral("trigger is not available on this system")).isEmpty())
        << "every type in the file, the focused-window trigger last among them, is watched";
}
