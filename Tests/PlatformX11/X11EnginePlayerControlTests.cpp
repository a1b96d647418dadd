// The engine program on a private X server and the private bus, started on a macro file python3's
// plistlib wrote, drives media players as a user's macros would: a hot key pressed through XTest
// runs every music command against the test's GLib player, the bus runs every movie command
// against a Qt player this test process serves, and the four kinds of MIDI message go out from
// the engine's own source, read back by a sequencer client of the test's where /dev/snd/seq
// opens (elsewhere the engine reports that MIDI is not available, and sends nothing).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <mutex>

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>

#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "Platform/ALSA/ALSAMIDIInterface.h"
#include "Platform/SessionBus.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestMediaPlayer.h"
#include "TestSupport.h"
#include "X11TestClient.h"
#include "X11TestKeyboard.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::EngineMacroRuns;
using TestSupport::EngineOnX11;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

QString UIDInX11EnginePlayers(int n)
{
    return QStringLiteral("3ED1B000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

::testing::AssertionResult LoggedInX11EnginePlayers(const QString& line, double seconds = 30)
{
    if (RunMainLoopUntil([&] { return TestSupport::LogLines().contains(line); }, seconds))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the engine did not log \"" << line.toStdString() << "\":\n"
                                         << TestSupport::LogLines().join('\n').toStdString();
}

// A movie player written with Qt, as the test process serves it on the private bus: its
// properties are read and set through Qt's own property export.
class QtMoviePlayer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
public:
    QStringList calls;
    QString status = QStringLiteral("Paused");
    double volume = 0.95;

    QString PlaybackStatus() const { return status; }
    double Volume() const { return volume; }
    void SetVolume(double value)
    {
        volume = value;
        calls << QStringLiteral("Volume %1").arg(value, 0, 'g', 6);
    }
    QVariantMap Metadata() const
    {
        return {{QStringLiteral("mpris:trackid"),
                 QVariant::fromValue(QDBusObjectPath("/org/quavrel/track/movie"))},
                {QStringLiteral("xesam:title"), QStringLiteral("Movie")},
                {QStringLiteral("xesam:frameRate"), 25.0}};
    }

public slots:
    void Play()
    {
        calls << QStringLiteral("Play");
        status = QStringLiteral("Playing");
    }
    void Pause()
    {
        calls << QStringLiteral("Pause");
        status = QStringLiteral("Paused");
    }
    void PlayPause() { calls << QStringLiteral("PlayPause"); }
    void Seek(qlonglong offset) { calls << QStringLiteral("Seek %1").arg(offset); }
};

QJsonObject MusicState()
{
    return QJsonObject{
        {"volume", 0.5},
        {"status", "Paused"},
        {"tracks", QJsonArray{QJsonArray{1, "Say \"Hi\" there"}, QJsonArray{2, "Say \"Hi\" \\ there"}}},
        {"playlists", QJsonArray{QJsonArray{1, "Road"}, QJsonArray{2, "Road Trip"}}},
    };
}

bool SequencerOpens()
{
    const int seq = open("/dev/snd/seq", O_RDWR | O_CLOEXEC);
    if (seq < 0)
        return false;
    close(seq);
    return true;
}

} // namespace

TEST(X11EnginePlayerControl, DrivesAGLibAndAQtPlayerAndSendsMIDIFromItsOwnSource)
{
    QV_PRIVATE_X_SERVER(display, true);
    QV_REQUIRE_PRIVATE_BUS();

    const QString macros = QDir::temp().filePath(QStringLiteral("PlayerMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"),
                 {TestSupport::Fixture(QStringLiteral("Engine/make-player-macros.py")), macros});
    ASSERT_TRUE(python.waitForFinished(20000) && python.exitCode() == 0)
        << python.readAllStandardError().toStdString();

    TestMediaPlayer music;
    ASSERT_TRUE(music.Start(QStringLiteral("glibplayer"), MusicState()));

    // The engine's source is subscribed to before the engine exists: the sequencer connects this
    // client to every port as it appears.
    const bool sequencer = SequencerOpens();
    if (!sequencer && qEnvironmentVariable("QV_REQUIRE_ALSA_SEQ") == u"1")
        FAIL() << "QV_REQUIRE_ALSA_SEQ=1, but the ALSA sequencer (/dev/snd/seq) does not open";
    std::shared_ptr<Platform::ALSAMIDIInterface> listener =
        sequencer ? Platform::ALSAMIDIInterface::Open() : nullptr;
    std::mutex mutex;
    QStringList heard;
    std::optional<int> input;
    if (listener)
    {
        const QVResult<int> opened = listener->OpenInput(
            [&](const QString& source, const uint8_t* bytes, size_t length)
            {
                if (source != QLatin1String("Quavrel"))
                    return;
                const std::lock_guard lock(mutex);
                heard << QString::fromLatin1(
                    QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(length)).toHex(' ').toUpper());
            });
        ASSERT_TRUE(opened) << opened.error().toStdString();
        input = *opened;
    }

    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = macros}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    EngineMacroRuns runs;

    // Command-Option-M: every music command, in the order the macro holds them.
    {
        X11TestClient keyboard(display);
        ASSERT_TRUE(keyboard.Ok());
        FakeKeys(keyboard, {{KEY_LEFTCTRL, true},
                            {KEY_LEFTALT, true},
                            {KEY_M, true},
                            {KEY_M, false},
                            {KEY_LEFTALT, false},
                            {KEY_LEFTCTRL, false}});
        ASSERT_TRUE(runs.WaitFor(QStringLiteral("Music")));
        ASSERT_TRUE(LoggedInX11EnginePlayers(QStringLiteral("Log: Music done")));
        const QString volume = QStringLiteral("Set(\"org.mpris.MediaPlayer2.Player\",\"Volume\",%1)");
        ASSERT_TRUE(music.WaitForCalls(13));
        EXPECT_EQ(
            music.CallTexts().join(u'\n').toStdString(),
            QStringList({"PlayPause()", "Stop()", "Seek(-10000000)", "Seek(10000000)", "Pause()", "Next()",
                         "Previous()", "GoTo(\"/org/quavrel/track/2\",\"Say \\\"Hi\\\" \\\\ there\")",
                         "Play()", "ActivatePlaylist(\"/org/quavrel/playlist/2\",\"Road Trip\")",
                         volume.arg(0.6), volume.arg(0.5), volume.arg(0.55)})
                .join(u'\n')
                .toStdString());
        const QStringList log = TestSupport::LogLines();
        for (const char* failure :
             {"PlayRandomTrack is not available on this system",
              "PlayRandomPlaylistTrack is not available on this system",
              "IncreaseRating is not available on this system",
              "DecreaseRating is not available on this system", "SetRating is not available on this system",
              "Music Control failed to evaluate abc"})
            EXPECT_EQ(log.filter(QLatin1String(failure) + QStringLiteral(" (macro “Music”")).size(), 1)
                << failure << "\n"
                << log.join('\n').toStdString();
    }

    // The movie commands, run over the bus, reach the Qt player, now the only one on the bus.
    music.Stop();
    {
        QtMoviePlayer movie;
        QDBusConnection bus = Platform::SessionBus();
        ASSERT_TRUE(
            bus.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), &movie,
                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.mpris.MediaPlayer2.qtplayer")));
        const auto unserve = qScopeGuard(
            [&]
            {
                bus.unregisterService(QStringLiteral("org.mpris.MediaPlayer2.qtplayer"));
                bus.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
            });
        XNotificationCenter::PostNotification(
            QStringLiteral("QV_ExecuteMacro"),
            QVariantMap{{QStringLiteral("UID"), UIDInX11EnginePlayers(11)}});
        ASSERT_TRUE(runs.WaitFor(QStringLiteral("Movie")));
        ASSERT_TRUE(LoggedInX11EnginePlayers(QStringLiteral("Log: Movie done")));
        // Played, then paused as it played; frames at 25 a second; up from 0.95 to full, down
        // from full to nine tenths; the volume text's own integer.
        EXPECT_EQ(movie.calls.join(u'\n').toStdString(),
                  QStringList({"Play", "Pause", "Pause", "Seek 240000", "Seek -200000", "Volume 1",
                               "Volume 0.9", "Volume 0.5"})
                      .join(u'\n')
                      .toStdString());
    }

    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"),
                                          QVariantMap{{QStringLiteral("UID"), UIDInX11EnginePlayers(12)}});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("MIDI")));
    ASSERT_TRUE(LoggedInX11EnginePlayers(QStringLiteral("Log: MIDI done")));
    const QStringList log = TestSupport::LogLines();
    if (listener)
    {
        EXPECT_TRUE(RunMainLoopUntil(
            [&]
            {
                const std::lock_guard lock(mutex);
                return heard.size() >= 4;
            },
            10));
        listener->CloseInput(*input);
        EXPECT_EQ(heard, QStringList({"9F 3C 3F", "81 3D 00", "B2 07 64", "90 3C 3F"}));
        EXPECT_EQ(log.filter(QStringLiteral("Send MIDI failed because the packet is not MIDI")).size(), 1)
            << log.join('\n').toStdString();
    }
    else
    {
        // Nothing can go out, and each message says so without stopping the macro.
        EXPECT_EQ(
            log.filter(QStringLiteral("Send MIDI failed: MIDI is not available on this system (macro “MIDI”"))
                .size(),
            5)
            << log.join('\n').toStdString();
    }
    ASSERT_TRUE(engine.Quit());
}

#include "X11EnginePlayerControlTests.moc"
