// Stand-in: the macro editor of the Macros window's detail area shows no macro yet; it offers
// only the show and hide steps and the clearing that the window drives.
#pragma once

class MacrosWindowController;

class MacroEditDetailController
{
public:
    explicit MacroEditDetailController(MacrosWindowController* controller) : mController(controller) {}
    virtual ~MacroEditDetailController() = default;

    virtual void viewWillShow() {}
    virtual void viewDidShow() {}
    virtual void viewWillHide() {}
    virtual void viewDidHide() {}
    // Lets go of the shown macro.
    virtual void clearMacro() {}

    MacrosWindowController* macrosWindowController() const { return mController; }

private:
    MacrosWindowController* mController;
};
