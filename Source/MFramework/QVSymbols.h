// Symbol images by name: the symbolic icons of the desktop's icon themes ("name-symbolic"), which
// character icons of the symbol style draw, and the table of their names by category that the
// character-icon chooser offers. The table is "Symbols.plist" (a dictionary of category names to
// lists of symbol names) in the application-support folder when the user put one there, else the
// editor's own; it is read once per process.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "Utility/Images/QVImage.h"

namespace QVSymbols
{
// Whether a theme with symbolic icons is installed; fixed at the first question.
bool HasSymbols();
// The symbolic icon of that name, named after it; nullopt without symbols or without that icon.
std::optional<QVImage> IconWithName(const QString& name);
// The table's categories, sorted ignoring case and computed once; nullopt without symbols.
std::optional<QStringList> Categories();
// The symbol names of a category; nullopt without symbols or without that category.
std::optional<QStringList> Names(const QString& category);
// Forgets the table, so the next question reads it again (tests).
void ResetForTesting();
} // namespace QVSymbols
