#include "Palette/QVMacroGroupDisplays.h"

#include <QApplication>

#include "Palette/MacroGroupPaletteController.h"
#include "Palette/ToggleMacroGroupController.h"
#include "XCAF/XErrorHandler.h"

std::unique_ptr<MacroGroupDisplayController> QVMacroGroupDisplays::NewMacroGroupPalette(MMacroGroup& group)
{
    // Without a GUI application there are no windows: the model's refusal stands.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return MacroGroupDisplays::NewMacroGroupPalette(group);
    return MacroGroupPaletteController::newMacroGroupPaletteWithMacroGroup(group);
}

void QVMacroGroupDisplays::ShowToggle(const MMacroGroup& group, bool enabled)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return MacroGroupDisplays::ShowToggle(group, enabled);
    if (const QVResult<ToggleMacroGroupController*> shown = ToggleMacroGroupController::Show(group, enabled); !shown)
        QVLog("always", "%@", shown.error());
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
