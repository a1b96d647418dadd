// The music and movie control actions through the real executor, against test players of our
// own on the private bus (GLib programs that speak MPRIS and report each call they receive).
// A case that must send nothing is followed by a marker command, whose call proves that nothing
// came before it.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>

#include "Actions/Media/AQuickTimePlayerControl.h"
#include "Actions/Media/AiTunesControl.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "Platform/SessionBus.h"
#include "TestMediaPlayer.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

using TestSupport::RunMainLoopUntil;

namespace
{

QVariantMap Music(const char* command, const QString& argument = QString())
{
    return {{"MacroActionType", "iTunesControl"}, {"Command", command}, {"Argument", argument}};
}

QVariantMap Movie(const char* command, const QString& argument = QString())
{
    return {{"MacroActionType", "QuickTimePlayerControl"}, {"Command", command}, {"Argument", argument}};
}

// The track whose title a name must match exactly, beside near misses.
const QString kQuotedTitle = QStringLiteral("Say \"Hi\" \\ there");

QJsonObject MusicState()
{
    return QJsonObject{
        {"volume", 0.5},
        {"status", "Paused"},
        {"tracks", QJsonArray{QJsonArray{1, "Say \"Hi\" there"}, QJsonArray{2, kQuotedTitle},
                              QJsonArray{3, "Say \"Hi\" \\\\ there"}}},
        {"playlists",
         QJsonArray{QJsonArray{1, "Road"}, QJsonArray{2, "Road Trip"}, QJsonArray{3, "Road Trip"}}},
    };
}

// Numbers to six places, so that a volume of 0.6 reads as such however it was summed.
QStringList Texts(const std::vector<TestMediaPlayer::Call>& calls)
{
    QStringList texts;
    for (const TestMediaPlayer::Call& call : calls)
    {
        QStringList arguments;
        for (const QJsonValue& argument : call.arguments)
            arguments << (argument.isDouble() ? QString::number(argument.toDouble(), 'g', 6)
                                              : u'"' + argument.toString() + u'"');
        texts << call.method + u'(' + arguments.join(QStringLiteral(", ")) + u')';
    }
    return texts;
}

bool SetPlayerState(const QString& name, const QJsonObject& state)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.mpris.MediaPlayer2.") + name, QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("com.tollmere.quavrel.TestPlayer"), QStringLiteral("SetState"));
    call << QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
    return Platform::SessionBus().call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

class MediaPlayerControlRun : public VariableActionFixture
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        VariableActionFixture::SetUp();
        QVPreferences::Remove(QVPreferences::kMusicPlayerBusNameID);
        QVPreferences::Remove(QVPreferences::kMoviePlayerBusNameID);
    }
    void TearDown() override
    {
        QVPreferences::Remove(QVPreferences::kMusicPlayerBusNameID);
        QVPreferences::Remove(QVPreferences::kMoviePlayerBusNameID);
        VariableActionFixture::TearDown();
    }

    // Runs the action, then a marker (music Stop) once it has ended; the calls before the
    // marker's and the action's failure.
    std::pair<QStringList, std::optional<QString>> RunWithMarker(TestMediaPlayer& player,
                                                                 const QVariantMap& action)
    {
        player.ClearCalls();
        const std::optional<QString> failure = RunAction(action);
        EXPECT_FALSE(RunAction(Music("Stop")));
        EXPECT_TRUE(RunMainLoopUntil(
            [&] { return !player.Calls().empty() && player.Calls().back().method == u"Stop"; }, 10));
        QStringList calls = Texts(player.Calls());
        if (!calls.isEmpty())
            calls.removeLast();
        return {calls, failure};
    }
};

TEST_F(MediaPlayerControlRun, MusicCommandsReachThePlayerAsItsOwnCalls)
{
    TestMediaPlayer player;
    ASSERT_TRUE(player.Start(QStringLiteral("quavreltest"), MusicState()));
    const QString player_ = QStringLiteral("org.mpris.MediaPlayer2.Player");
    const struct
    {
        const char* command;
        QString argument;
        QStringList calls;
        const char* failure;
    } cases[] = {
        {"PlayPause", {}, {"PlayPause()"}, nullptr},
        {"Stop", {}, {"Stop()"}, nullptr},
        {"Pause", {}, {"Pause()"}, nullptr},
        {"NextTrack", {}, {"Next()"}, nullptr},
        {"BackTrack", {}, {"Previous()"}, nullptr},
        {"Rewind", {}, {"Seek(-1e+07)"}, nullptr},
        {"FastForward", {}, {"Seek(1e+07)"}, nullptr},
        {"IncreaseVolume", {}, {"Set(\"" + player_ + "\", \"Volume\", 0.6)"}, nullptr},
        // Back from the 0.6 just set.
        {"DecreaseVolume", {}, {"Set(\"" + player_ + "\", \"Volume\", 0.5)"}, nullptr},
        {"SetVolume", "50+5", {"Set(\"" + player_ + "\", \"Volume\", 0.55)"}, nullptr},
        {"SetVolume", "abc", {}, "Music Control failed to evaluate abc"},
        // The name reaches the player as a string: quote and backslash stay, nothing is escaped.
        {"PlayNamedTrack",
         kQuotedTitle,
         {"GoTo(\"/org/quavrel/track/2\", \"" + kQuotedTitle + "\")", "Play()"},
         nullptr},
        {"PlayNamedPlaylist",
         "Road Trip",
         {"ActivatePlaylist(\"/org/quavrel/playlist/2\", \"Road Trip\")"},
         nullptr},
        // No such track or playlist: the player is not told to do anything, and that is no failure.
        {"PlayNamedTrack", "Say", {}, nullptr},
        {"PlayNamedPlaylist", "road trip", {}, nullptr},
        {"PlayRandomTrack", {}, {}, "PlayRandomTrack is not available on this system"},
        {"PlayRandomPlaylistTrack", "Road", {}, "PlayRandomPlaylistTrack is not available on this system"},
        {"IncreaseRating", {}, {}, "IncreaseRating is not available on this system"},
        {"DecreaseRating", {}, {}, "DecreaseRating is not available on this system"},
        {"SetRating", "80", {}, "SetRating is not available on this system"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.command) + " " + c.argument.toStdString());
        const auto [calls, failure] = RunWithMarker(player, Music(c.command, c.argument));
        EXPECT_EQ(calls.join(u'\n').toStdString(), c.calls.join(u'\n').toStdString());
        EXPECT_EQ(failure.value_or(QString()).toStdString(), c.failure ? c.failure : "");
    }
}

TEST_F(MediaPlayerControlRun, MovieCommandsFollowTheMoviePlayersRules)
{
    TestMediaPlayer player;
    ASSERT_TRUE(player.Start(QStringLiteral("quavrelmovie"),
                             {{"volume", 0.5}, {"status", "Playing"}, {"frameRate", 25}}));
    const QString volume = QStringLiteral("Set(\"org.mpris.MediaPlayer2.Player\", \"Volume\", %1)");
    const struct
    {
        QJsonObject state;
        const char* command;
        QString argument;
        QStringList calls;
        const char* failure;
    } cases[] = {
        {{}, "Play", {}, {"Play()"}, nullptr},
        {{{"status", "Playing"}}, "PlayPause", {}, {"Pause()"}, nullptr},
        {{{"status", "Paused"}}, "PlayPause", {}, {"Play()"}, nullptr},
        {{{"status", "Stopped"}}, "PlayPause", {}, {"Play()"}, nullptr},
        {{}, "Pause", {}, {"Pause()"}, nullptr},
        // Frames at 25 a second: 6 frames are 0.24 s.
        {{}, "StepForward", "2*3", {"Seek(240000)"}, nullptr},
        {{}, "StepBackward", "5", {"Seek(-200000)"}, nullptr},
        {{}, "StepForward", "junk", {}, "Quick Time Player Control failed to evaluate junk"},
        {{{"volume", 0.95}}, "IncreaseVolume", {}, {volume.arg(1)}, nullptr},
        {{{"volume", 0.5}}, "IncreaseVolume", {}, {volume.arg(0.6)}, nullptr},
        {{{"volume", 0}}, "IncreaseVolume", {}, {volume.arg(0.1)}, nullptr},
        {{{"volume", 0.05}}, "DecreaseVolume", {}, {volume.arg(0)}, nullptr},
        {{{"volume", 1}}, "DecreaseVolume", {}, {volume.arg(0.9)}, nullptr},
        {{{"volume", 0.5}}, "DecreaseVolume", {}, {volume.arg(0.4)}, nullptr},
        // A volume that is no number is not changed, and the player's nonsense is no failure.
        {{{"volume", "loud"}}, "IncreaseVolume", {}, {}, nullptr},
        // The integer the text starts with, not its calculation.
        {{}, "SetVolume", "50+5", {volume.arg(0.5)}, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.command) + " " + c.argument.toStdString() + " " +
                     QJsonDocument(c.state).toJson(QJsonDocument::Compact).toStdString());
        if (!c.state.isEmpty())
        {
            ASSERT_TRUE(SetPlayerState(QStringLiteral("quavrelmovie"), c.state));
        }
        const auto [calls, failure] = RunWithMarker(player, Movie(c.command, c.argument));
        EXPECT_EQ(calls.join(u'\n').toStdString(), c.calls.join(u'\n').toStdString());
        EXPECT_EQ(failure.value_or(QString()).toStdString(), c.failure ? c.failure : "");
    }
}

TEST_F(MediaPlayerControlRun, APlayerWithoutWhatACommandNeedsFailsItClearly)
{
    // Named by the preferences, so the full player started first is passed over.
    TestMediaPlayer full;
    ASSERT_TRUE(full.Start(QStringLiteral("aaafull"), MusicState()));
    TestMediaPlayer bare;
    ASSERT_TRUE(bare.Start(QStringLiteral("bare"), {{"volume", 0.5}}));
    QVPreferences::Set(QVPreferences::kMusicPlayerBusNameID, QStringLiteral("bare"));
    QVPreferences::Set(QVPreferences::kMoviePlayerBusNameID, QStringLiteral("bare"));
    const struct
    {
        QVariantMap action;
        const char* failure;
    } cases[] = {
        {Music("PlayNamedTrack", kQuotedTitle),
         "PlayNamedTrack is not available on this system: the player has no track list"},
        {Music("PlayNamedPlaylist", "Road Trip"),
         "PlayNamedPlaylist is not available on this system: the player offers no playlists"},
        {Movie("StepForward", "1"),
         "StepForward is not available on this system: the player gives no frame rate for the track"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.failure);
        const auto [calls, failure] = RunWithMarker(bare, c.action);
        EXPECT_EQ(calls, QStringList());
        EXPECT_EQ(failure.value_or(QString()).toStdString(), c.failure);
    }
    EXPECT_TRUE(full.Calls().empty());
}

TEST_F(MediaPlayerControlRun, WithNoPlayerTheCommandCompletesAndTheLogSaysSoOnce)
{
    // Each run starts the log afresh.
    qsizetype told = 0;
    const auto run = [&](const QVariantMap& action)
    {
        const std::optional<QString> failure = RunAction(action);
        told += TestSupport::LogLines().filter(QStringLiteral("No media player is running")).size();
        return failure;
    };
    // A player of another name is no player for a preference that names one.
    TestMediaPlayer other;
    ASSERT_TRUE(other.Start(QStringLiteral("other")));
    QVPreferences::Set(QVPreferences::kMusicPlayerBusNameID, QStringLiteral("vlc"));
    EXPECT_EQ(run(Music("PlayPause")), std::nullopt);
    EXPECT_EQ(run(Music("SetVolume", "10")), std::nullopt);
    other.Stop();
    QVPreferences::Remove(QVPreferences::kMusicPlayerBusNameID);
    EXPECT_EQ(run(Movie("Play")), std::nullopt);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(other.Calls().empty());
}

TEST_F(MediaPlayerControlRun, APlayerThatQuitAndStartedAgainIsFoundUnderItsNewOwner)
{
    // The first command learns the player's owner; the second goes to whoever owns the name then.
    QVPreferences::Set(QVPreferences::kMusicPlayerBusNameID, QStringLiteral("again"));
    {
        TestMediaPlayer first;
        ASSERT_TRUE(first.Start(QStringLiteral("again")));
        EXPECT_EQ(RunAction(Music("NextTrack")), std::nullopt);
        ASSERT_TRUE(first.WaitForCalls(1));
        EXPECT_EQ(Texts(first.Calls()), QStringList{"Next()"});
    }
    TestMediaPlayer second;
    ASSERT_TRUE(second.Start(QStringLiteral("again")));
    EXPECT_EQ(RunAction(Music("BackTrack")), std::nullopt);
    ASSERT_TRUE(second.WaitForCalls(1));
    EXPECT_EQ(Texts(second.Calls()), QStringList{"Previous()"});
}

TEST(MediaPlayerControl, TheCommandIsRequiredAndTheArgumentIsOptional)
{
    const struct
    {
        QVariantMap stored;
        bool loads;
    } cases[] = {
        {{{"MacroActionType", "iTunesControl"}, {"Command", "SetVolume"}}, true},
        {{{"MacroActionType", "iTunesControl"}, {"Argument", "5"}}, false},
        {{{"MacroActionType", "iTunesControl"}, {"Command", "setvolume"}}, false},
        {{{"MacroActionType", "iTunesControl"}, {"Command", qint64(13)}}, false},
        {{{"MacroActionType", "QuickTimePlayerControl"},
          {"Command", "StepBackward"},
          {"Argument", qint64(3)}},
         true},
        {{{"MacroActionType", "QuickTimePlayerControl"}, {"Command", "PlayRandomTrack"}}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.stored).toStdString());
        if (!c.loads)
        {
            EXPECT_THROW(Load(c.stored), XException);
            continue;
        }
        const std::unique_ptr<HBaseAction> action = Load(c.stored);
        ASSERT_TRUE(action);
        QVariantMap saved;
        action->SaveToDictionary(saved);
        EXPECT_EQ(saved.value("Command"), c.stored.value("Command"));
        EXPECT_EQ(saved.value("Argument").typeId(), QMetaType::QString);
        EXPECT_EQ(saved.value("Argument").toString(), QString());
    }
}

TEST(MediaPlayerControl, TitlesSayMusicAndFillInTheArgument)
{
    const struct
    {
        QVariantMap stored;
        const char* description;
        const char* title;
    } cases[] = {
        {Music("PlayPause"), "Music Play/Pause", "Music Play/Pause"},
        {Music("PlayNamedTrack", "Blue"), "Music Play Track “Blue”", "Music Play Named Track"},
        {Music("SetVolume", "40+2"), "Music Set Volume to 40+2", "Music Set Volume"},
        {Music("SetRating", "60"), "Music Set Rating to ★★★", "Music Set Rating"},
        {Music("IncreaseVolume"), "Music Increase Volume by 10%", "Music Increase Volume"},
        {Movie("StepForward", "12 frames"), "Movie Player Step Forward 12 Frames",
         "Movie Player Step Forward"},
        {Movie("SetVolume", "50+5"), "Movie Player Set Volume to 50%", "Movie Player Set Volume"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        const std::unique_ptr<HBaseAction> action = Load(c.stored);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->InternalGetActionDescriptionString().toStdString(), c.description);
        EXPECT_EQ(action->GetNewActionTitle().toStdString(), c.title);
    }
}

TEST(MediaPlayerControl, SearchingFindsTheArgumentOnlyOfCommandsThatTakeOne)
{
    const struct
    {
        QVariantMap stored;
        bool found;
    } cases[] = {
        {Music("PlayNamedPlaylist", "Zebra"), true},
        {Music("SetRating", "Zebra"), true},
        {Music("PlayPause", "Zebra"), false},
        {Movie("SetVolume", "Zebra"), true},
        {Movie("Pause", "Zebra"), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.stored).toStdString());
        const std::unique_ptr<HBaseAction> action = Load(c.stored);
        ASSERT_TRUE(action);
        StringSearchee searchee;
        action->AddMatchStrings(searchee);
        const auto& elements = searchee.Elements();
        EXPECT_EQ(std::count(elements.begin(), elements.end(),
                             StringSearchee::Element(StringSearchee::Kind::kText, QStringLiteral("Zebra"))),
                  c.found ? 1 : 0);
    }
}

} // namespace
