// What calculations read of the world outside them: the mouse, screens, windows and pixels
// from the desktop, the running applications, the clipboard's change count, and the system's
// values (processors, memory, uptime, battery, idle time, network, appearance, input timing).
// A value this system cannot give (the desktop is `none`, no browser or mail provider, no
// system volume) makes its function fail, and is logged once as not available.
#pragma once

#include <optional>

#include "Utility/Tokens/CalculationEngine.h"

namespace CalculationWorldValues
{

// The value of a function without arguments (MOUSEX, IDLE, PROCESSORS…); nullopt when this
// system cannot give it.
std::optional<double> Value(SymSpecial function);
// Binds the calculation engine to Value and to the desktop's screens, windows and pixels.
void Install();

} // namespace CalculationWorldValues
