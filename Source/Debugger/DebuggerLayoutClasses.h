// The macro debugger's window, rows and buttons that layout files name. Main thread only.
#pragma once

void RegisterDebuggerLayoutClasses();
