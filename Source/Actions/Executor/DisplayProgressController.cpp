#include "Actions/Executor/DisplayProgressController.h"

#include "Actions/Executor/HEngineWindows.h"
#include "XCAF/XErrorHandler.h"

bool DisplayProgressController::DisplayWithTitle(const QString& title, double progress)
{
    const QString shown = title.isEmpty() ? QStringLiteral("Quavrel Macro Progress") : title;
    QVLog("DisplayProgress", "DisplayWithTitle %@ at %f", shown, progress);
    return HEngineWindows::Get().DisplayProgress(shown, progress).ok();
}
