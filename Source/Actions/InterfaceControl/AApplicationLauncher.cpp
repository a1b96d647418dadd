#include "Actions/InterfaceControl/AApplicationLauncher.h"

#include "XCAF/XPropertyList.h"

namespace
{
const QString kIncludedApplicationsKey = QStringLiteral("IncludedApplications");
const QString kExcludedApplicationsKey = QStringLiteral("ExcludedApplications");
} // namespace

QV_DEFINE_ACTION_MAKER(AApplicationLauncher)
{
    Q_UNUSED(kind);
    return std::make_unique<AApplicationLauncher>();
}

const PlistFields<AApplicationLauncher>& AApplicationLauncher::Fields()
{
    static const PlistFields<AApplicationLauncher> fields{
        PlistKey<&AApplicationLauncher::mSwitcherUnderMouse>(QStringLiteral("SwitcherUnderMouse"), false,
                                                             PlistWrite::Always),
        PlistKey<&AApplicationLauncher::mHideOthers>(QStringLiteral("HideOthers"), false, PlistWrite::Always),
        PlistKey<&AApplicationLauncher::mApplicationMask>(QStringLiteral("ApplicationMask"), uint16_t(15),
                                                          PlistWrite::Always)
            .ReadWith(
                [](AApplicationLauncher& action, const QVariant& stored)
                {
                    // Read as a 16-bit number, as it was saved.
                    if (PlistIsInteger(stored))
                        action.mApplicationMask = uint16_t(*PlistInteger(stored));
                    else if (PlistIsReal(stored))
                        action.mApplicationMask = uint16_t(qint64(*PlistReal(stored)));
                    else
                        action.mApplicationMask = 15;
                }),
        PlistKey<&AApplicationLauncher::mExcludeRunning>(QStringLiteral("ExcludeRunning"), false, PlistWrite::Always),
    };
    return fields;
}

void AApplicationLauncher::SaveOtherKeys(QVariantMap& dictionary) const
{
    SwitcherActionSettings::WriteColour(mColour, dictionary);
    dictionary.insert(kIncludedApplicationsKey, mIncludedApplications.CopyToPropertyList());
    dictionary.insert(kExcludedApplicationsKey, mExcludedApplications.CopyToPropertyList());
}

void AApplicationLauncher::LoadOtherKeys(const QVariantMap& dictionary)
{
    mColour = SwitcherActionSettings::ReadColour(dictionary, 70);
    mIncludedApplications.Empty();
    if (const auto found = dictionary.constFind(kIncludedApplicationsKey); found != dictionary.constEnd())
        mIncludedApplications.LoadFromPropertyList(*found);
    mExcludedApplications.Empty();
    if (const auto found = dictionary.constFind(kExcludedApplicationsKey); found != dictionary.constEnd())
        mExcludedApplications.LoadFromPropertyList(*found);
}

void AApplicationLauncher::CopyOtherMembers(const AApplicationLauncher& from)
{
    mUUID = from.mUUID;
    mColour = from.mColour;
    mIncludedApplications = from.mIncludedApplications;
    mExcludedApplications = from.mExcludedApplications;
}

float AApplicationLauncher::DoAction()
{
    return SwitcherActionSettings::Run(HSwitcherWindow::ApplicationLauncher, *this, mUUID, 10);
}
