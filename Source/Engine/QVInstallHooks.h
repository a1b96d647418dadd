#pragma once

// Binds the hooks by which lower layers call higher ones. Every program's main() and the
// test main call it once, after the application object exists.
void InstallQuavrelHooks();
// The input simulation's and the trigger clipboard's hooks alone (part of the above); tests
// that replace them put them back with it.
void InstallInputHooks();
