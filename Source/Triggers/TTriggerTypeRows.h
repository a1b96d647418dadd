// The stored and shown names of every trigger type, in type order, from the type list.
#pragma once

#include <iterator>

#include "Triggers/TBaseTrigger.h"

struct TTriggerTypeRow
{
    const char* name;    // "MacroTriggerType"
    const char* subtype; // "ExecuteType" of the Time subtypes, else ""
    const char* legacy;  // an older stored name, else ""
    const char* title;
};

inline constexpr TTriggerTypeRow kTriggerTypeRows[] = {
#define TRIGGER_TYPE(number, stem, factory, name, subtype, legacy, title, icon, triggerClass, managerClass)  \
    {name, subtype, legacy, title},
#include "Triggers/TTriggerTypes.def"
#undef TRIGGER_TYPE
};
static_assert(std::size(kTriggerTypeRows) == kTriggerTypeCount);
