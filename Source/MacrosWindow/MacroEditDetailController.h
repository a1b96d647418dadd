// Stand-in: the macro editor of the Macros window's detail area shows no fields yet; it keeps
// the macro it is given (by UID) and offers the show and hide steps, the clearing, the name
// editing request and the search marking that the window drives.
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
    virtual void clearMacro() { mMacro = nullptr; }
    // Reads `macro` afresh, even when it is the one shown.
    virtual void setMacro(const MMacro* macro) { mMacro = macro; }
    MMacro* macro() const
    {
        MMacroSerializedObject* shown = mMacro.Get();
        return shown ? shown->GetAsMacro() : nullptr;
    }
    // Puts the focus into the name field with its text selected.
    virtual void editName() {}
    // The group shown above the name follows the macro's group.
    virtual void updateGroupName() {}
    // The search changed while the macro shows: the editor marks what matches it.
    virtual void updateForSearchChanged(StringSearcher&) {}
    bool hasMacro() const { return !mMacro.GetUID().isEmpty(); }

    MacrosWindowController* macrosWindowController() const { return mController; }

private:
    MacrosWindowController* mController;
    MCachedMacroSerializedObject mMacro;
};
