// A process that used the speech library goes away cleanly. The speech queue keeps the library
// for ten idle seconds, so a process that quits soon after listing the voices (the editor showing
// a speech summary, then quitting) still has the queue's thread waiting on the clock for that
// release while the process's statics are destroyed.
#include <gtest/gtest.h>

#include <QProcess>

#include "Platform/Clock.h"
#include "Platform/Speech.h"
#include "TestSupport.h"

namespace
{

// Lists the voices and leaves at once. The test clock is installed first, as in the interface
// test programs: a clock that goes while the queue waits on it wakes the queue as it goes.
QV_TEST_CHILD(SpeechVoicesThenExit)
{
    if (arguments.contains(QStringLiteral("test-clock")))
        Platform::Clock::Install(std::make_shared<Platform::TestClock>());
    const auto voices = Platform::Speech::Voices();
    return voices.empty() ? 3 : 0;
}

TEST(SpeechShutdown, AProcessThatListedVoicesExitsNormally)
{
    for (const char* clock : {"real-clock", "test-clock"})
    {
        SCOPED_TRACE(clock);
        // What went wrong at exit ("pure virtual method called") is on the test's own error output.
        auto process = TestSupport::StartChild(QStringLiteral("SpeechVoicesThenExit"), {QString::fromLatin1(clock)});
        ASSERT_TRUE(process->waitForFinished(30000)) << "the process did not end";
        if (process->exitStatus() == QProcess::NormalExit && process->exitCode() == 3)
            GTEST_SKIP() << "the speech library is not installed";
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }
}

} // namespace
