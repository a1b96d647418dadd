// A macro file with triggers of every type this system cannot watch yet loads in the engine, and
// the log says, once per type however many triggers it has, that such a trigger will not fire.
#include <gtest/gtest.h>

#include <QProcess>

#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "TestSupport.h"

TEST(EngineStandInTriggers, EachUnavailableTypeIsLoggedOnce)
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

    // The types' titles, less their word "Trigger".
    const char* const unavailable[] = {
        "Focused Window",
    };
    const QStringList lines = TestSupport::LogLines();
    for (const char* type : unavailable)
    {
        SCOPED_TRACE(type);
        const QString line = QStringLiteral("The %1 trigger is not available on this system").arg(QLatin1String(type));
        EXPECT_EQ(lines.filter(line).size(), 1);
    }
    EXPECT_EQ(lines.filter(QStringLiteral("trigger is not available on this system")).size(),
              qsizetype(std::size(unavailable)))
        << "a type this system watches (Subroutine) says nothing";
}
