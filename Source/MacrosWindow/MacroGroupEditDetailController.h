// Stand-in: the macro group editor of the Macros window's detail area edits nothing yet; it
// keeps its container and lets go of its group when hidden.
#pragma once

class QVScrollView;

class MacroGroupEditDetailController
{
public:
    explicit MacroGroupEditDetailController(QVScrollView* container) : mContainer(container) {}
    virtual ~MacroGroupEditDetailController() = default;

    virtual void clearMacroGroup() {}
    QVScrollView* container() const { return mContainer; }

private:
    QVScrollView* mContainer;
};
