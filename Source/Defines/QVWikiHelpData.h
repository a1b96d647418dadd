// Developer output of the help pages' names (only with the editor preference WriteHelpFiles).
// Apart from QVPreferences.h, which nearly every file includes, for the few that write it.
#pragma once

#include <QString>

namespace QVPreferences
{
// `text` as UTF-8, written atomically, under `fileName` in the folder "Quavrel Wiki Help Data"
// of the user's documents folder (XDG_DOCUMENTS_DIR, else ~/Documents; made when missing);
// failures are ignored.
void WriteWikiHelpData(const QString& fileName, const QString& text);
} // namespace QVPreferences
