// The engine's macro-group displays: the groups' palettes and status items kept across a reload,
// the global macro palette, the toggle panel and the conflict palette. The rest keeps the model's defaults.
#pragma once

#include "Macros/MacroGroupDisplays.h"

class QVMacroGroupDisplays : public MacroGroupDisplays
{
public:
    std::unique_ptr<MacroGroupDisplayController> NewMacroGroupPalette(MMacroGroup& group) override;
    std::unique_ptr<MacroGroupDisplayController> NewGroupStatusMenuController(MMacroGroup& group) override;
    void ShowToggle(const MMacroGroup& group, bool enabled) override;
    void DisplayDuplicateMacroPalette(const std::vector<MMacro*>& macros, const QString& title) override;
    void CloseDuplicateMacroPalette() override;
    void CreateSharedMacroPalette() override;
    void DeferKills() override;
    void CompleteKills() override;

    // Installs these displays; called once by the engine.
    static void Install();
    // The palettes' following of the screens, from the end of the engine's launch to its end.
    static void StartPalettes();
    static void FinishPalettes();
    // The applications palette from the engine's launch to its end, and the active-groups
    // palette on the editor's request; nothing without a GUI application.
    static void StartApplicationsPalette();
    static void StopApplicationsPalette();
    static void ShowActiveMacroGroups();
    static void HideActiveMacroGroups();
    static bool ActiveMacroGroupsVisible();
};
