// What the two player-control actions share: one command sent to a player over the bus, whose
// reply (or the lack of one) completes the action. The player's own errors do not fail the
// action, as a script run against the player would not; a player that lacks what the command
// needs does, and no player on the bus completes it with one line in the log.
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "Platform/MusicPlayer.h"
#include "Utility/Scheduling/ThreadFinished.h"

class HBaseAction;

class MediaPlayerCommand
{
public:
    MediaPlayerCommand() = default;
    ~MediaPlayerCommand();
    // A copy holds no command.
    MediaPlayerCommand(const MediaPlayerCommand&) {}
    MediaPlayerCommand& operator=(const MediaPlayerCommand&) = delete;

    // Main thread. Sends `control` to the player named by the preference's value (empty: the
    // first player on the bus); `commandName` names the command in a failure.
    void Send(const QString& busName, const Platform::MediaControl& control, const QString& commandName);
    // True once the player answered; a failure it brought is reported on `action` then.
    bool IsCompleted(HBaseAction& action);
    void Abandon();

private:
    struct Outcome
    {
        std::optional<QString> failure;
    };
    ThreadFinishedActionToken mToken;
    std::shared_ptr<Outcome> mOutcome;
};
