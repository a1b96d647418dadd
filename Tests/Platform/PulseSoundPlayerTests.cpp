#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>

#include "OutsidePrograms.h"
#include "Platform/Pulse/PulseConnection.h"
#include "Platform/Pulse/PulseSoundPlayer.h"
#include "PrivatePulseServer.h"

using TestSupport::OutsideProgram;

namespace
{
QByteArray Resource(const char* name)
{
    QFile file(QStringLiteral(":/Sounds/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PulseSoundPlayerTest, UploadsOnceAndPlaysOnAPrivateServer)
{
    TestSupport::PrivatePulseServer server;
    ASSERT_TRUE(server) << server.Error().toStdString();
    auto player = Platform::PulseSoundPlayer::Connect(server.Address());
    ASSERT_TRUE(player) << player.error().toStdString();

    const QVResult<uint32_t> tick = player.value()->Create(QStringLiteral("RecordingTick.wav"), Resource("RecordingTick.wav"));
    ASSERT_TRUE(tick) << tick.error().toStdString();
    const QVResult<uint32_t> copied = player.value()->Create(QStringLiteral("Copied.wav"), Resource("Copied.wav"));
    ASSERT_TRUE(copied);
    EXPECT_NE(tick.value(), copied.value());
    EXPECT_TRUE(player.value()->Play(tick.value()));
    EXPECT_TRUE(player.value()->Play(copied.value()));

    // The server's own tool sees both in its sample cache.
    QProcess pactl;
    pactl.start(OutsideProgram("pactl"), {QStringLiteral("-s"), server.Address(), QStringLiteral("list"),
                                          QStringLiteral("samples"), QStringLiteral("short")});
    ASSERT_TRUE(pactl.waitForFinished(10000));
    const QString samples = QString::fromUtf8(pactl.readAllStandardOutput());
    EXPECT_TRUE(samples.contains(QStringLiteral("RecordingTick.wav")) && samples.contains(QStringLiteral("Copied.wav")))
        << samples.toStdString();

    // What is not a WAV, and an id never made, fail clearly.
    EXPECT_FALSE(player.value()->Create(QStringLiteral("x.wav"), QByteArray("RIFF....WAVEjunk")));
    EXPECT_FALSE(player.value()->Play(99));
}

TEST(PulseSoundPlayerTest, NoServerOrASilentOneFailsClearly)
{
    const auto player = Platform::PulseSoundPlayer::Connect(QStringLiteral("unix:/nonexistent/pulse-socket"));
    ASSERT_FALSE(player);
    EXPECT_TRUE(player.error().startsWith(QStringLiteral("No sound server answers")));

    // A socket that takes the connection and never speaks must not hold the caller.
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(QDir::tempPath() + QStringLiteral("/silent-pulse")));
    Platform::PulseConnection::SetAnswerTime(0.2);
    const auto stuck = Platform::PulseSoundPlayer::Connect(QStringLiteral("unix:") + silent.fullServerName());
    Platform::PulseConnection::SetAnswerTime(5);
    ASSERT_FALSE(stuck);
    EXPECT_EQ(stuck.error(), QStringLiteral("No sound server answers: it did not answer in time"));
}
} // namespace
