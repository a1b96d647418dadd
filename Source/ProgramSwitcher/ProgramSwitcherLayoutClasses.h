// The program switcher's window controller that its layout names. Main thread only.
#pragma once

void RegisterProgramSwitcherLayoutClasses();
