// Sorting what a script refers to (an object, a reference or a list of either, nested lists
// allowed) into groups, macros and actions.
#pragma once

#include <optional>

#include <QVariant>

#include "App/Scripting/QVASScriptingObject.h"

namespace QVASUtilities
{
struct SourceResults
{
    QVASObjectList smartGroups;
    QVASObjectList macroGroups;
    QVASObjectList holders;
    // Smart groups, then macro groups, then holders.
    QVASObjectList groups;
    QVASObjectList macros;
    QVASObjectList actions;
};

// Items are taken in work-list order: a nested list's items go to the end, so (a, (b, c), d)
// gives a, d, b, c. None after setting the error.
std::optional<SourceResults> ParseSource(const QVariant& source);
} // namespace QVASUtilities
