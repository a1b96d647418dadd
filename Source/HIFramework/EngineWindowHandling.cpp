#include "HIFramework/EngineWindowHandling.h"

#include "HIFramework/QVWindow.h"
#include "XCAF/XErrorHandler.h"

namespace EngineWindowHandling
{
void ActivateAndMakeKey(QVWindow* window)
{
    if (!window)
        return;
    QVLog("EngineWindowHandling", "ActivateAndMakeKey %@", window->windowTitle());
    window->makeKeyAndOrderFront(nullptr);
    window->raise();
}
} // namespace EngineWindowHandling
