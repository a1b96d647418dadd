// The audio-output-device trigger in the running engine, driven from outside: a pulse server of
// the test's own whose default output another client switches.
#include <gtest/gtest.h>

#include <QProcess>

#include "EngineLoggingMacros.h"
#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "PrivatePulseServer.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{
using TestSupport::LogLines;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

QVariantMap Macro(const QString& name, int serial, const QVariantMap& trigger)
{
    return TestSupport::LoggingMacro(name, QStringLiteral("6C2B7C1E-0000-4000-8000-0000000F%1").arg(serial, 4, 10, QChar(u'0')),
                                     trigger);
}

QVariant MacroFile(const QVariantList& macros)
{
    return TestSupport::MacroFileWithGroup(QStringLiteral("SAVE-AUDIO"), QStringLiteral("Sound Output"),
                                           QStringLiteral("6C2B7C1E-0000-4000-8000-0000000F0000"), macros);
}

using TestSupport::LoggedCount;
using Engine = TestSupport::SimulatedEngine;

bool Pactl(const QString& server, const QStringList& arguments)
{
    QProcess pactl;
    pactl.start(OutsideProgram("pactl"), QStringList{QStringLiteral("-s"), server} + arguments);
    return pactl.waitForFinished(10000) && pactl.exitCode() == 0;
}

TEST(EngineAudioOutputTrigger, SwitchingTheDefaultOutputTwiceFiresTwiceWithTheNames)
{
    QV_REQUIRE_PRIVATE_BUS();
    TestSupport::PrivatePulseServer server({QStringLiteral("Speakers"), QStringLiteral("Headphones")});
    ASSERT_TRUE(server) << server.Error().toStdString();
    ASSERT_TRUE(Pactl(server.Address(), {QStringLiteral("set-default-sink"), QStringLiteral("Speakers")}));
    ASSERT_TRUE(TestSupport::PrepareEngineStart(
        {.root = MacroFile({Macro(QStringLiteral("Output"), 1,
                                  {{QStringLiteral("MacroTriggerType"), QStringLiteral("AudioOutputDevice")}})})}));
    Engine engine;
    QProcessEnvironment environment = TestSupport::EngineStartEnvironment();
    // The engine's one pulse connection finds its server where any pulse client looks.
    environment.insert(QStringLiteral("PULSE_SERVER"), server.Address());
    ASSERT_TRUE(engine.Start(environment));
    ASSERT_TRUE(LogLines().mid(engine.before).contains(QStringLiteral("Audio devices: pulse")));

    ASSERT_TRUE(Pactl(server.Address(), {QStringLiteral("set-default-sink"), QStringLiteral("Headphones")}));
    ASSERT_TRUE(engine.WaitLogged(QStringLiteral("Output [Headphones]")));
    ASSERT_TRUE(Pactl(server.Address(), {QStringLiteral("set-default-sink"), QStringLiteral("Speakers")}));
    ASSERT_TRUE(engine.WaitLogged(QStringLiteral("Output [Speakers]")));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    const QStringList lines = LogLines().mid(engine.before);
    EXPECT_EQ(LoggedCount(lines, QStringLiteral("Output [Headphones]")), 1);
    EXPECT_EQ(LoggedCount(lines, QStringLiteral("Output [Speakers]")), 1);
}

} // namespace
