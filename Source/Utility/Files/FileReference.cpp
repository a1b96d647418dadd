#include "Utility/Files/FileReference.h"

#include <QDir>
#include <QFileInfo>

#include "Platform/FileOpener.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XAlias.h"
#include "XCAF/XPropertyList.h"

std::optional<QString> FileReference::PathToActualPath(const QString& text, const std::optional<QString>& baseFolder)
{
    if (text.isEmpty())
        return std::nullopt;
    QString path = TokenText::GetResult(text);
    if (path.isEmpty())
        return std::nullopt;
    if (!path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1Char('~')))
    {
        if (!baseFolder || baseFolder->isEmpty())
            return std::nullopt;
        path = *baseFolder + QLatin1Char('/') + path;
    }
    path = XAlias::StandardizePath(path);
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path;
}

QVResult<void> FileReference::Reveal(const QString& text)
{
    const std::optional<QString> path = PathToActualPath(text);
    if (!path)
        return QVFailure(QStringLiteral("The path \u201C%1\u201D names no file").arg(text));
    return Platform::RevealInFileManager(*path);
}

QString FileReference::PathForActualPath(const QString& path)
{
    return TokenText::Quote(path, true);
}

QString FileReference::PathToName(const QString& text)
{
    const std::optional<QString> path = PathToActualPath(text);
    QString name;
    if (path)
        name = *path == QLatin1String("/") ? *path : QFileInfo(*path).fileName();
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

void FileReference::SavePathToDictionary(QVariantMap& dictionary, const QString& text, const QString& key)
{
    dictionary.insert(key, text);
}

QString FileReference::LoadPathFromDictionary(const QVariantMap& dictionary, const std::optional<QString>& aliasKey,
                                              const QString& pathKey)
{
    if (const std::optional<QString> text = PlistString(dictionary.value(pathKey)))
        return *text;
    if (aliasKey)
    {
        XAlias alias;
        alias.LoadFromDictionary(dictionary, *aliasKey);
        if (const std::optional<QString> path = alias.GetPath())
            return PathForActualPath(*path);
    }
    return QString();
}

void FileReference::LoadPathFromDictionary(const QVariantMap& dictionary, QString& out,
                                           const std::optional<QString>& aliasKey, const QString& pathKey)
{
    out = LoadPathFromDictionary(dictionary, aliasKey, pathKey);
}
