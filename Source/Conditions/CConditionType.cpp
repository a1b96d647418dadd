#include "Conditions/CConditionType.h"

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
    // 26 short names: a linear search costs less than hashing the name.
    for (int32_t i = 0; i < kConditionTypeCount; ++i)
        if (name == QLatin1StringView(kConditionTypeNames[i]))
            return ConditionType(i);
    return std::nullopt;
}

QString ConditionTypeName(ConditionType type)
{
    const auto index = int32_t(type);
    return ConditionTypeIsValid(index) ? QString::fromLatin1(kConditionTypeNames[index]) : QString("");
}

QVIconRegistry ConditionTypeIcon(ConditionType type)
{
    const auto index = int32_t(type);
    return ConditionTypeIsValid(index) ? kIcons[index] : QVIconRegistry::kGenericDocument;
}
