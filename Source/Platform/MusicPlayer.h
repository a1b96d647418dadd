// The music player the tokens ask about: on this system any player that speaks MPRIS on the
// session bus (the first "org.mpris.MediaPlayer2.*" name). Calls wait for the player's answer
// for at most two seconds.
//
// Control sends commands to a player without blocking: each step is an asynchronous call that
// waits at most two seconds for its reply, and the caller hears the outcome once, on the main
// thread. The player's name is resolved to its current owner first and every step goes to that
// owner, so a command's steps all reach one program and a reply can come from no other. What
// the player answers is type-checked; its lists are read up to 10,000 entries.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QVariantMap>

namespace Platform
{

// One command for a player.
struct MediaControl
{
    enum class Kind
    {
        PlayPause,   // the player's own toggle
        PlayOrPause, // Pause when the status is "Playing", else Play
        Play,
        Pause,
        Stop,
        Next,
        Previous,
        Seek,         // by `number` seconds, negative back
        SeekFrames,   // by `number` frames at the track's frame rate
        SetVolume,    // to `number`, 0 to 1
        ChangeVolume, // to volumeChange(the current volume)
        PlayPlaylist, // the first playlist whose name is `name`
        PlayTrack,    // the first track of the track list whose title is `name`
    };
    Kind kind = Kind::PlayPause;
    double number = 0;
    QString name;
    std::function<double(double)> volumeChange;
};

struct MediaControlResult
{
    enum class Status
    {
        Done,         // every step was answered
        NoPlayer,     // no such player on the bus
        NotAvailable, // the player lacks what the command needs (an optional interface, a frame rate)
        PlayerError,  // the player answered an error, did not answer in time, or answered nonsense
    };
    Status status = Status::Done;
    QString detail;
};

class MusicPlayer
{
public:
    virtual ~MusicPlayer() = default;

    // Whether a player runs.
    virtual bool IsRunning();
    // "Playing", "Paused" or "Stopped"; nullopt when the player does not answer.
    virtual std::optional<QString> PlaybackStatus();
    // The current track's metadata (MPRIS "xesam:…" and "mpris:…" keys); nullopt when the
    // player does not answer.
    virtual std::optional<QVariantMap> Metadata();

    using ControlDone = std::function<void(const MediaControlResult&)>;
    // Main thread. Sends `control` to "org.mpris.MediaPlayer2.<busName>", or to the first player
    // on the bus when `busName` is empty; `done` is called exactly once, later, on the main
    // thread (never from within this call).
    virtual void Control(const QString& busName, const MediaControl& control, ControlDone done);

    // The MPRIS player on the session bus unless a test installed another.
    static MusicPlayer& Current();
    // nullptr restores the session-bus player.
    static void Install(std::shared_ptr<MusicPlayer> player);
};

} // namespace Platform
