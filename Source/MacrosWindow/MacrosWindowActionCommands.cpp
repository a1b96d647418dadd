// The window's commands that put actions into the macro its editor shows: a new action picked
// by name, copies of catalogue templates, and an imported action file.
#include "MacrosWindow/MacrosWindowController.h"

#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/AddActionByName.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "EditorKit/MacrosWindowSelector.h"
#include "XCAF/XErrorHandler.h"

void MacrosWindowController::showInsertActionByName()
{
    AddActionByName::newAddActionByNameIn(MacrosWindowSelector::FromWeakController(this));
}

void MacrosWindowController::addNewActionFromTemplateActions(const std::shared_ptr<HActionList>& templates,
                                                             int64_t position)
{
    ActionViewListController* list = bestActionViewListController();
    QVAssertText(list != nullptr, "bestActionViewListController");
    if (list && templates)
        list->addNewActionFromTemplateActions(*templates, position);
}

void MacrosWindowController::doImportActions()
{
    if (isMacroEditDetail() && macroEditDetailController())
        macroEditDetailController()->doImportActions();
}

void MacrosWindowController::importActionsFromURL(const QString& path)
{
    if (isMacroEditDetail() && macroEditDetailController())
        macroEditDetailController()->importActionsFromURL(path);
}
