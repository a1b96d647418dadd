#include "Palette/QVMacroGroupDisplays.h"

#include <QApplication>

#include "Palette/MacroGroupPaletteController.h"

std::unique_ptr<MacroGroupDisplayController> QVMacroGroupDisplays::NewMacroGroupPalette(MMacroGroup& group)
{
    // Without a GUI application there are no windows: the model's refusal stands.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return MacroGroupDisplays::NewMacroGroupPalette(group);
    return MacroGroupPaletteController::newMacroGroupPaletteWithMacroGroup(group);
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
