// Stand-in: the smart group editor of the Macros window's detail area edits nothing yet; it
// keeps its container and lets go of its smart group when hidden.
#pragma once

class QVScrollView;

class MacroSmartGroupEditDetailController
{
public:
    explicit MacroSmartGroupEditDetailController(QVScrollView* container) : mContainer(container) {}
    virtual ~MacroSmartGroupEditDetailController() = default;

    virtual void clearMacroSmartGroup() {}
    QVScrollView* container() const { return mContainer; }

private:
    QVScrollView* mContainer;
};
