// Stand-in: only the showing of an engine window; the list of showing engine windows and giving
// the keyboard back to the previous application when the last one closes come with the engine
// windows.
#pragma once

class QVWindow;

namespace EngineWindowHandling
{
// Activates the engine ignoring other applications, makes the window key and orders it front.
void ActivateAndMakeKey(QVWindow* window);
} // namespace EngineWindowHandling
