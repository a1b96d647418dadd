// Sorting what a script refers to (an object, a reference or a list of either, nested lists
// allowed) into groups, macros and actions.
#pragma once

#include <memory>
#include <optional>

#include <QStringList>
#include <QVariant>

#include "App/Scripting/QVASScriptingObject.h"
#include "App/Scripting/QVASSpecifier.h"

class HActionList;
class MMacro;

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

// The actions a move or duplicate starts from; the macro is null when parsing failed (the error
// is set).
struct ActionSource
{
    MMacro* macro = nullptr;
    QVASObjectPtr holder;
    std::shared_ptr<HActionList> actionList;
    QStringList actionUIDs;
};
// `actions` are QVASAction objects, at least one.
ActionSource ParseActionSource(const QVASObjectList& actions);

// Where moved or duplicated actions go: before `index` of the list. The macro is null when
// parsing failed; a container that holds no actions sets no error (the caller reports it).
struct ActionDestination
{
    MMacro* macro = nullptr;
    QVASObjectPtr holder;
    std::shared_ptr<HActionList> actionList;
    qint64 index = -1;
};
ActionDestination ParseActionDestination(const QVASSpecifier::Location& location);
} // namespace QVASUtilities
