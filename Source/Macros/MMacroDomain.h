// Stand-in: the macro domain, the one collection of the macro file's groups. Loading the macro
// file, lookups, activation and reloads arrive with the domain itself; here the groups are
// handed over ready-made and every macro can be visited. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

class MMacro;
class MMacroGroup;
class MMacroSmartGroup;

class MMacroDomain
{
public:
    // Takes the group over; groups are visited in the order they were added.
    static void AddMacroGroup(std::unique_ptr<MMacroGroup> group);
    static void AddMacroSmartGroup(std::unique_ptr<MMacroSmartGroup> smartGroup);
    // Deletes every group and smart group.
    static void Clear();

    // Every macro of every group, group by group in each group's own order.
    static void DoForEveryMacro(const std::function<void(MMacroGroup*, MMacro*)>& block);
    static void DoForEveryMacroGroup(const std::function<void(MMacroGroup*)>& block);
};
