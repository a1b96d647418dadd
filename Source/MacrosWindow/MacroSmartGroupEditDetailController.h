// Stand-in: the smart group editor of the Macros window's detail area edits nothing yet; it
// keeps its container and lets go of its smart group when hidden.
#pragma once

#include "Macros/MCachedMacroSerializedObject.h"
#include "Macros/MMacroSmartGroup.h"

class QVScrollView;

class MacroSmartGroupEditDetailController
{
public:
    explicit MacroSmartGroupEditDetailController(QVScrollView* container) : mContainer(container) {}
    virtual ~MacroSmartGroupEditDetailController() = default;

    virtual void clearMacroSmartGroup() { mEdited = nullptr; }
    // The object being edited, held by its UID: none once it is gone.
    virtual void setMacroSmartGroup(const MMacroSmartGroup* edited) { mEdited = edited; }
    // Puts the focus into the name field with its text selected.
    virtual void editName() {}
    MMacroSmartGroup* macroSmartGroup() const
    {
        MMacroSerializedObject* edited = mEdited.Get();
        return edited ? edited->GetAsMacroSmartGroup() : nullptr;
    }
    QVScrollView* container() const { return mContainer; }

private:
    QVScrollView* mContainer;
    MCachedMacroSerializedObject mEdited;
};
