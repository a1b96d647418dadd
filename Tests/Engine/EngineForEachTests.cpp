// A For Each over a range, in a macro file written by an independent tool (the fixture's
// generator uses Python's plistlib), loads and runs in the engine: each pass switches on the loop
// variable and calls the macro for its value, whose start the engine logs.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "EnginePreferences.h"
#include "LogTestSupport.h"
#include "Macros/MMacroPreferenceFile.h"
#include "TestSupport.h"

TEST(EngineForEach, EachPassSeesItsValueInTheLoopVariable)
{
    QV_REQUIRE_PRIVATE_BUS();
    QFile fixture(TestSupport::Fixture(QStringLiteral("Engine/ForEachMacros.plist")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    ASSERT_TRUE(TestSupport::WriteFile(MMacroPreferenceFile::MacroFilePath(), fixture.readAll()));
    TestSupport::WriteEnginePreferences(
        {{QStringLiteral("Debug"), QStringLiteral("HExecuteActionListEntry")}});

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUAVREL_TEST_DEBUG"), QStringLiteral("1"));
    QProcess engine;
    engine.setProcessEnvironment(environment);
    engine.start(QStringLiteral(QV_ENGINE_PROGRAM),
                 {QStringLiteral("--desktop=simulated"), QStringLiteral("--open-url"),
                  QStringLiteral("qvtrigger://m=Loop%20Main")});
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
