// Music Control: sends one of 17 commands to the music player, here any player that speaks
// MPRIS on the session bus (the one the engine preference MusicPlayerBusName names, else the
// first on the bus). The action completes when the player has answered, whatever it answers; an
// argument that does not evaluate, and a command this system's players have no counterpart for,
// fail it.
#pragma once

#include <cstdint>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Media/MediaPlayerCommand.h"
#include "XCAF/XPlistFields.h"

enum iTunesControlCommand : uint32_t
{
    kiTunesPlayPause = 0,
    kiTunesStop,
    kiTunesRewind,
    kiTunesFastForward,
    kiTunesPause,
    kiTunesNextTrack,
    kiTunesBackTrack,
    kiTunesPlayRandomTrack,
    kiTunesPlayNamedTrack,
    kiTunesPlayNamedPlaylist,
    kiTunesPlayRandomPlaylistTrack,
    kiTunesIncreaseVolume,
    kiTunesDecreaseVolume,
    kiTunesSetVolume,
    kiTunesIncreaseRating,
    kiTunesDecreaseRating,
    kiTunesSetRating,
};

inline constexpr const char* kiTunesControlCommandNames[] = {
    "PlayPause",
    "Stop",
    "Rewind",
    "FastForward",
    "Pause",
    "NextTrack",
    "BackTrack",
    "PlayRandomTrack",
    "PlayNamedTrack",
    "PlayNamedPlaylist",
    "PlayRandomPlaylistTrack",
    "IncreaseVolume",
    "DecreaseVolume",
    "SetVolume",
    "IncreaseRating",
    "DecreaseRating",
    "SetRating",
};
inline constexpr PlistEnum<iTunesControlCommand> kiTunesControlCommands{kiTunesControlCommandNames,
                                                                        kiTunesPlayPause};

class AiTunesControl : public HActionOf<AiTunesControl, HActionType::iTunesControl>
{
public:
    QString InternalGetActionDescriptionString() const override;
    QString GetNewActionTitle() const override;
    XIcon GetActionXIcon() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    AiTunesControl() { TakeFieldDefaults(); }
    // The catalogue's action of one command, with the argument that command starts from.
    explicit AiTunesControl(iTunesControlCommand command);

    // The localized text of the command's description key, or of its new-action title key.
    static QString ActionDescriptionStringFormat(iTunesControlCommand command, bool newActionTitle);

    iTunesControlCommand GetCommand() const { return mCommand; }
    void SetCommand(iTunesControlCommand command) { mCommand = command; }
    const QString& GetArgument() const { return mArgument; }
    void SetArgument(const QString& argument) { mArgument = argument; }

private:
    friend HActionOf;
    static const PlistFields<AiTunesControl>& Fields();
    void LoadOtherKeys(const QVariantMap& dictionary);

    iTunesControlCommand mCommand{};
    QString mArgument;
    MediaPlayerCommand mPlayer;
};
