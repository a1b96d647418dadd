// The row classes of the editor's add/remove lists beyond the generic one.
#pragma once

namespace AddRemoveEntryRows
{
// Registers the rows' layout owners (once), so their layouts can be checked.
void InstallClasses();
} // namespace AddRemoveEntryRows
