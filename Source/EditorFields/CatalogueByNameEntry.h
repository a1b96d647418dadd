// A catalogue entry (a token or a function) as a row of a pick-by-name window: the catalogue's
// values know their texts, their help page and how they match a search; the window wants them
// behind its entry interface.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Views/AddSimpleByNameEntryProtocol.h"

template <typename Entry>
class CatalogueByNameEntry : public AddSimpleByNameEntryProtocol
{
public:
    explicit CatalogueByNameEntry(Entry entry) : mEntry(std::move(entry)) {}

    const Entry& entry() const { return mEntry; }
    bool matches(const StringSearcher& searcher) const override { return mEntry.matches(searcher); }
    QString byNameText() const override { return mEntry.byNameText(); }
    QString byNameInfo() const override { return mEntry.byNameInfo(); }
    QString wikiURL() const override { return mEntry.wikiURL(); }

    static void Append(AddSimpleByNameEntries& entries, const std::optional<std::vector<Entry>>& catalogue)
    {
        if (catalogue)
            for (const Entry& each : *catalogue)
                entries.push_back(std::make_shared<CatalogueByNameEntry>(each));
    }

private:
    Entry mEntry;
};
