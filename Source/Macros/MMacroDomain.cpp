#include "Macros/MMacroDomain.h"

#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"

namespace
{

std::vector<std::unique_ptr<MMacroGroup>>& Groups()
{
    static std::vector<std::unique_ptr<MMacroGroup>> groups;
    return groups;
}

std::vector<std::unique_ptr<MMacroSmartGroup>>& SmartGroups()
{
    static std::vector<std::unique_ptr<MMacroSmartGroup>> smartGroups;
    return smartGroups;
}

} // namespace

void MMacroDomain::AddMacroGroup(std::unique_ptr<MMacroGroup> group)
{
    Groups().push_back(std::move(group));
}

void MMacroDomain::AddMacroSmartGroup(std::unique_ptr<MMacroSmartGroup> smartGroup)
{
    SmartGroups().push_back(std::move(smartGroup));
}

void MMacroDomain::Clear()
{
    SmartGroups().clear();
    Groups().clear();
}

void MMacroDomain::DoForEveryMacro(const std::function<void(MMacroGroup*, MMacro*)>& block)
{
    for (const auto& group : Groups())
        group->DoForEveryMacro([&](MMacro* macro) { block(group.get(), macro); });
}

void MMacroDomain::DoForEveryMacroGroup(const std::function<void(MMacroGroup*)>& block)
{
    for (const auto& group : Groups())
        block(group.get());
}
