// The titles of the conflict palette benchmark's 30 macros, which share one hot key, as both
// programs list them.
#pragma once

#include <QStringList>

namespace ConflictPaletteEntries
{
inline QStringList Titles()
{
    QStringList titles;
    for (const char* verb : {"Copy", "Paste", "Open", "Close", "Mail", "Print"})
        for (const char* thing : {"Line", "Word", "Page", "Note", "Table"})
            titles << QStringLiteral("%1 %2").arg(QLatin1String(verb), QLatin1String(thing));
    return titles;
}
} // namespace ConflictPaletteEntries
