// The Command-key stroke a window of this program sends to the application in front once it has
// gone: on a busy machine the window manager may take a while to give that application the
// keyboard back, and until it has, the stroke would reach no one.
#pragma once

#include <QUuid>

namespace PasteKeystroke
{
// Sends Command-`character` (in the execution group `group`) once no window of this program has
// the keyboard, checked every 0.05 s, and regardless after 2 s.
void SimulateCommandKeyOnceTheFrontIsBack(const QUuid& group, char16_t character);
} // namespace PasteKeystroke
