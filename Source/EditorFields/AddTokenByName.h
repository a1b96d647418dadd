// The pick-by-name window for text tokens, inserting the chosen token into the text field or
// text view it was opened for. It lists the token catalogue, then the variable and dictionary
// tokens.
#pragma once

#include "Views/AddSimpleByName.h"

class AddTokenByName : public AddSimpleByName
{
public:
    // The picker attached to `field`, shown; null when it could not be built. The picker keeps
    // itself alive until its window closes.
    static AddTokenByName* newAddTokenByNameInField(QWidget* field);

    AddSimpleByNameEntries getAllEntries() override;
    bool showAllForUselessSearch() override { return true; }
    std::optional<QString> emptyLabelStringValue() override { return QStringLiteral("Add Token"); }
    QStringList getOrderedMapping(const QString& search) override;
    void addOrderedMapping(const QString& search, const QString& displayText) override;
    // With Option alone held the entry's help page opens instead.
    void commitWithEntry(const AddSimpleByNameEntry& entry) override;
};
