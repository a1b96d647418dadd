// The window the engine shows while recording, for callers that do not see Qt Widgets (the
// engine installs it with QVERecording::SetWindowFactory).
#pragma once

#include <memory>

class QVERecordingWindowController;

// The recording window loaded from its layout; without a GUI application, or when the layout
// cannot be built (which is logged), the controller alone with nothing on screen.
std::unique_ptr<QVERecordingWindowController> NewRecordingWindow();
