// What the disabled-groups row of the group list says: how many macro groups are switched off
// and how many of them the list shows now.
#pragma once

#include <QString>

namespace MacrosWindowDisabledGroupHolder
{
// The macro groups of the domain whose own active flag is off.
int CountDisabledGroups();
// The row's text for `count` disabled groups of which `displayed` are shown.
QString Title(int count, int displayed);
} // namespace MacrosWindowDisabledGroupHolder
