// Movie Player Control: sends one of 8 commands to the movie player, here any player that speaks
// MPRIS on the session bus (the one the engine preference MoviePlayerBusName names, else the
// first on the bus). The action completes when the player has answered, whatever it answers; a
// step count that does not evaluate, and stepping in a track whose frame rate the player does
// not give, fail it.
#pragma once

#include <cstdint>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Media/MediaPlayerCommand.h"
#include "XCAF/XPlistFields.h"

enum QuickTimePlayerControlCommand : uint32_t
{
    kQuickTimePlay = 0,
    kQuickTimePlayPause,
    kQuickTimePause,
    kQuickTimeStepForward,
    kQuickTimeStepBackward,
    kQuickTimeIncreaseVolume,
    kQuickTimeDecreaseVolume,
    kQuickTimeSetVolume,
};

inline constexpr const char* kQuickTimePlayerControlCommandNames[] = {
    "Play",         "PlayPause",      "Pause",          "StepForward",
    "StepBackward", "IncreaseVolume", "DecreaseVolume", "SetVolume",
};
inline constexpr PlistEnum<QuickTimePlayerControlCommand> kQuickTimePlayerControlCommands{
    kQuickTimePlayerControlCommandNames, kQuickTimePlayPause};

class AQuickTimePlayerControl : public HActionOf<AQuickTimePlayerControl, HActionType::QuickTimePlayerControl>
{
public:
    QString InternalGetActionDescriptionString() const override;
    QString GetNewActionTitle() const override;
    XIcon GetActionXIcon() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    // The localized text of the command's description key, or of its new-action title key.
    static QString ActionDescriptionString(QuickTimePlayerControlCommand command, bool newActionTitle);
    AQuickTimePlayerControl() { TakeFieldDefaults(); }
    // The catalogue's action of one command, with the argument that command starts from.
    explicit AQuickTimePlayerControl(QuickTimePlayerControlCommand command);
    // The movie player's volume rules: up from nothing goes to a tenth, near the top to full;
    // down near nothing goes to silence, from full to nine tenths.
    static double IncreasedVolume(double volume);
    static double DecreasedVolume(double volume);

    QuickTimePlayerControlCommand GetCommand() const { return mCommand; }
    void SetCommand(QuickTimePlayerControlCommand command) { mCommand = command; }
    const QString& GetArgument() const { return mArgument; }
    void SetArgument(const QString& argument) { mArgument = argument; }

private:
    friend HActionOf;
    static const PlistFields<AQuickTimePlayerControl>& Fields();
    void LoadOtherKeys(const QVariantMap& dictionary);

    QuickTimePlayerControlCommand mCommand{};
    QString mArgument;
    MediaPlayerCommand mPlayer;
};
