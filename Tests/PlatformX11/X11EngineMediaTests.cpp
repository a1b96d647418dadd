// The engine program on a private X server and a pulse server of the test's own (its address in
// the engine's environment, where any pulse client looks), started on a macro file python3's
// plistlib wrote. A hot key pressed through XTest plays an Ogg file on the output "two" and the
// bus runs the rest: the sound and the speech are recorded from the outputs' monitors with
// parec, as another client of the server hears them, and pactl reads the devices afterwards.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "LogTestSupport.h"
#include "MonitorRecording.h"
#include "OutsidePrograms.h"
#include "PrivatePulseServer.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"
#include "X11TestKeyboard.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::EngineMacroRuns;
using TestSupport::EngineOnX11;
using TestSupport::Heard;
using TestSupport::HeardIn;
using TestSupport::MonitorRecording;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{
QString UIDInX11EngineMedia(int n)
{
    return QStringLiteral("3ED1A000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QString PactlInX11EngineMedia(const QString& server, const QStringList& arguments)
{
    QProcess pactl;
    pactl.start(OutsideProgram("pactl"), QStringList{QStringLiteral("-s"), server} + arguments);
    pactl.waitForFinished(10000);
    return QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
}

// espeak-ng's own program's samples for the sentence, as the macro speaks it.
QByteArray EspeakReference(const QString& text)
{
    const QString wav = QDir::tempPath() + QStringLiteral("/media-reference.wav");
    QProcess espeak;
    espeak.start(OutsideProgram("espeak-ng"),
                 {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"), QStringLiteral("260"),
                  QStringLiteral("-w"), wav, text});
    if (!espeak.waitForFinished(20000) || espeak.exitCode() != 0)
        return {};
    QFile file(wav);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("data");
    return data < 0 ? QByteArray() : bytes.mid(data + 8);
}

::testing::AssertionResult LoggedInX11EngineMedia(const QString& line, double seconds = 30)
{
    if (RunMainLoopUntil([&] { return TestSupport::LogLines().contains(line); }, seconds))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the engine did not log \"" << line.toStdString() << "\":\n"
                                         << TestSupport::LogLines().join('\n').toStdString();
}

void ExecuteInX11EngineMedia(int n)
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"),
                                          QVariantMap{{QStringLiteral("UID"), UIDInX11EngineMedia(n)}});
}
} // namespace

TEST(X11EngineMedia, PlaysSpeaksAndSetsTheOutputsOfTheServerItIsGiven)
{
    QV_PRIVATE_X_SERVER(display, true);
    QV_REQUIRE_PRIVATE_BUS();
    TestSupport::PrivatePulseServer server({QStringLiteral("one"), QStringLiteral("two")});
    if (!server)
        GTEST_SKIP() << server.Error().toStdString();
    PactlInX11EngineMedia(server.Address(), {QStringLiteral("set-default-sink"), QStringLiteral("one")});

    const QString macros = QDir::temp().filePath(QStringLiteral("MediaMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-media-macros.py")), macros,
                  TestSupport::Fixture(QStringLiteral("Media/tone-3s.ogg"))});
    ASSERT_TRUE(python.waitForFinished(20000) && python.exitCode() == 0) << python.readAllStandardError().toStdString();

    EngineOnX11 engine;
    engine.AddEnvironment(QStringLiteral("PULSE_SERVER"), server.Address());
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = macros}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    EXPECT_TRUE(TestSupport::LogLines().contains(QStringLiteral("Interface sounds: pulse")));
    EngineMacroRuns runs;

    // Command-Option-P: the 3 s tone (a sine at half the full level) on "two", at its own level.
    {
        MonitorRecording two(server.Address(), QStringLiteral("two"));
        ASSERT_TRUE(two.Started());
        // The monitor is giving samples before the key is pressed, so the start is recorded.
        ASSERT_TRUE(two.WaitFor(0.1));
        X11TestClient keyboard(display);
        ASSERT_TRUE(keyboard.Ok());
        FakeKeys(keyboard, {{KEY_LEFTCTRL, true}, {KEY_LEFTALT, true}, {KEY_P, true}, {KEY_P, false},
                            {KEY_LEFTALT, false}, {KEY_LEFTCTRL, false}});
        ASSERT_TRUE(runs.WaitFor(QStringLiteral("Play Tone")));
        const Heard tone = two.UntilQuietAfterSound(0.3);
        EXPECT_NEAR(tone.Seconds(), 3.0, 0.1);
        // Vorbis and the server's resampling overshoot a sine's peak (by up to 11 % seen); a wrong
        // level (muted, doubled, halved) is far outside.
        EXPECT_NEAR(tone.peak, 16383, 2500);
        // Played to the end before the next action ran.
        EXPECT_TRUE(LoggedInX11EngineMedia(QStringLiteral("Log: Tone played")));
    }

    // The sentence on the default output "one", as long as espeak-ng's own program makes it.
    {
        const QString sentence = QStringLiteral("Hello from Quavrel");
        const Heard reference = HeardIn(EspeakReference(sentence));
        ASSERT_GT(reference.Seconds(), 0.3);
        MonitorRecording one(server.Address(), QStringLiteral("one"));
        ASSERT_TRUE(one.Started());
        ASSERT_TRUE(one.WaitFor(0.1));
        ExecuteInX11EngineMedia(11);
        ASSERT_TRUE(runs.WaitFor(QStringLiteral("Speak")));
        const Heard spoken = one.UntilQuietAfterSound(0.5);
        EXPECT_NEAR(spoken.Seconds(), reference.Seconds(), 0.05);
        EXPECT_TRUE(LoggedInX11EngineMedia(QStringLiteral("Log: Spoken")));
    }

    // "TWO" becomes the default output, which then gets the volume and a toggled mute; "one" is
    // muted by name; an output that is not there fails without stopping the macro.
    ExecuteInX11EngineMedia(12);
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Devices")));
    ASSERT_TRUE(LoggedInX11EngineMedia(QStringLiteral("Log: Devices set")));
    const QString address = server.Address();
    EXPECT_EQ(PactlInX11EngineMedia(address, {QStringLiteral("get-default-sink")}), QStringLiteral("two"));
    EXPECT_TRUE(PactlInX11EngineMedia(address, {QStringLiteral("get-sink-volume"), QStringLiteral("two")})
                    .contains(QLatin1String(" 40%")));
    EXPECT_TRUE(PactlInX11EngineMedia(address, {QStringLiteral("get-sink-volume"), QStringLiteral("one")})
                    .contains(QLatin1String(" 100%")));
    EXPECT_EQ(PactlInX11EngineMedia(address, {QStringLiteral("get-sink-mute"), QStringLiteral("two")}),
              QStringLiteral("Mute: yes"));
    EXPECT_EQ(PactlInX11EngineMedia(address, {QStringLiteral("get-sink-mute"), QStringLiteral("one")}),
              QStringLiteral("Mute: yes"));
    EXPECT_FALSE(TestSupport::LogLines()
                     .filter(QRegularExpression(QStringLiteral("failed: Set Output failed with device not found$")))
                     .isEmpty())
        << TestSupport::LogLines().join('\n').toStdString();
    // No stream of the engine's is left on the server.
    EXPECT_EQ(PactlInX11EngineMedia(address, {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}),
              QString());
    ASSERT_TRUE(engine.Quit());
}
