#include "Conditions/CMacroCondition.h"

#include "Actions/Framework/HExecutorInterface.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSerializedObject.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kUIDKey = QStringLiteral("MacroUID");
constexpr const char* kMacroConditionKindNames[] = {"IsEnabled",  "IsDisabled",  "IsActive",
                                      "IsInactive", "IsExecuting", "IsNotExecuting"};
constexpr PlistEnum<CMacroCondition::Kind> kMacroConditionKinds{kMacroConditionKindNames, CMacroCondition::kIsEnabled};

// A group is currently active while its macros' triggers are registered.
bool GroupIsCurrentlyActive(const MMacroGroup& group)
{
    return group.AllMacrosRegistered();
}
} // namespace

const PlistFields<CMacroCondition>& CMacroCondition::Fields()
{
    static const PlistFields<CMacroCondition> fields{
        PlistKey<&CMacroCondition::mKind>(QStringLiteral("MacroConditionType"), kMacroConditionKinds, PlistWrite::Always),
        PlistKey<&CMacroCondition::mUID>(kUIDKey, QString(), PlistWrite::Always),
    };
    return fields;
}

void CMacroCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CMacroCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    if (!PlistIsString(dictionary.value(kUIDKey)))
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"MacroUID\"), macroUID )"));
    Fields().Load(*this, dictionary);
}

int CMacroCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CMacroCondition&>(base);
    if (const int order = mUID.compare(other.mUID))
        return order < 0 ? -1 : 1;
    return ConditionSupport::CompareValue(mKind, other.mKind);
}

bool CMacroCondition::ConditionTrue()
{
    MMacroSerializedObject* object = MMacroSerializedObject::FindObjectByUID(mUID);
    if (!object)
        return false;
    if (const MMacroGroup* group = object->GetAsMacroGroup())
    {
        switch (mKind)
        {
        case kIsEnabled:
            return group->IsActive();
        case kIsDisabled:
            return !group->IsActive();
        case kIsActive:
            return GroupIsCurrentlyActive(*group);
        case kIsInactive:
            return !GroupIsCurrentlyActive(*group);
        case kIsExecuting:
        case kIsNotExecuting:
            QVAssertText(false,
                         "mMacroConditionType != kIsExecuting && mMacroConditionType != kIsNotExecuting");
            return false;
        }
        return false;
    }
    const MMacro* macro = object->GetAsMacro();
    if (!macro)
        return false;
    const MMacroGroup* owner = macro->GetOwningGroup();
    const bool active = macro->IsActive() && owner && GroupIsCurrentlyActive(*owner);
    switch (mKind)
    {
    case kIsEnabled:
        return macro->IsActive();
    case kIsDisabled:
        return !macro->IsActive();
    case kIsActive:
        return active;
    case kIsInactive:
        return !active;
    case kIsExecuting:
        return HExecutorInterface::Get().IsMacroExecuting(mUID);
    case kIsNotExecuting:
        return !HExecutorInterface::Get().IsMacroExecuting(mUID);
    }
    return false;
}

QString CMacroCondition::GetDescription() const
{
    const MMacroSerializedObject* object = MMacroSerializedObject::FindObjectByUID(mUID);
    const QString name =
        object ? object->GetUnambiguousName() : MMacroSerializedObject::GetUnknownUnambiguousName();
    const char* kind = kMacroConditionKinds.Name(mKind);
    const QByteArray key = QByteArray("cMacro_") + (kind ? kind : "IsEnabled");
    return ConditionSupport::LocalizedFormat("cMacro_LongDescription", name,
                                             ConditionSupport::LocalizedText(key.constData()));
}

bool CMacroCondition::MacroConditionTypeAllowed(Kind kind) const
{
    const MMacroSerializedObject* object = MMacroSerializedObject::FindObjectByUID(mUID);
    if (!object || object->GetAsMacro())
        return true;
    return kind != kIsExecuting && kind != kIsNotExecuting;
}
