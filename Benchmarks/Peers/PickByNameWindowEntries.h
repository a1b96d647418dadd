// The entries the pick-by-name window benchmark shows in both programs: the names of the
// macros of its macro file, in the order the window lists them.
#pragma once

#include <QStringList>

namespace PickByNameWindowEntries
{
inline QStringList Names()
{
    return {QStringLiteral("Archive the reports"), QStringLiteral("Backup the notes"),
            QStringLiteral("Clean the downloads"), QStringLiteral("Copy the invoice"),
            QStringLiteral("Mail the team"),       QStringLiteral("Mute the music"),
            QStringLiteral("Open the calendar"),   QStringLiteral("Open the terminal"),
            QStringLiteral("Paste the signature"), QStringLiteral("Pick by name"),
            QStringLiteral("Resize the window"),   QStringLiteral("Toggle dark mode")};
}
} // namespace PickByNameWindowEntries
