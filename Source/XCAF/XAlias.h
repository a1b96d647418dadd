// The older stored form of a file: one remembered path that counts only while something
// exists there. Stored as a string with the home folder abbreviated as "~".
#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

class XAlias
{
public:
    XAlias() = default;
    explicit XAlias(const QString& path);

    void Reset() { mPath.reset(); }
    // The path when a file or folder exists there.
    std::optional<QString> GetPath() const;
    // The remembered path, whether or not anything exists there.
    const std::optional<QString>& GetStoredPath() const { return mPath; }

    void SaveToDictionary(QVariantMap& dictionary, const QString& key) const;
    // Forgets the path, then takes a non-empty string under `key` with "~" expanded.
    void LoadFromDictionary(const QVariantMap& dictionary, const QString& key);

    // "~" and "~user" expanded, "." and ".." resolved, repeated and trailing slashes removed.
    static QString StandardizePath(const QString& path);
    static QString ExpandTilde(const QString& path);
    static QString AbbreviateWithTilde(const QString& path);

private:
    std::optional<QString> mPath;
};
