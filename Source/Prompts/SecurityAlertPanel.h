// The permission warnings (SecurityAlert) shown as the engine's alert panel.
#pragma once

namespace SecurityAlertPanel
{
// Binds SecurityAlert's hook; once, from the program's hook installation.
void Install();
} // namespace SecurityAlertPanel
