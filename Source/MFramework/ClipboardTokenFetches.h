// Binds the clipboard tokens to the clipboard history, the trigger clipboard and the named
// clipboards.
#pragma once

#include <functional>

namespace ClipboardTokenFetches {

// `executingMacro` tells whether a macro is executing on this thread (the trigger clipboard
// exists only then).
void Install(std::function<bool()> executingMacro);

} // namespace ClipboardTokenFetches
