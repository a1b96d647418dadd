#include "Actions/Executor/DisplayProgressController.h"

#include "XCAF/XErrorHandler.h"

bool DisplayProgressController::DisplayWithTitle(const QString& title, double progress)
{
    QVLog("DisplayProgress", "No progress window is shown on this system: %@ at %f", title, progress);
    return false;
}
