#include "Actions/MacroControl/AMacroGroupToggle.h"

#include "Macros/MMacroSerializedObject.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kMacroGroupUIDKey = QStringLiteral("MacroGroupUID");
const QString kToggleModeKey = QStringLiteral("ToggleMode");
const QString kDisplayToggleKey = QStringLiteral("DisplayToggle");
} // namespace

QV_DEFINE_ACTION_MAKER(AMacroGroupToggle)
{
    Q_UNUSED(kind);
    return std::make_unique<AMacroGroupToggle>();
}

std::unique_ptr<HBaseAction> HBaseAction::CreateGroupToggleAction(const QString& groupUID, bool displayToggle)
{
    auto toggle = std::make_unique<AMacroGroupToggle>(kMacroGroupToggleInternalAutomatic);
    toggle->SetMacroGroupUID(groupUID);
    toggle->SetDisplayToggle(displayToggle);
    return toggle;
}

AMacroGroupToggle::AMacroGroupToggle(MacroGroupToggleMode mode)
{
    TakeFieldDefaults();
    mToggleMode = mode;
}

const PlistFields<AMacroGroupToggle>& AMacroGroupToggle::Fields()
{
    static const PlistFields<AMacroGroupToggle> fields{
        PlistKey<&AMacroGroupToggle::mMacroGroupUID>(kMacroGroupUIDKey, QString(), PlistWrite::Always),
        PlistKey<&AMacroGroupToggle::mToggleMode>(kToggleModeKey, kMacroGroupToggleModes, PlistWrite::Always),
        PlistKey<&AMacroGroupToggle::mDisplayToggle>(kDisplayToggleKey, true, PlistWrite::Always),
    };
    return fields;
}

void AMacroGroupToggle::SaveOtherKeys(QVariantMap& dictionary) const
{
    // The automatic mode belongs to the engine's own toggle macros, which are never saved.
    QVAssertMessage(mToggleMode != kMacroGroupToggleInternalAutomatic,
                    "mToggleMode != MacroGroupToggleMode::kInternalAutomatic");
}

void AMacroGroupToggle::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (mToggleMode == kMacroGroupToggleInternalAutomatic)
    {
        QVAssertMessage(false, "mToggleMode != MacroGroupToggleMode::kInternalAutomatic");
        mToggleMode = kMacroGroupToggleOnceWithPalette;
    }
}

QString AMacroGroupToggle::InternalGetActionDescriptionString() const
{
    const QString format = qvr::localized(
        QStringLiteral("kMacroGroupToggle%1Format").arg(kMacroGroupToggleModes.StoredName(mToggleMode)));
    const MMacroGroup* group = MMacroSerializedObject::FindMacroGroupByUID(mMacroGroupUID);
    return QVFormat(format.toUtf8().constData(),
                    group ? group->GetName() : qvr::localized(QStringLiteral("NoMacroSelectionName")));
}

QString AMacroGroupToggle::GetNewActionTitle() const
{
    return qvr::localized(
        QStringLiteral("kMacroGroupToggle%1").arg(kMacroGroupToggleModes.StoredName(mToggleMode)));
}

float AMacroGroupToggle::DoAction()
{
    if (MMacroGroup* group = MMacroSerializedObject::FindMacroGroupByUID(mMacroGroupUID))
        group->DoMacroGroupToggle(mToggleMode, mDisplayToggle);
    return 5;
}
