// Window-title tests shared by the window actions, the front-window condition, screen areas and
// Use Variable. A browser appends its name to every window title; the tests see through it.
#pragma once

#include <optional>

#include <QString>

// True when both are none, or both texts, without a trailing " - Google Chrome", are equal
// ignoring case.
bool WindowTitleIsCaseInsensitiveEqual(const std::optional<QString>& a, const std::optional<QString>& b);
// True when both are none, or both texts, each without a trailing " - Google Chrome", are
// exactly equal.
bool WindowTitleIsEqual(const std::optional<QString>& a, const std::optional<QString>& b);
// True when the title, or the title without a trailing " - Google Chrome", matches the pattern
// ignoring case (through the regular-expression extension and its time limit). A missing title
// or pattern matches nothing.
bool WindowTitleIsMatchedByRegex(const std::optional<QString>& title, const QString& pattern);
