#include "Palette/QVMacroGroupDisplays.h"

#include <QApplication>

#include "XCAF/XErrorHandler.h"

#include "Palette/ActiveMacroGroupsPaletteController.h"
#include "Palette/ApplicationPaletteController.h"
#include "Palette/MacroGroupPaletteController.h"
#include "Palette/MacroPaletteController.h"

namespace
{
// Without a GUI application there are no windows: the model's refusals stand.
bool HasWindows()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

std::unique_ptr<MacroGroupDisplayController> QVMacroGroupDisplays::NewMacroGroupPalette(MMacroGroup& group)
{
    if (!HasWindows())
        return MacroGroupDisplays::NewMacroGroupPalette(group);
    return MacroGroupPaletteController::newMacroGroupPaletteWithMacroGroup(group);
}

void QVMacroGroupDisplays::CreateSharedMacroPalette()
{
    if (!HasWindows())
        return MacroGroupDisplays::CreateSharedMacroPalette();
    MacroPaletteController::sharedMacroPaletteController();
}

void QVMacroGroupDisplays::DeferKills()
{
    MacroGroupPaletteController::DeferKills();
}

void QVMacroGroupDisplays::CompleteKills()
{
    MacroGroupPaletteController::CompleteKills();
}

void QVMacroGroupDisplays::Install()
{
    MacroGroupDisplays::Install(std::make_shared<QVMacroGroupDisplays>());
}

void QVMacroGroupDisplays::StartPalettes()
{
    ThemedPaletteWindowController::Start();
}

void QVMacroGroupDisplays::FinishPalettes()
{
    ThemedPaletteWindowController::Finish();
}

void QVMacroGroupDisplays::StartApplicationsPalette()
{
    if (HasWindows())
        ApplicationPaletteController::Start();
    else
        QVLog("always", "The Applications palette is not available on this system");
}

void QVMacroGroupDisplays::StopApplicationsPalette()
{
    if (HasWindows())
        ApplicationPaletteController::Stop();
}

void QVMacroGroupDisplays::ShowActiveMacroGroups()
{
    if (HasWindows())
        ActiveMacroGroupsPaletteController::Show();
    else
        QVLog("always", "The Active Macro Groups palette is not available on this system");
}
