// The heads-up panels and the palette's content that layout files name. Main thread only.
#pragma once

void RegisterThemedLayoutClasses();
