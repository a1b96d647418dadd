#include "Actions/InterfaceControl/ASetKeyboardLayout.h"

#include "Platform/KeyboardLayout.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"

QV_DEFINE_ACTION_MAKER(ASetKeyboardLayout)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetKeyboardLayout>();
}

const PlistFields<ASetKeyboardLayout>& ASetKeyboardLayout::Fields()
{
    static const PlistFields<ASetKeyboardLayout> fields{
        PlistKey<&ASetKeyboardLayout::mLayoutID>(QStringLiteral("KeyboardLayoutID"), QString(""), PlistWrite::Always),
        PlistKey<&ASetKeyboardLayout::mLayoutName>(QStringLiteral("KeyboardLayoutName"), QString(""),
                                                   PlistWrite::Always),
    };
    return fields;
}

QString ASetKeyboardLayout::InternalGetActionDescriptionString() const
{
    if (mLayoutName.isEmpty())
        return GetActionTitle();
    return QVFormat(qvr::localized(QStringLiteral("aSetKeyboardLayout_DescriptionFormat")), mLayoutName);
}

XIcon ASetKeyboardLayout::GetActionDescriptionXIcon() const
{
    return XIcon(XIconKeyboardLayout{}, mLayoutID);
}

float ASetKeyboardLayout::DoAction()
{
    const QVResult<void> selected = Platform::KeyboardLayout::SetForAction(mLayoutID);
    if (!selected)
        ThisActionFailed(selected.error());
    return 3.0f;
}

void ASetKeyboardLayout::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    if (!forNewAction && !mLayoutID.isEmpty())
        return;
    Platform::KeyboardLayout::Get(&mLayoutName, &mLayoutID);
}
