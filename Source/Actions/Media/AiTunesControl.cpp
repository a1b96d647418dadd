#include "Actions/Media/AiTunesControl.h"

#include <cmath>

#include "Actions/Media/LeadingInteger.h"
#include "Defines/QVPreferences.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

namespace
{

const QString kCommandKey = QStringLiteral("Command");

using Kind = Platform::MediaControl::Kind;

// Seeking stands in for the player's rewind and fast forward: a jump of this many seconds.
constexpr double kSeekSeconds = 10;
constexpr double kVolumeStep = 0.1;

struct CommandFacts
{
    QVIconRegistry icon;
    const char* descriptionKey;
    const char* newTitleKey; // nullptr: the description key
    enum Argument
    {
        None,
        Text,
        Calculation
    } argument;
};

CommandFacts Facts(iTunesControlCommand command)
{
    using R = QVIconRegistry;
    switch (command)
    {
    case kiTunesPlayPause:
        return {R::kiTunesPlay, "iTunesCmd_PlayPause_Title", nullptr, CommandFacts::None};
    case kiTunesStop:
        return {R::kiTunesStop, "iTunesCmd_Stop_Title", nullptr, CommandFacts::None};
    case kiTunesRewind:
        return {R::kLeft, "iTunesCmd_Rewind_Title", nullptr, CommandFacts::None};
    case kiTunesFastForward:
        return {R::kRight, "iTunesCmd_FastForward_Title", nullptr, CommandFacts::None};
    case kiTunesPause:
        return {R::kiTunesPause, "iTunesCmd_Pause_Title", nullptr, CommandFacts::None};
    case kiTunesNextTrack:
        return {R::kiTunesNext, "iTunesCmd_NextTrack_Title", nullptr, CommandFacts::None};
    case kiTunesBackTrack:
        return {R::kiTunesPrevious, "iTunesCmd_BackTrack_Title", nullptr, CommandFacts::None};
    case kiTunesPlayRandomTrack:
        return {R::kiTunesPlay, "iTunesCmd_PlayRandomTrack_Title", nullptr, CommandFacts::None};
    case kiTunesPlayNamedTrack:
        return {R::kiTunesPlay, "iTunesCmd_PlayNamedTrack_TitleFormat", "iTunesCmd_PlayNamedTrack_Title",
                CommandFacts::Text};
    case kiTunesPlayNamedPlaylist:
        return {R::kiTunesPlay, "iTunesCmd_PlayNamedPlaylist_TitleFormat",
                "iTunesCmd_PlayNamedPlaylist_Title", CommandFacts::Text};
    case kiTunesPlayRandomPlaylistTrack:
        return {R::kiTunesPlay, "iTunesCmd_PlayRandomPlaylistTrack_TitleFormat",
                "iTunesCmd_PlayRandomPlaylistTrack_Title", CommandFacts::Text};
    case kiTunesIncreaseVolume:
        return {R::kVolumeIcon, "iTunesCmd_IncreaseVolume_Title", "iTunesCmd_IncreaseVolume_ShortTitle",
                CommandFacts::None};
    case kiTunesDecreaseVolume:
        return {R::kVolumeIcon, "iTunesCmd_DecreaseVolume_Title", "iTunesCmd_DecreaseVolume_ShortTitle",
                CommandFacts::None};
    case kiTunesSetVolume:
        return {R::kVolumeIcon, "iTunesCmd_SetVolume_TitleFormat", "iTunesCmd_SetVolume_Title",
                CommandFacts::Calculation};
    case kiTunesIncreaseRating:
        return {R::kStarRating, "iTunesCmd_IncreaseRating_Title", nullptr, CommandFacts::None};
    case kiTunesDecreaseRating:
        return {R::kStarRating, "iTunesCmd_DecreaseRating_Title", nullptr, CommandFacts::None};
    case kiTunesSetRating:
        return {R::kStarRating, "iTunesCmd_SetRating_TitleFormat", "iTunesCmd_SetRating_Title",
                CommandFacts::Calculation};
    }
    return {R::kiTunesPlay, "iTunesCmd_PlayPause_Title", nullptr, CommandFacts::None};
}

// The player has been called Music for years: its texts say so.
QString MusicText(const char* key)
{
    return qvr::localized(QLatin1String(key)).replace(QStringLiteral("iTunes"), QStringLiteral("Music"));
}

} // namespace

QV_DEFINE_ACTION_MAKER(AiTunesControl)
{
    Q_UNUSED(kind);
    return std::make_unique<AiTunesControl>();
}

AiTunesControl::AiTunesControl(iTunesControlCommand command)
{
    TakeFieldDefaults();
    mCommand = command;
    switch (command)
    {
    case kiTunesPlayNamedTrack:
    case kiTunesPlayNamedPlaylist:
    case kiTunesPlayRandomPlaylistTrack: mArgument = qvr::localized(QStringLiteral("iTunesCmd_Untitled")); break;
    case kiTunesSetVolume: mArgument = QStringLiteral("50"); break;
    case kiTunesSetRating: mArgument = QStringLiteral("100"); break;
    default: break;
    }
}

const PlistFields<AiTunesControl>& AiTunesControl::Fields()
{
    static const PlistFields<AiTunesControl> fields{
        PlistKey<&AiTunesControl::mCommand>(kCommandKey, kiTunesControlCommands, PlistWrite::Always),
        PlistKey<&AiTunesControl::mArgument>(QStringLiteral("Argument"), QString(), PlistWrite::Always),
    };
    return fields;
}

void AiTunesControl::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (!kiTunesControlCommands.Find(dictionary.value(kCommandKey)))
        throw XException(QStringLiteral("good"), __FILE__, __LINE__);
}

QString AiTunesControl::ActionDescriptionStringFormat(iTunesControlCommand command, bool newActionTitle)
{
    const CommandFacts facts = Facts(command);
    return MusicText(newActionTitle && facts.newTitleKey ? facts.newTitleKey : facts.descriptionKey);
}

QString AiTunesControl::InternalGetActionDescriptionString() const
{
    const QString format = ActionDescriptionStringFormat(mCommand, false);
    if (format.contains(QStringLiteral("%@")))
        return QVFormat(
            format, mCommand == kiTunesSetRating
                        ? qvr::stringWithRatingStars(unsigned(std::max(0, LeadingInt32(mArgument))), false)
                        : mArgument);
    if (format.contains(QStringLiteral("%d")))
        return QVFormat(format, qint64(LeadingInt32(mArgument)));
    return format;
}

QString AiTunesControl::GetNewActionTitle() const
{
    return ActionDescriptionStringFormat(mCommand, true);
}

XIcon AiTunesControl::GetActionXIcon() const
{
    return XIcon(Facts(mCommand).icon);
}

void AiTunesControl::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    if (Facts(mCommand).argument != CommandFacts::None)
        searchee.Add(mArgument);
}

float AiTunesControl::DoAction()
{
    const QString commandName = kiTunesControlCommands.StoredName(mCommand);
    Platform::MediaControl control;
    float saved = 2;
    switch (mCommand)
    {
    case kiTunesPlayPause:
        control.kind = Kind::PlayPause;
        break;
    case kiTunesStop:
        control.kind = Kind::Stop;
        break;
    case kiTunesPause:
        control.kind = Kind::Pause;
        break;
    case kiTunesNextTrack:
        control.kind = Kind::Next;
        break;
    case kiTunesBackTrack:
        control.kind = Kind::Previous;
        break;
    case kiTunesRewind:
    case kiTunesFastForward:
        control.kind = Kind::Seek;
        control.number = mCommand == kiTunesRewind ? -kSeekSeconds : kSeekSeconds;
        break;
    case kiTunesIncreaseVolume:
    case kiTunesDecreaseVolume:
    {
        const double step = mCommand == kiTunesIncreaseVolume ? kVolumeStep : -kVolumeStep;
        control.kind = Kind::ChangeVolume;
        control.volumeChange = [step](double volume) { return std::clamp(volume + step, 0.0, 1.0); };
        break;
    }
    case kiTunesPlayNamedTrack:
    case kiTunesPlayNamedPlaylist:
    {
        float expansion = 0;
        control.kind = mCommand == kiTunesPlayNamedTrack ? Kind::PlayTrack : Kind::PlayPlaylist;
        control.name = TokenText::GetResult(mArgument, {.timeSaved = &expansion});
        saved = expansion + 2;
        break;
    }
    case kiTunesSetVolume:
    {
        double value = 0;
        if (!Calculate::CalculateValue(mArgument, value))
        {
            ThisActionFailed(
                QVFormat("%@ Control failed to evaluate %@", QStringLiteral("Music"), mArgument));
            return 2;
        }
        control.kind = Kind::SetVolume;
        control.number = std::clamp(double(std::lround(value)), 0.0, 100.0) / 100;
        break;
    }
    case kiTunesPlayRandomTrack:
    case kiTunesPlayRandomPlaylistTrack:
    case kiTunesIncreaseRating:
    case kiTunesDecreaseRating:
    case kiTunesSetRating:
        // MPRIS has no random play and no ratings.
        ThisActionFailed(QVFormat("%@ is not available on this system", commandName));
        return 2;
    }
    mPlayer.Send(QVPreferences::Get(QVPreferences::kMusicPlayerBusNameID), control, commandName);
    return saved;
}

bool AiTunesControl::IsActionCompleted()
{
    return mPlayer.IsCompleted(*this);
}

void AiTunesControl::ActionAborted()
{
    mPlayer.Abandon();
}
