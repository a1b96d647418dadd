#include "Palette/QVMacroGroupDisplays.h"

#include <QApplication>

#include "Palette/ActiveMacroGroupsPaletteController.h"
#include "Palette/ApplicationPaletteController.h"
#include "Palette/DuplicateMacroPaletteController.h"
#include "Palette/MacroGroupPaletteController.h"
#include "Palette/MacroPaletteController.h"
#include "Palette/ToggleMacroGroupController.h"
#include "StatusItem/GroupStatusMenuController.h"
#include "XCAF/XErrorHandler.h"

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

std::unique_ptr<MacroGroupDisplayController> QVMacroGroupDisplays::NewGroupStatusMenuController(MMacroGroup& group)
{
    if (!HasWindows())
        return MacroGroupDisplays::NewGroupStatusMenuController(group);
    return GroupStatusMenuController::newGroupStatusMenuControllerWithMacroGroup(group);
}

void QVMacroGroupDisplays::ShowToggle(const MMacroGroup& group, bool enabled)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return MacroGroupDisplays::ShowToggle(group, enabled);
    if (const QVResult<ToggleMacroGroupController*> shown = ToggleMacroGroupController::Show(group, enabled); !shown)
        QVLog("always", "%@", shown.error());
}

void QVMacroGroupDisplays::DisplayDuplicateMacroPalette(const std::vector<MMacro*>& macros, const QString& title)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return MacroGroupDisplays::DisplayDuplicateMacroPalette(macros, title);
    if (const QVResult<uint32_t> shown = DuplicateMacroPaletteController::Display(macros, title); !shown)
        QVLog("always", "%@; %d macros share %@, none runs", shown.error(), int(macros.size()), title);
}

void QVMacroGroupDisplays::CloseDuplicateMacroPalette()
{
    DuplicateMacroPaletteController::CloseAnyNow();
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
    GroupStatusMenuController::DeferKills();
}

void QVMacroGroupDisplays::CompleteKills()
{
    MacroGroupPaletteController::CompleteKills();
    GroupStatusMenuController::CompleteKills();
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

void QVMacroGroupDisplays::HideActiveMacroGroups()
{
    if (HasWindows())
        ActiveMacroGroupsPaletteController::Hide();
}

bool QVMacroGroupDisplays::ActiveMacroGroupsVisible()
{
    return HasWindows() && ActiveMacroGroupsPaletteController::IsVisible();
}
