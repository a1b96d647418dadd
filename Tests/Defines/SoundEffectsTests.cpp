#include <gtest/gtest.h>

#include "Defines/QVPreferences.h"
#include "Defines/QVSound.h"
#include "Defines/SoundEffects.h"
#include "LogTestSupport.h"
#include "Platform/Clock.h"
#include "Platform/SoundPlayer.h"
#include "TestSupport.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
class SoundEffectsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SoundEffects::ResetForTesting();
        Platform::SoundPlayer::Install(mPlayer);
        QVPreferences::Remove(QVPreferences::kSilenceRecordingSoundsID);
    }
    void TearDown() override
    {
        Platform::SoundPlayer::Install(nullptr);
        SoundEffects::ResetForTesting();
        QVPreferences::Remove(QVPreferences::kSilenceRecordingSoundsID);
    }
    std::vector<QString> Strings(std::initializer_list<const char*> names)
    {
        std::vector<QString> out;
        for (const char* name : names)
            out.push_back(QString::fromLatin1(name));
        return out;
    }
    std::shared_ptr<Platform::SimulatedSoundPlayer> mPlayer = std::make_shared<Platform::SimulatedSoundPlayer>();
};

TEST_F(SoundEffectsTest, PreloadsAfterOneSecondThenEveryThreeTenths)
{
    TestSupport::ScopedTestClock clock;
    SoundEffects::PreloadAll();
    clock->Advance(0.99);
    EXPECT_TRUE(mPlayer->created.empty());
    clock->Advance(0.01);
    EXPECT_EQ(mPlayer->created, Strings({"RecordingTick.wav"}));
    clock->Advance(0.29);
    EXPECT_EQ(mPlayer->created.size(), 1u);
    clock->Advance(0.01 + 0.3 * 3);
    EXPECT_EQ(mPlayer->created,
              Strings({"RecordingTick.wav", "RecordingTock.wav", "Received.wav", "SendComplete.wav", "Copied.wav"}));
    clock->Advance(10);
    EXPECT_EQ(mPlayer->created.size(), 5u);
    EXPECT_TRUE(mPlayer->played.empty());
    // Made ready once: playing reuses it.
    SoundEffects::Play(SoundEffect::SendComplete);
    EXPECT_EQ(mPlayer->created.size(), 5u);
    EXPECT_EQ(mPlayer->played, Strings({"SendComplete.wav"}));
}

TEST_F(SoundEffectsTest, TicksPreloadEvenWhenSilenced)
{
    QVPreferences::SetBoolean(QVPreferences::kSilenceRecordingSoundsID, true);
    RecordingUtils::PlayTick(false, true);
    EXPECT_EQ(mPlayer->created, Strings({"RecordingTick.wav", "RecordingTock.wav"}));
    RecordingUtils::PlayTick(true, false);
    EXPECT_TRUE(mPlayer->played.empty());
    QVPreferences::SetBoolean(QVPreferences::kSilenceRecordingSoundsID, false);
    RecordingUtils::PlayTick(true, false);
    RecordingUtils::PlayTick(false, false);
    EXPECT_EQ(mPlayer->played, Strings({"RecordingTock.wav", "RecordingTick.wav"}));
}

TEST_F(SoundEffectsTest, MissingResourceIsSilentAndTriedAgain)
{
    int reads = 0;
    bool present = false;
    SoundEffects::SetResourceReaderForTesting([&](const QString& name) -> std::optional<QByteArray> {
        ++reads;
        if (!present)
            return std::nullopt;
        QFile file(QStringLiteral(":/Sounds/") + name);
        return file.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(file.readAll()) : std::nullopt;
    });
    SoundEffects::Play(SoundEffect::Copied);
    SoundEffects::Play(SoundEffect::Copied);
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(mPlayer->played.empty());
    present = true;
    SoundEffects::Play(SoundEffect::Copied);
    EXPECT_EQ(mPlayer->played, Strings({"Copied.wav"}));
    // Out of the table: the first effect's sound.
    EXPECT_EQ(SoundEffects::ResourceName(static_cast<SoundEffect>(9)), QStringLiteral("RecordingTick.wav"));
}

TEST_F(SoundEffectsTest, WithoutAPlayerSaysSoOnce)
{
    Platform::SoundPlayer::Install(nullptr);
    ScopedLogPreferences log({});
    SoundEffects::Play(SoundEffect::Received);
    SoundEffects::Play(SoundEffect::Copied);
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Interface sounds are not available on this system")).size(), 1);
}

TEST_F(SoundEffectsTest, HeldSoundLivesUntilOneSecondAfterItsEnd)
{
    TestSupport::ScopedTestClock clock;
    QFile file(QStringLiteral(":/Sounds/Received.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::shared_ptr<QVSound> sound = QVSound::FromWAV(QStringLiteral("Received.wav"), file.readAll());
    ASSERT_TRUE(sound);
    EXPECT_NEAR(sound->Duration(), 0.12, 0.001);
    const std::weak_ptr<QVSound> watch = sound;
    qvr::playAsyncronouslyAndHoldUntilFinished(sound);
    sound.reset();
    EXPECT_EQ(mPlayer->played, Strings({"Received.wav"}));
    clock->Advance(1.11);
    ASSERT_FALSE(watch.expired());
    EXPECT_TRUE(watch.lock()->IsPlaying());
    clock->Advance(0.02);
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(QVSound::FromWAV(QStringLiteral("x"), QByteArray("not a sound")));
}

TEST(RecordingUtilsTest, BlinkFollowsATriangleWave)
{
    const struct
    {
        double seconds;
        float fraction;
    } cases[] = {{1000, 0}, {1001, 1}, {1000.5, 0.5f}, {1001.5, 0.5f}, {1000.25, 0.25f}, {1001.75, 0.25f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_NEAR(RecordingUtils::BlinkFraction(c.seconds), c.fraction, 1e-6);
    }
    TestSupport::ScopedTestClock clock;
    // 2001-01-01 is an even number of seconds after 1970: the first blend colour.
    clock->SetAbsoluteTime(0);
    EXPECT_EQ(RecordingUtils::Current().rgba(), NamedColors::recordingBackgroundBlended(0).rgba());
    clock->SetAbsoluteTime(1);
    EXPECT_EQ(RecordingUtils::Current().rgba(), NamedColors::recordingBackgroundBlended(1).rgba());
}
} // namespace
