// A For Each over a range, in a macro file written by an independent tool (the fixture's
// generator uses Python's plistlib), loads and runs in the engine: each pass switches on the loop
// variable and calls the macro for its value, whose start the engine logs.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "Macros/MMacroPreferenceFile.h"
#include "TestSupport.h"

TEST(EngineForEach, EachPassSeesItsValueInTheLoopVariable)
{
    QV_REQUIRE_PRIVATE_BUS();
    QProcess engine;
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(engine, QStringLiteral("Engine/ForEachMacros.plist"),
                                                  QStringLiteral("qvtrigger://m=Loop%20Main")));
    const auto ran = [](const char* mark)
    {
        return TestSupport::LogLines()
            .filter(QStringLiteral("Executing macro “Pass ") + QString::fromLatin1(mark) +
                    QStringLiteral("”"))
            .size();
    };
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return ran("End") > 0; }, 20));
    for (const char* mark : {"1", "2", "3"})
        EXPECT_EQ(ran(mark), 1) << mark;
    EXPECT_EQ(ran("4"), 0);
    EXPECT_EQ(ran("Other"), 0);
    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));
}
