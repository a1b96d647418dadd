#include "Actions/Media/APlaySound.h"

#include "Defines/QVSound.h"
#include "MFramework/QVAudioDevices.h"
#include "Platform/QVFormat.h"
#include "Platform/SoundPlayer.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XAlias.h"
#include "XCAF/XErrorHandler.h"

const QString APlaySound::kBeepPath = QStringLiteral("/");
const QString APlaySound::kDefaultPath = QStringLiteral("/System/Library/Sounds/Tink.aiff");
const QString APlaySound::kDefaultDeviceUID = QStringLiteral("DEFAULT");
const QString APlaySound::kSoundEffectsDeviceUID = QStringLiteral("SOUNDEFFECTS");

QV_DEFINE_ACTION_MAKER(APlaySound)
{
    Q_UNUSED(kind);
    return std::make_unique<APlaySound>();
}

const PlistFields<APlaySound>& APlaySound::Fields()
{
    static const PlistFields<APlaySound> fields{
        // A stored action without a path beeps; a new one starts with a sound file.
        PlistKey<&APlaySound::mPath>(QStringLiteral("Path"), kBeepPath, PlistWrite::Always)
            .ForNew(kDefaultPath),
        PlistKey<&APlaySound::mVolume>(QStringLiteral("Volume"), 100u),
        PlistKey<&APlaySound::mDeviceID>(QStringLiteral("DeviceID"), kSoundEffectsDeviceUID, PlistWrite::Always),
        PlistKey<&APlaySound::mAsynchronously>(QStringLiteral("Asynchronously"), false),
    };
    return fields;
}

APlaySound::~APlaySound()
{
    ReleaseSound();
}

QString APlaySound::InternalGetActionDescriptionString() const
{
    const QString sound = mPath == kBeepPath
                              ? qvr::localized(QStringLiteral("hkPlaySoundSystemBeepTitle"))
                              : QVFormat(qvr::localized(QStringLiteral("hkPlaySoundSystemSoundFormat")),
                                         qvr::displayName(XAlias::ExpandTilde(mPath)));
    return QVFormat(qvr::localized(mAsynchronously ? QStringLiteral("hkPlaySoundAsynchronously")
                                                   : QStringLiteral("hkPlaySoundNormally")),
                    sound);
}

void APlaySound::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mPath);
    searchee.Add(mDeviceID);
}

float APlaySound::DoAction()
{
    if (mSound)
    {
        QVAssertFailed("!mSound");
        ReleaseSound();
    }
    if (mPath == kBeepPath)
    {
        Platform::SoundPlayer::Beep();
        return 2;
    }
    auto sound = QVSound::FromFile(XAlias::ExpandTilde(mPath));
    if (!sound)
    {
        QVLog("PlaySound", "Play Sound: %@", sound.error());
        ThisActionFailed(QVFormat("Play Sound failed to play %@", mPath));
        Platform::SoundPlayer::Beep();
        return 2;
    }
    // The pulse server has no output of its own for alerts: both names are the default output.
    QString device = mDeviceID;
    if (device == kDefaultDeviceUID || device == kSoundEffectsDeviceUID)
    {
        const auto selected = QVAudioDevices::Device(device == kDefaultDeviceUID ? kAudioDeviceDirectionOutput
                                                                                 : kAudioDeviceDirectionSystemOutput);
        device = selected ? selected->uid() : QString();
    }
    if (!device.isEmpty())
        sound.value()->SetPlaybackDeviceIdentifier(device);
    sound.value()->SetVolume(double(mVolume) / 100);
    sound.value()->Play();
    if (mAsynchronously)
        qvr::strongHoldUntilFinished(sound.value());
    else
        mSound = std::move(sound.value());
    return 2;
}

bool APlaySound::IsActionCompleted()
{
    if (mSound && !mSound->IsPlaying())
        ReleaseSound();
    return !mSound;
}

void APlaySound::ActionAborted()
{
    ReleaseSound();
}

void APlaySound::ReleaseSound()
{
    if (!mSound)
        return;
    mSound->Stop();
    mSound.reset();
}

void APlaySound::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    Q_UNUSED(forNewAction);
    if (qvr::fileKind(mPath) != 1)
        mPath = kBeepPath;
}
