#pragma once

// Binds the hooks by which lower layers call higher ones. Every program's main() and the
// test main call it once, after the application object exists.
void InstallQuavrelHooks();
