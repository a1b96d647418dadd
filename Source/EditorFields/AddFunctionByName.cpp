#include "EditorFields/AddFunctionByName.h"

#include "EditorFields/CatalogueByNameEntry.h"
#include "HIFramework/QVViewExtensions.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Prompts/UsageSortOrder.h"
#include "Utility/Tokens/FunctionEntry.h"

AddFunctionByName* AddFunctionByName::newAddFunctionByNameInField(QWidget* field)
{
    auto* picker = new AddFunctionByName;
    if (!picker->initAddSimpleByName() ||
        !picker->SetupWithNameInField(QStringLiteral("Insert Function By Name"), field))
    {
        delete picker;
        return nullptr;
    }
    return picker;
}

AddSimpleByNameEntries AddFunctionByName::getAllEntries()
{
    AddSimpleByNameEntries entries;
    CatalogueByNameEntry<FunctionEntry>::Append(entries, FunctionEntry::functions());
    return entries;
}

QStringList AddFunctionByName::getOrderedMapping(const QString& search)
{
    return UsageSortOrder::GetOrderedAddFunctionMapping(search);
}

void AddFunctionByName::addOrderedMapping(const QString& search, const QString& displayText)
{
    UsageSortOrder::AddFunctionMapping(search, displayText);
}

void AddFunctionByName::commitWithEntry(const AddSimpleByNameEntry& entry)
{
    if (!entry)
        return;
    if (Modifiers::CocoaModifiersMeanEdit(commitModifierFlags()))
        openWikiEntry(entry);
    else if (QWidget* field = inField())
        qvr::insertTextFromMenu(field, entry->byNameText(), false, true);
}
