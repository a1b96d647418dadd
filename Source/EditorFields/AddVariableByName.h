// The pick-by-name window for variable names, inserting the chosen name into the text field or
// text view it was opened for: in place of the whole text of a field that holds one variable
// name, at the insertion point of any other.
#pragma once

#include "Views/AddSimpleByName.h"
#include "Views/AddSimpleByNameEntryProtocol.h"

class VariableByNameEntry : public AddSimpleByNameEntryProtocol
{
public:
    explicit VariableByNameEntry(const QString& variable) : i_variable(variable) {}

    bool matches(const StringSearcher& searcher) const override;
    QString byNameText() const override { return i_variable; }
    QString byNameInfo() const override { return QString(); }
    // The help page about variables.
    QString wikiURL() const override;

private:
    QString i_variable;
};

class AddVariableByName : public AddSimpleByName
{
public:
    // The picker attached to `field`, shown; null when it could not be built. The picker keeps
    // itself alive until its window closes.
    static AddVariableByName* newAddVariableByNameInField(QWidget* field);

    // Every variable name, local ones included, in the store's order.
    AddSimpleByNameEntries getAllEntries() override;
    bool showAllForUselessSearch() override { return true; }
    std::optional<QString> emptyLabelStringValue() override { return QStringLiteral("Add Variable"); }
    float windowWidth() override { return 350; }
    float columnWidth() override { return 350; }
    QStringList getOrderedMapping(const QString& search) override;
    void addOrderedMapping(const QString& search, const QString& displayText) override;
    // A field without a completion kind takes nothing (asserted).
    void commitWithEntry(const AddSimpleByNameEntry& entry) override;
};
