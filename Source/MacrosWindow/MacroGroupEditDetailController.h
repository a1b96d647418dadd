// Stand-in: the macro group editor of the Macros window's detail area edits nothing yet; it
// keeps its container and lets go of its group when hidden.
#pragma once

#include "Macros/MCachedMacroSerializedObject.h"
#include "Macros/MMacroGroup.h"

class QVScrollView;

class MacroGroupEditDetailController
{
public:
    explicit MacroGroupEditDetailController(QVScrollView* container) : mContainer(container) {}
    virtual ~MacroGroupEditDetailController() = default;

    virtual void clearMacroGroup() { mEdited = nullptr; }
    // The object being edited, held by its UID: none once it is gone.
    virtual void setMacroGroup(const MMacroGroup* edited) { mEdited = edited; }
    // Puts the focus into the name field with its text selected.
    virtual void editName() {}
    // The group's palette theme changed.
    virtual void updateForThemeChange() {}
    MMacroGroup* macroGroup() const
    {
        MMacroSerializedObject* edited = mEdited.Get();
        return edited ? edited->GetAsMacroGroup() : nullptr;
    }
    QVScrollView* container() const { return mContainer; }

private:
    QVScrollView* mContainer;
    MCachedMacroSerializedObject mEdited;
};
