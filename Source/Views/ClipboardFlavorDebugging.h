// The clipboard flavour debugging window as the rest of the engine reaches it (no widgets here,
// so the engine shell can install it).
#pragma once

namespace ClipboardFlavorDebugging
{
// Binds the clipboard reader's flavour-debugging hooks to the window.
void Install();
// Opens the window, or brings it to the front when it is open already. Main thread.
void Show();
} // namespace ClipboardFlavorDebugging
