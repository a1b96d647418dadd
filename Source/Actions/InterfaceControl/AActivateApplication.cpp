#include "Actions/InterfaceControl/AActivateApplication.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{
const QString kApplicationKey = QStringLiteral("Application");

constexpr const char* kAlreadyActivatedActionTypeNames[] = {
    "Normal", "SwitchToLast", "BringAllWindows", "Reopen", "Hide", "HideOthers", "Quit",
};
constexpr PlistEnum<AlreadyActivatedActionType> kAlreadyActivatedActionTypes{kAlreadyActivatedActionTypeNames,
                                                                              kAlreadyActivatedNormal};

enum AppState
{
    kAppNotRunning = 0,
    kAppBackground = 1,
    kAppActive = 2,
    kAppInactive = 3,
};

AppState AppStateOfApplication(const XApplicationIdentifier& application)
{
    const std::optional<QVRRunningApplication> running = application.GetRunningApplication();
    if (!running)
        return kAppNotRunning;
    if (running->isBackgroundApp())
        return kAppBackground;
    return running->isActive() ? kAppActive : kAppInactive;
}
} // namespace

QV_DEFINE_ACTION_MAKER(AActivateApplication)
{
    Q_UNUSED(kind);
    return std::make_unique<AActivateApplication>();
}

const PlistFields<AActivateApplication>& AActivateApplication::Fields()
{
    static const PlistFields<AActivateApplication> fields{
        PlistKey<&AActivateApplication::mReopenWindows>(QStringLiteral("ReopenWindows"), false, PlistWrite::Always),
        PlistKey<&AActivateApplication::mAllWindows>(QStringLiteral("AllWindows"), true, PlistWrite::Always),
        PlistKey<&AActivateApplication::mAlreadyActivated>(QStringLiteral("AlreadyActivatedActionType"),
                                                           kAlreadyActivatedActionTypes, PlistWrite::Always),
    };
    return fields;
}

void AActivateApplication::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kApplicationKey, mApplication.CopyToPropertyList());
}

void AActivateApplication::LoadOtherKeys(const QVariantMap& dictionary)
{
    const auto found = dictionary.constFind(kApplicationKey);
    if (found == dictionary.constEnd())
        QVThrow(QStringLiteral("app"));
    mApplication.LoadFromPropertyList(*found);
}

QString AActivateApplication::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvActivateApplicationTitleFormat")), mApplication.GetName());
}

float AActivateApplication::DoAction()
{
    QVLog("ActivateApplication", "AActivateApplication::DoAction");
    mActionState = 0;
    if (!mApplication.Exists())
    {
        ThisActionFailed(QVFormat("Activate Application cannot find application %@", mApplication.GetName()));
        return 0;
    }
    switch (AppStateOfApplication(mApplication))
    {
    case kAppNotRunning:
        mApplication.Switch(mAllWindows, mReopenWindows, false);
        mActionState = 1;
        return 10;
    case kAppBackground:
    case kAppInactive:
        mApplication.Switch(mAllWindows, mReopenWindows, false);
        mActionState = 1;
        return 2;
    case kAppActive:
        break;
    }
    switch (mAlreadyActivated)
    {
    case kAlreadyActivatedNormal:
        mApplication.Switch(mAllWindows, mReopenWindows, false);
        mActionState = 1;
        return 2;
    case kAlreadyActivatedSwitchToLast:
        if (std::optional<QVRRunningApplication> last = XRunningApplicationsList::GetApplication(2))
            last->activateWithOptions(mAllWindows ? 1 : 0);
        mActionState = 2;
        break;
    case kAlreadyActivatedBringAllWindows:
        mApplication.Switch(true, false, false);
        break;
    case kAlreadyActivatedReopen:
        mApplication.Switch(false, true, false);
        break;
    case kAlreadyActivatedHide:
        mApplication.Hide();
        mActionState = 2;
        break;
    case kAlreadyActivatedHideOthers:
        mApplication.HideOthers(true);
        break;
    case kAlreadyActivatedQuit:
        mApplication.Quit(false);
        mActionState = 2;
        break;
    }
    return 0;
}

bool AActivateApplication::IsActionCompleted()
{
    QVLog("ActivateApplication", "AActivateApplication::IsActionCompleted");
    if (mActionState == 0)
        return true;
    const AppState state = AppStateOfApplication(mApplication);
    if (!mApplication.Exists() || state == kAppBackground)
        mActionState = 0;
    else if (mActionState == 1)
    {
        if (state == kAppActive)
            mActionState = 0;
        else if (state == kAppInactive)
            mApplication.Switch(mAllWindows, false, false);
    }
    else if (mActionState == 2 && state != kAppActive)
        mActionState = 0;
    return mActionState == 0;
}

void AActivateApplication::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mApplication.UpdateToDefaultValues(forNewAction);
}
