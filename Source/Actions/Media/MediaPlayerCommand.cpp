#include "Actions/Media/MediaPlayerCommand.h"

#include "Actions/Framework/HBaseAction.h"
#include "Platform/QVFormat.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// Said once while no player answers, and again only after one has been found since.
bool gToldNoPlayer = false;
} // namespace

MediaPlayerCommand::~MediaPlayerCommand()
{
    Abandon();
}

void MediaPlayerCommand::Send(const QString& busName, const Platform::MediaControl& control,
                              const QString& commandName)
{
    if (!mToken.IsFinished())
        QVAssertFailed("mToken == ThreadFinished::kNull");
    mOutcome = std::make_shared<Outcome>();
    const unsigned long long token = mToken.Start();
    Platform::MusicPlayer::Current().Control(
        busName, control,
        [outcome = mOutcome, token, commandName](const Platform::MediaControlResult& result)
        {
            using Status = Platform::MediaControlResult::Status;
            switch (result.status)
            {
            case Status::Done:
                gToldNoPlayer = false;
                break;
            case Status::NoPlayer:
                if (!gToldNoPlayer)
                    QVLog("always", "No media player is running");
                gToldNoPlayer = true;
                break;
            case Status::NotAvailable:
                gToldNoPlayer = false;
                outcome->failure =
                    QVFormat("%@ is not available on this system: %@", commandName, result.detail);
                break;
            case Status::PlayerError:
                gToldNoPlayer = false;
                QVLog("MediaPlayer", "The media player did not carry out %@: %@", commandName, result.detail);
                break;
            }
            ThreadFinished::Finished(token);
        });
}

bool MediaPlayerCommand::IsCompleted(HBaseAction& action)
{
    if (!mToken.IsFinished())
        return false;
    if (mOutcome && mOutcome->failure)
        action.ThisActionFailed(*mOutcome->failure);
    mOutcome.reset();
    return true;
}

void MediaPlayerCommand::Abandon()
{
    mToken.AbandonToken();
    mOutcome.reset();
}
