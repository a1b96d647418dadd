// Stand-in: the macro editor of the Macros window's detail area shows no macro yet; it offers
// only the show and hide steps, the macro it stands for (by UID) and the clearing that the
// window drives.
#pragma once

#include "Macros/MCachedMacroSerializedObject.h"
#include "Macros/MMacro.h"

class MacrosWindowController;
class StringSearcher;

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
    virtual void clearMacro() { mEdited = nullptr; }
    // The search changed while the macro shows: the editor marks what matches it.
    virtual void updateForSearchChanged(StringSearcher&) {}

    // The macro being edited, held by its UID: none once it is gone.
    void setMacro(const MMacro* edited) { mEdited = edited; }
    MMacro* macro() const
    {
        MMacroSerializedObject* edited = mEdited.Get();
        return edited ? edited->GetAsMacro() : nullptr;
    }
    bool hasMacro() const { return !mEdited.GetUID().isEmpty(); }

    MacrosWindowController* macrosWindowController() const { return mController; }

private:
    MacrosWindowController* mController;
    MCachedMacroSerializedObject mEdited;
};
