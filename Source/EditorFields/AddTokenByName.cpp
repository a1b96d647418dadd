#include "EditorFields/AddTokenByName.h"

#include "EditorFields/CatalogueByNameEntry.h"
#include "HIFramework/QVViewExtensions.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Prompts/UsageSortOrder.h"
#include "Utility/Tokens/TokenEntry.h"

AddTokenByName* AddTokenByName::newAddTokenByNameInField(QWidget* field)
{
    auto* picker = new AddTokenByName;
    if (!picker->initAddSimpleByName() || !picker->SetupWithNameInField(QStringLiteral("Insert Token By Name"), field))
    {
        delete picker;
        return nullptr;
    }
    return picker;
}

AddSimpleByNameEntries AddTokenByName::getAllEntries()
{
    AddSimpleByNameEntries entries;
    CatalogueByNameEntry<TokenEntry>::Append(entries, TokenEntry::tokens());
    entries.push_back(std::make_shared<CatalogueByNameEntry<TokenEntry>>(TokenEntry::variableTokenEntry()));
    entries.push_back(std::make_shared<CatalogueByNameEntry<TokenEntry>>(TokenEntry::dictionaryTokenEntry()));
    return entries;
}

QStringList AddTokenByName::getOrderedMapping(const QString& search)
{
    return UsageSortOrder::GetOrderedAddTokenMapping(search);
}

void AddTokenByName::addOrderedMapping(const QString& search, const QString& displayText)
{
    UsageSortOrder::AddTokenMapping(search, displayText);
}

void AddTokenByName::commitWithEntry(const AddSimpleByNameEntry& entry)
{
    if (!entry)
        return;
    if (Modifiers::CocoaModifiersMeanEdit(commitModifierFlags()))
        openWikiEntry(entry);
    else if (QWidget* field = inField())
        qvr::insertTextFromMenu(field, entry->byNameText(), false, true);
}
