// The macro palette's and the macro group toggle's window controllers that layout files name. Main thread only.
#pragma once

void RegisterPaletteLayoutClasses();
