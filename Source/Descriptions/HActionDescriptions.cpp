// The describer of every action type, by the class its row in the type table names.
#include "Descriptions/HBaseActionDescription.h"

#include "Actions/Framework/HActionType.h"

#define QV_ACTION_TYPE(Name, Class, ...) const HBaseActionDescription& ActionDescription_##Class();
#include "Actions/Framework/HActionTypes.def"
#undef QV_ACTION_TYPE

namespace
{
using Describer = const HBaseActionDescription& (*)();

const Describer kDescribers[kHActionTypeCount] = {
#define QV_ACTION_TYPE(Name, Class, ...) &ActionDescription_##Class,
#include "Actions/Framework/HActionTypes.def"
#undef QV_ACTION_TYPE
};
} // namespace

const HBaseActionDescription& HBaseActionDescription::ForType(HActionType type)
{
    static const HBaseActionDescription fallback;
    if (!HActionTypeIsValid(type))
        return fallback;
    return kDescribers[static_cast<int32_t>(type)]();
}

const HBaseActionDescription& HBaseActionDescription::For(const HBaseAction& action)
{
    return ForType(action.GetActionType());
}
