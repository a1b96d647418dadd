#include "EditorFields/AddVariableByName.h"

#include "Defines/QVOpen.h"
#include "Defines/QVVariables.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/ActionOnChangeTextView.h"
#include "HIFramework/QVViewExtensions.h"
#include "Utility/Prompts/UsageSortOrder.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// The completion kind of a field of ours; none for any other view.
std::optional<Completions::FieldKind> VariableByNameFieldKind(QWidget* field)
{
    if (auto* line = qobject_cast<ActionOnChangeTextField*>(field))
        return line->completionFieldKind();
    if (auto* view = qobject_cast<ActionOnChangeTextView*>(field))
        return view->completionFieldKind();
    return std::nullopt;
}
} // namespace

bool VariableByNameEntry::matches(const StringSearcher& searcher) const
{
    StringSearchee searchee;
    searchee.Add(i_variable);
    return searcher.Matches(searchee);
}

QString VariableByNameEntry::wikiURL() const
{
    return QVOpen::WikiLinkURL(QStringLiteral("variables"));
}

AddVariableByName* AddVariableByName::newAddVariableByNameInField(QWidget* field)
{
    auto* picker = new AddVariableByName;
    if (!picker->initAddSimpleByName() ||
        !picker->SetupWithNameInField(QStringLiteral("Insert Variable By Name"), field))
    {
        delete picker;
        return nullptr;
    }
    return picker;
}

AddSimpleByNameEntries AddVariableByName::getAllEntries()
{
    AddSimpleByNameEntries entries;
    for (const QString& name : QVVariables::List(QVVariables::kNullInstance, QVVariables::IncludeLocalVariables::Yes))
        entries.push_back(std::make_shared<VariableByNameEntry>(name));
    return entries;
}

QStringList AddVariableByName::getOrderedMapping(const QString& search)
{
    return UsageSortOrder::GetOrderedAddVariableMapping(search);
}

void AddVariableByName::addOrderedMapping(const QString& search, const QString& displayText)
{
    UsageSortOrder::AddVariableMapping(search, displayText);
}

void AddVariableByName::commitWithEntry(const AddSimpleByNameEntry& entry)
{
    QWidget* field = inField();
    if (!entry || !field)
        return;
    const std::optional<Completions::FieldKind> kind = VariableByNameFieldKind(field);
    if (!kind)
    {
        QVAssertFailed("completionFieldKind");
        return;
    }
    qvr::insertTextFromMenu(field, entry->byNameText(), *kind == Completions::kFieldKindVariable, true);
}
