// The ICU date-format fields the editor offers in its Insert Date Field menu and picker. The
// table is the user's "ICU Date Fields.txt" in the application-support folder when there is one,
// else the one among the editor's resources: one field per line, four tab-separated columns
// (pattern letters, example, group, description). It is read once per process.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "Utility/Tokens/ICUDateFieldTable.h"
#include "Views/AddSimpleByName.h"
#include "Views/AddSimpleByNameEntryProtocol.h"

class QObject;
class QVMenu;
class QWidget;

class ICUDateFieldEntry : public AddSimpleByNameEntryProtocol
{
public:
    // A line without four fields gives "?" for the missing ones (after an assertion).
    explicit ICUDateFieldEntry(const QString& line);
    explicit ICUDateFieldEntry(const ICUDateFieldTable::Row& row);

    const QString& code() const { return mCode; }
    const QString& example() const { return mExample; }
    const QString& type() const { return mType; }
    const QString& name() const { return mName; }
    // "name (example)".
    QString menuName() const;
    QString description() const;
    // By group in the localised standard order, then by menu name.
    int compare(const ICUDateFieldEntry& other) const;

    bool matches(const StringSearcher& searcher) const override;
    QString byNameText() const override { return menuName(); }
    QString byNameInfo() const override { return QString(); }
    QString wikiURL() const override;

private:
    QString mCode;
    QString mExample;
    QString mType;
    QString mName;
};

namespace ICUDateFields
{
// At most this many lines of at most this many characters are read; the rest is left out.
constexpr qsizetype kMaxLines = ICUDateFieldTable::kMaxLines;
constexpr qsizetype kMaxLineLength = ICUDateFieldTable::kMaxLineLength;

// The sorted table, read on first use.
const std::vector<std::shared_ptr<ICUDateFieldEntry>>& Entries();
// Reads the table now: the user's copy when it is a plain file, else the resource.
std::vector<std::shared_ptr<ICUDateFieldEntry>> ReadTable();
// The table a text gives (the reading rules above), sorted.
std::vector<std::shared_ptr<ICUDateFieldEntry>> EntriesFromText(const QString& text);
// One submenu per group; each field's item (its code represented) and its Shift alternate
// titled by the code.
void FillMenu(QVMenu* menu, QObject* target, const QByteArray& action);
} // namespace ICUDateFields

// The pick-by-name window for date fields, inserting the chosen code into its field.
class AddICUDateFieldByName : public AddSimpleByName
{
public:
    // The picker attached to `field`, shown; null when it could not be built. The picker keeps
    // itself alive until its window closes.
    static AddICUDateFieldByName* newAddICUDateFieldByNameInField(QWidget* field);

    AddSimpleByNameEntries getAllEntries() override;
    bool showAllForUselessSearch() override { return true; }
    std::optional<QString> emptyLabelStringValue() override { return QStringLiteral("Add ICU Date Field"); }
    float windowWidth() override { return 350; }
    float columnWidth() override { return 350; }
    QStringList getOrderedMapping(const QString& search) override;
    void addOrderedMapping(const QString& search, const QString& displayText) override;
    void commitWithEntry(const AddSimpleByNameEntry& entry) override;
};
