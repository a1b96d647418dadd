// The music player the tokens ask about: on this system any player that speaks MPRIS on the
// session bus (the first "org.mpris.MediaPlayer2.*" name). Calls wait for the player's answer
// for at most two seconds.
#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QVariantMap>

namespace Platform
{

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

    // The MPRIS player on the session bus unless a test installed another.
    static MusicPlayer& Current();
    // nullptr restores the session-bus player.
    static void Install(std::shared_ptr<MusicPlayer> player);
};

} // namespace Platform
