// Turns a path that the user typed (it may hold tokens and may be relative) into an absolute
// path at run time, gives its display name, and stores and loads it in macro-file property
// lists, including the older form in which a file was kept as an alias entry.
#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

#include "Platform/QVResult.h"

class FileReference
{
public:
    // Expands tokens; a relative result is taken inside `baseFolder` (none: no result); "~",
    // "." and ".." are resolved. nullopt unless the result is absolute.
    static std::optional<QString> PathToActualPath(const QString& text,
                                                   const std::optional<QString>& baseFolder = std::nullopt);
    // The path text that expands to `path`: every "%" and "\" doubled.
    static QString PathForActualPath(const QString& path);
    // Shows the file that the text resolves to (no base folder) selected in the file manager; the
    // text is only resolved, never run or opened.
    static QVResult<void> Reveal(const QString& text);
    // The display name of the resolved path, or "Unknown".
    static QString PathToName(const QString& text);

    static void SavePathToDictionary(QVariantMap& dictionary, const QString& text, const QString& key);
    // The string under `pathKey` when there is one (even empty); otherwise, with an alias key,
    // the path text of the older alias entry when its file exists now; otherwise "".
    static QString LoadPathFromDictionary(const QVariantMap& dictionary, const std::optional<QString>& aliasKey,
                                          const QString& pathKey);
    static void LoadPathFromDictionary(const QVariantMap& dictionary, QString& out,
                                       const std::optional<QString>& aliasKey, const QString& pathKey);
};
