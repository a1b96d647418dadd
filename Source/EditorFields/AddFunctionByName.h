// The pick-by-name window for calculation functions, inserting the chosen function into the
// text field or text view it was opened for.
#pragma once

#include "Views/AddSimpleByName.h"

class AddFunctionByName : public AddSimpleByName
{
public:
    // The picker attached to `field`, shown; null when it could not be built. The picker keeps
    // itself alive until its window closes.
    static AddFunctionByName* newAddFunctionByNameInField(QWidget* field);

    AddSimpleByNameEntries getAllEntries() override;
    bool showAllForUselessSearch() override { return true; }
    std::optional<QString> emptyLabelStringValue() override { return QStringLiteral("Add Function"); }
    QStringList getOrderedMapping(const QString& search) override;
    void addOrderedMapping(const QString& search, const QString& displayText) override;
    // With Option alone held the entry's help page opens instead.
    void commitWithEntry(const AddSimpleByNameEntry& entry) override;
};
