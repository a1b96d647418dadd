#include "Actions/Executor/DisplayProgressController.h"

#include "Actions/Executor/HEngineWindows.h"

bool DisplayProgressController::DisplayWithTitle(const QString& title, double progress)
{
    const QString shown = title.isEmpty() ? QStringLiteral("Quavrel Macro Progress") : title;
    return HEngineWindows::Get().DisplayProgress(shown, progress).ok();
}
