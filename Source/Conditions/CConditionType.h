// The condition types. Values are the indices of kConditionTypeNames, the names stored under
// "ConditionType" in the macro file.
#pragma once

#include "MFramework/QVIconRegistry.h"

#include <cstdint>
#include <optional>

#include <QString>

enum class ConditionType : int32_t
{
#define QV_CONDITION_TYPE(Name, ...) Name,
#include "Conditions/CConditionTypes.def"
#undef QV_CONDITION_TYPE
};

constexpr int32_t kConditionTypeCount = 0
#define QV_CONDITION_TYPE(Name, ...) +1
#include "Conditions/CConditionTypes.def"
#undef QV_CONDITION_TYPE
    ;
static_assert(kConditionTypeCount == 26);

extern const char* const kConditionTypeNames[kConditionTypeCount];

inline bool ConditionTypeIsValid(int32_t type)
{
    return type >= 0 && type < kConditionTypeCount;
}

// The type stored exactly (letter case included) as `name`; nullopt for any other text.
std::optional<ConditionType> ConditionTypeFromName(const QString& name);
// The stored name; "" for a value that is not a type.
QString ConditionTypeName(ConditionType type);
// The registry name of the type's icon.
QVIconRegistry ConditionTypeIcon(ConditionType type);
