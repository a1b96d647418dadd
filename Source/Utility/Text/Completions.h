// What a text box completes, by the kind its layout gives it: which part of the text before the
// caret is the word being completed, and the sorted list of completions for it. Both work on a
// text and a range alone, so the editor's fields and views share them and tests need no widget.
// The lists come from the variable store, the token and function catalogues and the file
// system; each source can be replaced (tests, and sources another part of the editor adds).
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "Utility/Text/QVRange.h"

namespace Completions
{

enum FieldKind : int32_t
{
    kFieldKindUnset = 0,
    kFieldKindNone = 1,
    kFieldKindCalculation = 2,
    kFieldKindToken = 3,
    kFieldKindTokenPath = 4,
    kFieldKindPath = 5,
    kFieldKindVariable = 6,
    kFieldKindSearch = 7,
};

// The layout-file string of a kind: tested by its upper-cased prefix, so "TokenPath" is told
// from "Token". Unknown strings are an assertion and give kFieldKindUnset.
FieldKind StringToKind(const QString& text);
// "" for 0 and for values outside 1..7.
QString KindToString(int32_t kind);

// The platform's partial word before `caret`: the run of letters, digits and underscores that
// ends there (possibly empty, at the caret).
QVRange PartialWordRange(const QString& text, qsizetype caret);

// The part of `text` that a completion replaces, given the proposed partial word. A proposed
// range that is not found comes back unchanged.
QVRange RangeForCompletion(FieldKind kind, const QString& text, QVRange proposed);

// The completions for the word at `range` of `text`, sorted; none when there is nothing to
// offer (a single completion equal to the word counts as nothing). At most kMaximumCompletions.
std::optional<QStringList> ForTextView(FieldKind kind, const QString& text, QVRange range);

// A popup never lists more than this many entries.
constexpr qsizetype kMaximumCompletions = 2000;
// A folder listing stops after this long (clock event time), keeping what it found.
constexpr double kFolderListingTimeLimit = 0.05;

// Where the lists come from. An empty function means the built-in source.
struct Sources
{
    // Variable names in the store's order (the null instance, local variables included).
    std::function<QStringList()> variables;
    // Every insertable token text, with the variable and dictionary token entries.
    std::function<QStringList()> tokens;
    // Every calculation function template ("ROUND(x|, places|)").
    std::function<QStringList()> functions;
    // The coordinate suffixes offered after "name." in a calculation, in their own order.
    std::function<QStringList()> coordinateSuffixes;
    // The search terms a search field completes.
    std::function<QStringList()> searchTerms;
};
// Replaces the sources (each empty member keeps the built-in one); returns the old ones.
Sources SetSources(Sources sources);

} // namespace Completions
