// What a macro group shows of itself beyond its triggers: its palette, its menu-bar item, the
// brief on/off window, and the palette of macros sharing one hot key. The interface toolkit
// sits above the model, so the model calls it through this interface, which the program that
// has windows installs. Main thread only.
//
// Stand-in: no program installs real palettes or menus yet; the default refuses to create them
// and says so once in the log.
#pragma once

#include <memory>
#include <vector>

#include <QString>

class MMacro;
class MMacroGroup;

// A group's palette or menu-bar item while it exists.
class MacroGroupDisplayController
{
public:
    virtual ~MacroGroupDisplayController() = default;
    // Closes it (a palette then tells its group through MacroGroupPaletteClosed).
    virtual void Kill() = 0;
    // Rebuilds it from the group.
    virtual void Resetup() = 0;
};

class MacroGroupDisplays
{
public:
    virtual ~MacroGroupDisplays() = default;

    // Null when the display cannot be made.
    virtual std::unique_ptr<MacroGroupDisplayController> NewMacroGroupPalette(MMacroGroup& group);
    virtual std::unique_ptr<MacroGroupDisplayController> NewGroupStatusMenuController(MMacroGroup& group);
    // Shows briefly the group's name marked on or off.
    virtual void ShowToggle(const MMacroGroup& group, bool enabled);
    virtual void CloseDuplicateMacroPalette() {}
    // Makes the global macro palette, once the macros of a launch are loaded.
    virtual void CreateSharedMacroPalette();
    // Offers the macros that share one hot key, titled with the keystroke, for the user to pick
    // one. The default has no palette: it says so in the log and runs nothing.
    virtual void DisplayDuplicateMacroPalette(const std::vector<MMacro*>& macros, const QString& title);
    // Between these, palettes and menus that are killed are collected and closed together at
    // the end (a reload closes and reopens most of them).
    virtual void DeferKills() {}
    virtual void CompleteKills() {}

    static MacroGroupDisplays& Get();
    // nullptr restores the default.
    static void Install(std::shared_ptr<MacroGroupDisplays> displays);
};
