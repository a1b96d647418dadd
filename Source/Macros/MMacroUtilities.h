// Macros that exist only in the engine's memory, rebuilt after every load from settings stored
// elsewhere: a quick macro per quick-macro action and a toggle macro per group whose
// activation is not Normal. Also the delete-repeat action put in front of a macro whose
// typed-string trigger asks for the typed text to be deleted. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

class HBaseAction;
class MMacro;
class MMacroGroup;

class MMacroUtilities
{
public:
    // Builds the quick macro of `action` (which must be a quick-macro action) and inserts it
    // into the holding macro's group.
    static void AddQuickMacro(MMacro* holdingMacro, const HBaseAction* action);
    // Builds the group's toggle macro, inserts it into the group and returns its serial number.
    static uint32_t AddMacroGroupToggleMacro(MMacroGroup* group);
};
