// One calculation function as the editor's insert-function menu and by-name picker show it. The
// list comes from the localised text "kInsertFunction": one line per function, "TEMPLATE:what
// it does", under heading lines without a colon; a line "###" ends the list.
#pragma once

#include <optional>
#include <vector>

#include <QString>

class StringSearcher;

class FunctionEntry
{
public:
    FunctionEntry(const QString& category, const QString& function, const QString& name);

    // Rebuilt from the localised text on every call; nullopt (after an assertion) when the text
    // is missing or holds a line it cannot split.
    static std::optional<std::vector<FunctionEntry>> functions();
    static std::optional<std::vector<FunctionEntry>> FunctionsFromText(const QString& text);

    const QString& category() const { return mCategory; }
    // The template that is inserted, e.g. "ROUND(x, places)".
    const QString& function() const { return mFunction; }
    // The human description.
    const QString& name() const { return mName; }

    // The template without its argument list.
    QString justFunction() const;
    QString wikiName() const { return justFunction(); }
    // The help page "function" at the URL-encoded wiki name.
    QString wikiURL() const;
    QString byNameText() const { return mFunction; }
    QString byNameInfo() const { return mName; }

    bool matches(const StringSearcher& searcher) const;
    // By "category:justFunction", and by justFunction alone; negative, 0 or positive.
    int compareCategoryFunction(const FunctionEntry& other) const;
    int compareFunction(const FunctionEntry& other) const;
    QString description() const;

private:
    QString mCategory;
    QString mFunction;
    QString mName;
};
