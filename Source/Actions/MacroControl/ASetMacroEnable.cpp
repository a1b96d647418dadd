#include "Actions/MacroControl/ASetMacroEnable.h"

#include "Defines/QVPreferences.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSerializedObject.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kActionKey = QStringLiteral("Action");
const QString kMacroUIDKey = QStringLiteral("MacroUID");
} // namespace

QV_DEFINE_ACTION_MAKER(ASetMacroEnable)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetMacroEnable>();
}

const PlistFields<ASetMacroEnable>& ASetMacroEnable::Fields()
{
    static const PlistFields<ASetMacroEnable> fields{
        PlistKey<&ASetMacroEnable::mAction>(kActionKey, kSetMacroEnableTargetTypes, PlistWrite::Always),
        PlistKey<&ASetMacroEnable::mMacroUID>(kMacroUIDKey, QString(), PlistWrite::Always),
    };
    return fields;
}

void ASetMacroEnable::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (!PlistIsString(dictionary.value(kMacroUIDKey)))
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"MacroUID\"), macroUID )"));
}

QString ASetMacroEnable::InternalGetActionDescriptionString() const
{
    const QString key =
        QStringLiteral("kSetMacroEnable%1TitleFormat").arg(kSetMacroEnableTargetTypes.StoredName(mAction));
    const MMacroSerializedObject* object = MMacroSerializedObject::FindObjectByUID(mMacroUID);
    const QString name =
        object ? object->GetUnambiguousName() : MMacroSerializedObject::GetUnknownUnambiguousName();
    return QVFormat(qvr::localized(key).toUtf8().constData(), name);
}

QStringList ASetMacroEnable::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("enable"), QStringLiteral("disable"), QStringLiteral("toggle")};
}

float ASetMacroEnable::DoAction()
{
    MMacroSerializedObject* object = MMacroSerializedObject::FindObjectByUID(mMacroUID);
    if (!object)
        return 20;
    const bool enable =
        mAction == kSetMacroEnableToggle ? !object->IsActive() : mAction == kSetMacroEnableEnable;
    if (object->IsActive() == enable)
        return 20;

    // The override goes first: the editor reads the file when it hears of the change.
    QVPreferences::SetMacroEnableOverride(mMacroUID, enable);
    object->SetIsActive(enable);
    if (MMacroDomain* domain = MMacroDomain::Get())
    {
        if (MMacroGroup* group = object->GetAsMacroGroup())
            domain->AdjustMacroGroupForEnableToggle(group);
        else if (MMacro* macro = object->GetAsMacro())
            domain->AdjustMacroForEnableToggle(macro);
    }
    XNotificationCenter::PostNotification(QStringLiteral("QV_SetMacroEnable"), std::nullopt, true);
    return 20;
}
