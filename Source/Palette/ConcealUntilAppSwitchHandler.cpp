#include "Palette/ConcealUntilAppSwitchHandler.h"

#include "Palette/ThemedPaletteWindowController.h"
#include "Platform/Clock.h"

void ConcealUntilAppSwitchHandler::HandleFrontAppChanged(const QVRRunningApplication&, const QVRRunningApplication&)
{
    if (mFired)
        return;
    mFired = true;
    // Not from inside the receivers' walk: revealing deletes this receiver.
    Platform::Clock::Get().After(0, [] { ThemedPaletteWindowController::setConcealAll(false); });
}
