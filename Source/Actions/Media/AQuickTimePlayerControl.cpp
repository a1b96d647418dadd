#include "Actions/Media/AQuickTimePlayerControl.h"

#include <cmath>

#include "Actions/Media/LeadingInteger.h"
#include "Defines/QVPreferences.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"

namespace
{

const QString kCommandKey = QStringLiteral("Command");

struct CommandFacts
{
    QVIconRegistry icon;
    const char* descriptionKey;
    const char* newTitleKey; // nullptr: the description key
    bool argument;
};

CommandFacts Facts(QuickTimePlayerControlCommand command)
{
    using R = QVIconRegistry;
    switch (command)
    {
    case kQuickTimePlay:
        return {R::kiTunesPlay, "QuickTimePlayerCmd_Play_Title", nullptr, false};
    case kQuickTimePlayPause:
        return {R::kiTunesPlay, "QuickTimePlayerCmd_PlayPause_Title", nullptr, false};
    case kQuickTimePause:
        return {R::kiTunesPause, "QuickTimePlayerCmd_Pause_Title", nullptr, false};
    case kQuickTimeStepForward:
        return {R::kiTunesNext, "QuickTimePlayerCmd_StepForward_Title",
                "QuickTimePlayerCmd_StepForward_ShortTitle", true};
    case kQuickTimeStepBackward:
        return {R::kiTunesPrevious, "QuickTimePlayerCmd_StepBackward_Title",
                "QuickTimePlayerCmd_StepBackward_ShortTitle", true};
    case kQuickTimeIncreaseVolume:
        return {R::kVolumeIcon, "QuickTimePlayerCmd_IncreaseVolume_Title",
                "QuickTimePlayerCmd_IncreaseVolume_ShortTitle", false};
    case kQuickTimeDecreaseVolume:
        return {R::kVolumeIcon, "QuickTimePlayerCmd_DecreaseVolume_Title",
                "QuickTimePlayerCmd_DecreaseVolume_ShortTitle", false};
    case kQuickTimeSetVolume:
        return {R::kVolumeIcon, "QuickTimePlayerCmd_SetVolume_TitleFormat",
                "QuickTimePlayerCmd_SetVolume_Title", true};
    }
    return {R::kiTunesPlay, "QuickTimePlayerCmd_PlayPause_Title", nullptr, false};
}

} // namespace

QV_DEFINE_ACTION_MAKER(AQuickTimePlayerControl)
{
    Q_UNUSED(kind);
    return std::make_unique<AQuickTimePlayerControl>();
}

AQuickTimePlayerControl::AQuickTimePlayerControl(QuickTimePlayerControlCommand command)
{
    TakeFieldDefaults();
    mCommand = command;
    if (command == kQuickTimeStepForward || command == kQuickTimeStepBackward)
        mArgument = QStringLiteral("100");
    else if (command == kQuickTimeSetVolume)
        mArgument = QStringLiteral("50");
}

const PlistFields<AQuickTimePlayerControl>& AQuickTimePlayerControl::Fields()
{
    static const PlistFields<AQuickTimePlayerControl> fields{
        PlistKey<&AQuickTimePlayerControl::mCommand>(kCommandKey, kQuickTimePlayerControlCommands,
                                                     PlistWrite::Always),
        PlistKey<&AQuickTimePlayerControl::mArgument>(QStringLiteral("Argument"), QString(),
                                                      PlistWrite::Always),
    };
    return fields;
}

void AQuickTimePlayerControl::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (!kQuickTimePlayerControlCommands.Find(dictionary.value(kCommandKey)))
        throw XException(QStringLiteral("good"), __FILE__, __LINE__);
}

QString AQuickTimePlayerControl::ActionDescriptionString(QuickTimePlayerControlCommand command,
                                                         bool newActionTitle)
{
    const CommandFacts facts = Facts(command);
    return qvr::localized(
        QLatin1String(newActionTitle && facts.newTitleKey ? facts.newTitleKey : facts.descriptionKey));
}

QString AQuickTimePlayerControl::InternalGetActionDescriptionString() const
{
    const QString format = ActionDescriptionString(mCommand, false);
    if (format.contains(QStringLiteral("%@")))
        return QVFormat(format, mArgument);
    if (format.contains(QStringLiteral("%d")))
        return QVFormat(format, qint64(LeadingInt32(mArgument)));
    return format;
}

QString AQuickTimePlayerControl::GetNewActionTitle() const
{
    return ActionDescriptionString(mCommand, true);
}

XIcon AQuickTimePlayerControl::GetActionXIcon() const
{
    return XIcon(Facts(mCommand).icon);
}

void AQuickTimePlayerControl::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    if (Facts(mCommand).argument)
        searchee.Add(mArgument);
}

double AQuickTimePlayerControl::IncreasedVolume(double volume)
{
    if (volume <= 0)
        return 0.1;
    if (volume >= 0.9)
        return 1;
    return volume + 0.1;
}

double AQuickTimePlayerControl::DecreasedVolume(double volume)
{
    if (volume <= 0.1)
        return 0;
    if (volume >= 1)
        return 0.9;
    return volume - 0.1;
}

float AQuickTimePlayerControl::DoAction()
{
    using Kind = Platform::MediaControl::Kind;
    Platform::MediaControl control;
    switch (mCommand)
    {
    case kQuickTimePlay:
        control.kind = Kind::Play;
        break;
    // The player's own toggle may differ from asking whether it plays: ask.
    case kQuickTimePlayPause:
        control.kind = Kind::PlayOrPause;
        break;
    case kQuickTimePause:
        control.kind = Kind::Pause;
        break;
    case kQuickTimeStepForward:
    case kQuickTimeStepBackward:
    {
        double value = 0;
        if (!Calculate::CalculateValue(mArgument, value))
        {
            ThisActionFailed(QVFormat("Quick Time Player Control failed to evaluate %@", mArgument));
            return 10;
        }
        const double frames = double(std::llround(value));
        control.kind = Kind::SeekFrames;
        control.number = mCommand == kQuickTimeStepForward ? frames : -frames;
        break;
    }
    case kQuickTimeIncreaseVolume:
        control.kind = Kind::ChangeVolume;
        control.volumeChange = IncreasedVolume;
        break;
    case kQuickTimeDecreaseVolume:
        control.kind = Kind::ChangeVolume;
        control.volumeChange = DecreasedVolume;
        break;
    case kQuickTimeSetVolume:
        // The integer the text starts with, as written: no tokens, no calculation.
        control.kind = Kind::SetVolume;
        control.number = double(LeadingInt32(mArgument)) / 100;
        break;
    }
    mPlayer.Send(QVPreferences::Get(QVPreferences::kMoviePlayerBusNameID), control,
                 kQuickTimePlayerControlCommands.StoredName(mCommand));
    return 10;
}

bool AQuickTimePlayerControl::IsActionCompleted()
{
    return mPlayer.IsCompleted(*this);
}

void AQuickTimePlayerControl::ActionAborted()
{
    mPlayer.Abandon();
}
