#include "MacrosWindow/AddActionByName.h"

#include "Descriptions/HBaseActionDescription.h"
#include "HIFramework/QVWindow.h"
#include "MacrosWindow/FavoriteActions.h"
#include "MacrosWindow/MacrosWindowChange.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/NewAction.h"
#include "Utility/Keyboard/InsertingModifiers.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Prompts/UsageSortOrder.h"
#include "XCAF/XNotificationCenter.h"

AddActionByName* AddActionByName::newAddActionByNameIn(const MacrosWindowSelector& editorWindow)
{
    auto* picker = new AddActionByName;
    if (!picker->initAddSimpleByName() || !picker->SetupInWindow(editorWindow))
    {
        delete picker;
        return nullptr;
    }
    return picker;
}

AddActionByName::~AddActionByName()
{
    XNotificationCenter::RemoveApplicationInternalObserver(this);
}

bool AddActionByName::SetupInWindow(const MacrosWindowSelector& editorWindow)
{
    mSelector = editorWindow;
    XNotificationCenter::AddApplicationInternalObserver(
        this, [this](const XNotification&) { Abandon(); }, QStringLiteral("QV_ReloadAllMacros"));
    return SetupWithNameInWindow(QStringLiteral("Insert Action By Name"), editorWindow.window());
}

AddSimpleByNameEntries AddActionByName::getAllEntries()
{
    AddSimpleByNameEntries entries;
    for (const std::shared_ptr<NewAction>& entry : NewAction::sortedArrayOfActions(NewAction::arrayOfAllUniqueActions()))
        entries.push_back(entry);
    return entries;
}

QStringList AddActionByName::getOrderedMapping(const QString& search)
{
    return UsageSortOrder::GetOrderedAddActionMapping(search);
}

void AddActionByName::addOrderedMapping(const QString& search, const QString& displayText)
{
    UsageSortOrder::AddActionMapping(search, displayText);
}

void AddActionByName::commitWithEntry(const AddSimpleByNameEntry& entry)
{
    const auto* chosen = dynamic_cast<const NewAction*>(entry.get());
    if (!chosen || !chosen->actions())
        return;
    const uint64_t flags = commitModifierFlags();
    if (Modifiers::CocoaModifiersMeanEdit(flags))
    {
        HBaseActionDescription::OpenWikiLink(*chosen->actions());
        return;
    }
    mSelector.addNewActionFromTemplateActions(chosen->actions(), Modifiers::AtBeforeOrAfterSelection(flags));
}

void AddActionByName::setExtraDisplay(const AddSimpleByNameEntry& entry)
{
    AddSimpleByName::setExtraDisplay(entry);
    const auto* shown = dynamic_cast<const NewAction*>(entry.get());
    setHelpButtonText(shown && shown->isFavoriteAction() ? QStringLiteral("Delete Favorite Action")
                                                         : QStringLiteral("Help"));
}

void AddActionByName::helpEntries(const AddSimpleByNameEntries& entries)
{
    const auto* favorite = entries.size() == 1 ? dynamic_cast<const NewAction*>(entries.front().get()) : nullptr;
    if (favorite && favorite->isFavoriteAction())
    {
        if (FavoriteActions::Delete(favorite->actions()))
            MacrosWindowInterface::NoteChange(QStringLiteral("Delete Favorite Action"),
                                              MacrosWindowChange(kMacrosWindowChangeFavoriteActionsChanged));
    }
    else
        AddSimpleByName::helpEntries(entries);
    Abandon();
}
