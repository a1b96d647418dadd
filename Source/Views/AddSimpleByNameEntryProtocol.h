// One entry of a pick-by-name window: what it matches, the name it shows and is ordered by,
// and optionally the short trigger text and the icon of its row. Entries are held shared and
// compared by identity: the window's selection and rows hold the very objects its subclass
// handed it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "Utility/Images/QVImage.h"

class StringSearcher;

class AddSimpleByNameEntryProtocol
{
public:
    virtual ~AddSimpleByNameEntryProtocol() = default;
    // Whether the entry matches the parsed query (collect its texts in a StringSearchee and ask
    // the searcher).
    virtual bool matches(const StringSearcher& searcher) const = 0;
    // The name: shown in the row, tested for prefix and pattern matches, ordered by, and
    // recorded as the result of learned use.
    virtual QString byNameText() const = 0;
    // Shown in the info field while exactly this entry is selected.
    virtual QString byNameInfo() const = 0;
    // The entry's help page; may be empty.
    virtual QString wikiURL() const = 0;
    // Shown at the right end of the row; none: the entry class has no trigger text, and its rows
    // hide the field.
    virtual std::optional<QString> triggerText() const { return std::nullopt; }
    // The row's icon; none: rows of the entry class have no icon.
    virtual std::optional<QVImage> image() const { return std::nullopt; }
};

using AddSimpleByNameEntry = std::shared_ptr<AddSimpleByNameEntryProtocol>;
using AddSimpleByNameEntries = std::vector<AddSimpleByNameEntry>;
