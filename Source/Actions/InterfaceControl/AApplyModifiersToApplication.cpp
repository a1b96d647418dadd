#include "Actions/InterfaceControl/AApplyModifiersToApplication.h"

#include <QFileInfo>

#include "Platform/Desktop.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kApplyModifiersToApplicationApplicationKey = QStringLiteral("Application");
} // namespace

QV_DEFINE_ACTION_MAKER(AApplyModifiersToApplication)
{
    Q_UNUSED(kind);
    return std::make_unique<AApplyModifiersToApplication>();
}

const PlistFields<AApplyModifiersToApplication>& AApplyModifiersToApplication::Fields()
{
    static const PlistFields<AApplyModifiersToApplication> fields{
        // A new action takes the trigger's value; a saved one without the key has no glyphs.
        PlistKey<&AApplyModifiersToApplication::mModifiers>(QStringLiteral("Modifiers"), QString(),
                                                             PlistWrite::Always)
            .ForNew(QStringLiteral("%TriggerValue%")),
        PlistKey<&AApplyModifiersToApplication::mHideOthersWhenSwitching>(QStringLiteral("HideOthersWhenSwitching"),
                                                                          false, PlistWrite::IfNotDefault),
    };
    return fields;
}

void AApplyModifiersToApplication::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kApplyModifiersToApplicationApplicationKey, mApplication.CopyToPropertyList());
}

void AApplyModifiersToApplication::LoadOtherKeys(const QVariantMap& dictionary)
{
    const auto found = dictionary.constFind(kApplyModifiersToApplicationApplicationKey);
    if (found == dictionary.constEnd())
        QVThrow(QStringLiteral("app"));
    mApplication.LoadFromPropertyList(*found);
}

QString AApplyModifiersToApplication::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvApplyModifiersToApplicationitleFormat")), mModifiers,
                    mApplication.GetName());
}

float AApplyModifiersToApplication::DoAction()
{
    mResult = kApplyModifiersActivate;
    if (!mApplication.Exists())
    {
        ThisActionFailed(
            QVFormat("Apply Modifiers to Application cannot find application %@", mApplication.GetName()));
        return 0;
    }
    float timeSaved = 0;
    const QString text = TokenText::GetResult(mModifiers, {.timeSaved = &timeSaved});
    if (text.startsWith(u'/') && QFileInfo::exists(text))
    {
        const QString applicationPath = mApplication.GetPath().value_or(QString());
        if (auto opened = Platform::XDesktop::Current().LaunchApplication(applicationPath, {text}); !opened)
        {
            QVLog("always", "Apply Modifiers open %@: %@", text, opened.error());
            ThisActionFailed(QVFormat(qvr::localized(QStringLiteral("qvApplyModifiersFailedPathApp")), text,
                                      applicationPath));
        }
        return timeSaved;
    }
    mResult = XApplicationIdentifier::ApplyModifiersToApplicationResultForModifiers(Modifiers::StringToCarbon(text),
                                                                                    mHideOthersWhenSwitching);
    if (mResult == kApplyModifiersReveal)
        mFolderHandler = XApplicationIdentifier::FinderDefaultApplication();
    mApplication.ApplyModifiers(mResult);
    return timeSaved;
}

bool AApplyModifiersToApplication::IsActionCompleted()
{
    switch (mResult)
    {
    case kApplyModifiersActivate:
    case kApplyModifiersActivateWithoutNew:
    case kApplyModifiersActivateHideOthers:
    case kApplyModifiersActivateHideOthersWithoutNew:
        return mApplication.IsFrontmost();
    case kApplyModifiersHide:
        return !mApplication.IsFrontmost();
    case kApplyModifiersGetInfo:
        // There is no information window to wait for.
        return true;
    case kApplyModifiersReveal:
        return !mFolderHandler.HasValue() || !mFolderHandler.Exists() || mFolderHandler.IsFrontmost();
    case kApplyModifiersQuit:
        return !mApplication.IsRunning();
    }
    return true;
}

void AApplyModifiersToApplication::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mApplication.UpdateToDefaultValues(forNewAction);
}
