// Starting and stopping the screen saver: through the session's screen-saver service
// (org.freedesktop.ScreenSaver) when a program owns that name, which then also locks as the
// user set it up, else through the X server's own screen saver. Main thread.
#pragma once

#include <functional>

#include "Platform/QVResult.h"

namespace Platform
{

class ScreenSaver
{
public:
    // Calls `done` on the main thread once the service or the server has handled it (at most
    // a few seconds), with the failure when neither could.
    static void SetActive(bool active, std::function<void(QVResult<void>)> done);
};

} // namespace Platform
