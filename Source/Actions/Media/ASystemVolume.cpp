#include "Actions/Media/ASystemVolume.h"

#include <algorithm>

#include "MFramework/QVAudioDevices.h"
#include "Platform/QVFormat.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

QV_DEFINE_ACTION_MAKER(ASystemVolume)
{
    Q_UNUSED(kind);
    return std::make_unique<ASystemVolume>();
}

const PlistFields<ASystemVolume>& ASystemVolume::Fields()
{
    static const PlistFields<ASystemVolume> fields{
        PlistKey<&ASystemVolume::mVolume>(QStringLiteral("Volume"), 50u, PlistWrite::Always),
    };
    return fields;
}

QString ASystemVolume::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("hkSystemVolumeTitleFormat")), qint64(mVolume));
}

float ASystemVolume::DoAction()
{
    if (!mToken.IsFinished())
        QVAssertFailed("mToken == ThreadFinished::kNull");
    const double volume = double(std::min<uint32_t>(mVolume, 100)) / 100;
    const unsigned long long token = mToken.Start();
    // The sound server may take a moment to answer: never on the main thread.
    Platform::XDispatchQueue::Global().Async(
        [volume, token]
        {
            if (const int status = QVAudioDevices::SetOutputVolume(volume))
                QVLog("always", "System Volume: %@", QVAudioDevices::OutputVolumeProblem(status));
            ThreadFinished::Finished(token);
        });
    return 10;
}

bool ASystemVolume::IsActionCompleted()
{
    return mToken.IsFinished();
}

void ASystemVolume::ActionAborted()
{
    mToken.AbandonToken();
}
