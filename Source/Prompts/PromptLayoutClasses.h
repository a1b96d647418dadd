// The layout classes of the interface layer's windows. Each window folder registers its own
// (Register…LayoutClasses() in its folder) and QVLayoutLoader keeps only the toolkit's; the
// prompts, the highest folder, gather them all. Main thread only.
#pragma once

// The alerts', prompts' and result windows' controllers that layout files name.
void RegisterPromptLayoutClasses();
// Every window folder's classes, the lowest folder first: the engine registers them as it
// installs its windows, the editor as it installs its hooks.
void RegisterInterfaceLayoutClasses();
