// The editor's own links, "quavrel:" followed by one or more slashes and one of five forms: a
// macro to edit (m=), a macro search (q=), a group with a search (g=…/q=), an action search (a=)
// and an action category with a search (c=…/a=). Each value is a run of characters other than
// the slash, percent-decoded once. Only the "quavrel" scheme (in any case) counts.
//
// Links come from other programs and web pages: a text longer than kMaxEditorURLLength is
// refused before any pattern looks at it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

struct EditorURLRequest
{
    // 0 edit a macro, 1 filter macros, 2 select a group and filter it, 3 filter the action
    // catalogue, 4 select an action category and filter it.
    uint32_t kind = 0;
    std::optional<QString> group{};
    std::optional<QString> macro{};
    std::optional<QString> category{};
    std::optional<QString> search{};
    bool operator==(const EditorURLRequest&) const = default;
};

inline constexpr qsizetype kMaxEditorURLLength = 64 * 1024;

// Every form the text matches with the right scheme, in the order of the kinds; empty when
// none does (the caller's "unknown URL specified").
std::vector<EditorURLRequest> ParseEditorURL(const QString& text);
