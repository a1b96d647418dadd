// A note sent from this process's virtual MIDI source reaches the engine through the ALSA
// sequencer and runs the macro of a note trigger, whose trigger value names our source. Where
// the sequencer does not open (no /dev/snd/seq) the test skips; the MIDI trigger tests cover the
// same path on the simulated interface.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QProcess>

#include "Engine/QVEngineBusService.h"
#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "Platform/ALSA/ALSAMIDIInterface.h"
#include "TestSupport.h"
#include "Utility/Devices/MIDISender.h"

namespace
{

QVariantMap MIDIMacroFile()
{
    const QVariantMap trigger{
        {"MacroTriggerType", "MIDI"}, {"Device", "Any MIDI Device"}, {"Kind", "Note"},
        {"FireType", "Pressed"},      {"Channel", qint64(0)},        {"Note", qint64(60)}};
    const QVariantMap action{
        {"MacroActionType", "SetVariableToText"}, {"Variable", "MIDI Value"}, {"Text", "%TriggerValue%"}};
    const QVariantMap macro{{"Name", "On Middle C"},
                            {"UID", "7A3D1C40-0000-4000-8000-000000000002"},
                            {"Triggers", QVariantList{trigger}},
                            {"Actions", QVariantList{action}}};
    return {{"MacroDefaultsVersion", qint64(1)},
            {"MacroPreferencesVersion", qint64(1)},
            {"PreferenceSaveUUID", "7A3D1C40-0000-4000-8000-00000000F001"},
            {"PreferenceSavedDate", "2026_12_17"},
            {"MacroGroups", QVariantList{QVariantMap{{"Name", "MIDI"},
                                                     {"UID", "7A3D1C40-0000-4000-8000-000000000001"},
                                                     {"Macros", QVariantList{macro}}}}}};
}

QString VariableInEngineMIDITrigger(const QString& name)
{
    const QVResult<QVariant> answer =
        QVEngineBusService::Call(QStringLiteral("GetVariable"), {{kBusDirectKey, name}});
    return answer ? answer->toString() : QString();
}

} // namespace

TEST(EngineMIDITrigger, ANoteFromOurVirtualSourceRunsANoteTriggerThroughTheSequencer)
{
    const int seq = open("/dev/snd/seq", O_RDWR | O_CLOEXEC);
    if (seq < 0)
        GTEST_SKIP() << "the ALSA sequencer (/dev/snd/seq) does not open here";
    close(seq);
    QV_REQUIRE_PRIVATE_BUS();
    const std::shared_ptr<Platform::ALSAMIDIInterface> midi = Platform::ALSAMIDIInterface::Open();
    ASSERT_TRUE(midi);
    Platform::MIDIInterface::Install(midi);
    // Made before the engine starts, so its input finds the source when its trigger registers.
    MIDISender::ResetForTesting();
    MIDISender::Start();
    ASSERT_TRUE(MIDISender::IsStarted());

    ASSERT_TRUE(TestSupport::PrepareEngineStart({.root = MIDIMacroFile()},
                                                QStringLiteral("HExecuteActionListEntry MIDI")));
    QProcess engine;
    engine.setProcessEnvironment(TestSupport::EngineStartEnvironment());
    engine.start(TestSupport::EngineProgram(), {QStringLiteral("--desktop=simulated")});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        []
        { return !TestSupport::LogLines().filter(QStringLiteral("RegisterTrigger MIDI Trigger")).isEmpty(); },
        30));
    EXPECT_FALSE(TestSupport::LogLines().filter(QStringLiteral("MIDI: alsa")).isEmpty());

    ASSERT_TRUE(MIDISender::SendNoteOn(1, 60, 100));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [] { return VariableInEngineMIDITrigger(QStringLiteral("MIDI Value")) == u"1,60,100,Quavrel"; }, 10))
        << VariableInEngineMIDITrigger(QStringLiteral("MIDI Value")).toStdString();

    engine.terminate();
    EXPECT_TRUE(engine.waitForFinished(10000));
    Platform::MIDIInterface::Install(nullptr);
    MIDISender::ResetForTesting();
}
