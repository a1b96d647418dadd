#include "Actions/MacroControl/AMarkMacro.h"

#include "Macros/MMacro.h"
#include "Macros/MMacroSerializedObject.h"
#include "Macros/MacroMarks.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kMacroUIDKey = QStringLiteral("MacroUID");
const QString kMacroActionKey = QStringLiteral("MacroAction");
} // namespace

QV_DEFINE_ACTION_MAKER(AMarkMacro)
{
    Q_UNUSED(kind);
    return std::make_unique<AMarkMacro>();
}

const PlistFields<AMarkMacro>& AMarkMacro::Fields()
{
    static const PlistFields<AMarkMacro> fields{
        PlistKey<&AMarkMacro::mMacroUID>(kMacroUIDKey, QString(), PlistWrite::Always),
        PlistKey<&AMarkMacro::mMarkAction>(kMacroActionKey, kMarkMacroActionTypes, PlistWrite::Always),
    };
    return fields;
}

void AMarkMacro::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (!PlistIsString(dictionary.value(kMacroUIDKey)))
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"MacroUID\"), macroUID )"));
    if (!kMarkMacroActionTypes.Find(dictionary.value(kMacroActionKey)))
        QVThrow(QStringLiteral("good"));
}

QString AMarkMacro::InternalGetActionDescriptionString() const
{
    const QString action = kMarkMacroActionTypes.StoredName(mMarkAction);
    if (const MMacro* macro = MMacroSerializedObject::FindMacroByUID(mMacroUID))
        return QVFormat(
            qvr::localized(QStringLiteral("qvMarkMacro%1TitleFormat").arg(action)).toUtf8().constData(),
            macro->GetName());
    return qvr::localized(QStringLiteral("qvMarkUnknownMacro%1TitleFormat").arg(action));
}

XIcon AMarkMacro::GetActionDescriptionXIconSeenMacros(HMacroSeenSet& seen) const
{
    if (const MMacro* macro = MMacroSerializedObject::FindMacroByUID(mMacroUID))
        return macro->GetXIconSeenMacros(&seen);
    return GetActionXIcon();
}

XIcon AMarkMacro::GetActionDescriptionXIcon() const
{
    HMacroSeenSet seen;
    return GetActionDescriptionXIconSeenMacros(seen);
}

float AMarkMacro::DoAction()
{
    if (mMacroUID.isEmpty())
    {
        ThisActionFailed(QStringLiteral("No macro specified"));
        return 2;
    }
    const bool marked =
        mMarkAction == kMarkMacroToggle ? !MacroMarks::GetMarked(mMacroUID) : mMarkAction == kMarkMacroMark;
    MacroMarks::SetMarked(mMacroUID, marked);
    return 2;
}
