// A macro file with nested control flow, written by an independent tool (the fixture's
// generator uses Python's plistlib), loads and runs in the engine: each branch that should run
// leaves its mark in the engine log, and no other branch does.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "Engine/QVEngineBusService.h"
#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "Macros/MMacroPreferenceFile.h"
#include "TestSupport.h"

TEST(EngineControlFlow, NestedControlFlowFromAnIndependentFileRunsItsBranches)
{
    QV_REQUIRE_PRIVATE_BUS();
    QProcess engine;
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(engine, QStringLiteral("Engine/ControlFlowMacros.plist"),
                                                  QStringLiteral("qvtrigger://m=Flow%20Main")));
    const auto ran = [](const char* mark)
    {
        return TestSupport::LogLines().contains(QStringLiteral("Executing macro “Mark ") +
                                                QString::fromLatin1(mark) +
                                                QStringLiteral("” triggered by Hide"));
    };
    // The last mark comes after every other branch.
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return ran("End"); }, 20));
    for (const char* mark : {"Then", "Loop", "Case", "Caught", "End"})
        EXPECT_TRUE(ran(mark)) << mark;
    for (const char* mark : {"Else", "Never", "Otherwise", "Not Caught"})
        EXPECT_FALSE(ran(mark)) << mark;
    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));
}
