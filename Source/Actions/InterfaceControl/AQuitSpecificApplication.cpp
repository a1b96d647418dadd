#include "Actions/InterfaceControl/AQuitSpecificApplication.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
constexpr const char* kQuitKindNames[] = {"Quit", "QuitRelaunch", "ForceQuit", "ForceQuitRelaunch"};
constexpr PlistEnum<QuitApplicationKind> kQuitApplicationKinds{kQuitKindNames, kQuitKindQuit};
const QString kTargetKey = QStringLiteral("Target");
const QString kApplicationKey = QStringLiteral("Application");
} // namespace

QV_DEFINE_ACTION_MAKER(AQuitSpecificApplication)
{
    Q_UNUSED(kind);
    return std::make_unique<AQuitSpecificApplication>();
}

AQuitSpecificApplication::~AQuitSpecificApplication()
{
    StopObservingRelaunch();
}

const PlistFields<AQuitSpecificApplication>& AQuitSpecificApplication::Fields()
{
    static const PlistFields<AQuitSpecificApplication> fields{
        PlistKey<&AQuitSpecificApplication::mQuitKind>(QStringLiteral("Action"), kQuitApplicationKinds,
                                                       PlistWrite::Always),
    };
    return fields;
}

void AQuitSpecificApplication::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kTargetKey, kApplicationKey);
}

void AQuitSpecificApplication::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kTargetKey, kApplicationKey);
}

void AQuitSpecificApplication::CopyOtherMembers(const AQuitSpecificApplication& from)
{
    QVAssertText(from.mToken.IsFinished(), "other.mToken == ThreadFinished::kNull");
    mTarget = from.mTarget;
    mQuitApplication = from.mQuitApplication;
    mQuitInstance = from.mQuitInstance;
    mWatchUUID = from.mWatchUUID;
}

void AQuitSpecificApplication::StartObservingRelaunch()
{
    StopObservingRelaunch();
    mWatchUUID = QVUUIDString();
    mToken = ThreadFinishedActionToken();
    const unsigned long long token = mToken.Start();
    const QString watchUUID = mWatchUUID;
    mRelaunchObserver = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_DeferredRelaunchResult"),
        BlockNotificationObserver::BlockWithInfo(
            [token, watchUUID](const std::optional<QVariantMap>& userInfo)
            {
                QVAssertMainThread();
                if (userInfo && PlistString(userInfo->value(QStringLiteral("UUID"))) == watchUUID)
                    ThreadFinished::Finished(token);
            }));
}

void AQuitSpecificApplication::StopObservingRelaunch()
{
    mRelaunchObserver.reset();
    mToken.AbandonToken();
}

QString AQuitSpecificApplication::GetActionTitle() const
{
    if (mTarget.GetKind() == kApplicationTargetFront)
        return qvr::localized(QStringLiteral("hkQuitCurrentApp"));
    return QVFormat(qvr::localized(QStringLiteral("qvQuitSpecificAppTitleFormat")), mTarget.GetDisplayName());
}

QString AQuitSpecificApplication::GetNewActionTitle() const
{
    return qvr::localized(QStringLiteral("hkQuitSpecificApp"));
}

QString AQuitSpecificApplication::InternalGetActionDescriptionString() const
{
    static const char* const kFormats[] = {
        "kQuitSpecificActionType_QuitFormat", "kQuitSpecificActionType_QuitRelaunchFormat",
        "kQuitSpecificActionType_ForceQuitFormat", "kQuitSpecificActionType_ForceQuitRelaunchFormat"};
    const QString target = mTarget.GetKind() == kApplicationTargetFront
                               ? qvr::localized(QStringLiteral("kQuitSpecificTargetFrontApplication"))
                               : mTarget.GetDisplayName();
    return QVFormat(qvr::localized(QString::fromLatin1(kFormats[mQuitKind])), target);
}

float AQuitSpecificApplication::DoAction()
{
    mQuitApplication = mTarget.GetCurrentlyTargetedApplication();
    mQuitInstance.reset();
    if (!mQuitApplication.Exists())
    {
        // The type cannot fail by its row, yet a missing application is worth saying.
        RecordFailure(QStringLiteral("Quit application failed to find application"));
        return 6;
    }
    mQuitInstance = mQuitApplication.GetRunningApplication();
    switch (mQuitKind)
    {
    case kQuitKindQuit:
        mQuitApplication.Quit(false);
        break;
    case kQuitKindQuitRelaunch:
        StartObservingRelaunch();
        mQuitApplication.Quit(true, mWatchUUID);
        break;
    case kQuitKindForceQuit:
        mQuitApplication.ForceQuit(false);
        break;
    case kQuitKindForceQuitRelaunch:
        StartObservingRelaunch();
        mQuitApplication.ForceQuit(true, mWatchUUID);
        break;
    }
    return 6;
}

bool AQuitSpecificApplication::IsActionCompleted()
{
    if (ThisActionHasFailed())
        return true;
    if (Relaunches())
    {
        if (!mToken.IsFinished() || !mQuitApplication.IsRunning())
            return false;
        StopObservingRelaunch();
        return true;
    }
    return !mQuitInstance || mQuitInstance->isTerminated();
}

void AQuitSpecificApplication::ActionAborted()
{
    StopObservingRelaunch();
}
