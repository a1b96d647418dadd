#include "Conditions/CConditionType.h"

#include "MFramework/TypeTableLookup.h"

const char* const kConditionTypeNames[kConditionTypeCount] = {
#define QV_CONDITION_TYPE(Name, ...) #Name,
#include "Conditions/CConditionTypes.def"
#undef QV_CONDITION_TYPE
};

namespace
{
const QVIconRegistry kIcons[kConditionTypeCount] = {
#define QV_CONDITION_TYPE(Name, Class, Icon, Binding) QVIconRegistry::k##Icon,
#include "Conditions/CConditionTypes.def"
#undef QV_CONDITION_TYPE
};
} // namespace

std::optional<ConditionType> ConditionTypeFromName(const QString& name)
{
    return TypeTableLookup::FromName<ConditionType>(name, kConditionTypeNames);
}

QString ConditionTypeName(ConditionType type)
{
    return TypeTableLookup::Name(type, kConditionTypeNames);
}

QVIconRegistry ConditionTypeIcon(ConditionType type)
{
    return TypeTableLookup::Icon(type, kIcons);
}
