// The action types. Values are the indices of kHActionTypeNames, the names stored under
// "MacroActionType" in the macro file.
#pragma once

#include <cstdint>

#include <QString>

enum class HActionType : int32_t
{
#define QV_ACTION_TYPE(Name, ...) Name,
#include "Actions/Framework/HActionTypes.def"
#undef QV_ACTION_TYPE
};

// 176: the number of types; as a value it is not a type (its title is "Unknown Action").
constexpr int32_t kHActionTypeCount = 0
#define QV_ACTION_TYPE(Name, ...) +1
#include "Actions/Framework/HActionTypes.def"
#undef QV_ACTION_TYPE
    ;
static_assert(kHActionTypeCount == 176);

// The stored names, indexed by type, followed by a null entry that ends the table.
extern const char* const kHActionTypeNames[kHActionTypeCount + 1];
// The localisation keys of the type titles, indexed the same way, null-terminated.
extern const char* const kHActionTypeTitleKeys[kHActionTypeCount + 1];

inline bool HActionTypeIsValid(HActionType type)
{
    return static_cast<int32_t>(type) >= 0 && static_cast<int32_t>(type) < kHActionTypeCount;
}

// Sets `type` to the type whose stored name equals `name` exactly (letter case included);
// false when none does.
bool HActionTypeFromName(const QString& name, HActionType* type);
// The stored name; "" for a value that is not a type.
QString HActionTypeName(HActionType type);
