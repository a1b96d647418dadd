#include "XCAF/XAlias.h"

#include <pwd.h>

#include <QDir>
#include <QFileInfo>

#include "Platform/Folders.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

XAlias::XAlias(const QString& path) : mPath(path)
{
}

std::optional<QString> XAlias::GetPath() const
{
    if (!mPath || mPath->isEmpty() || !QFileInfo::exists(*mPath))
        return std::nullopt;
    return mPath;
}

void XAlias::SaveToDictionary(QVariantMap& dictionary, const QString& key) const
{
    if (key.isEmpty())
    {
        QVAssertFailed("newkey");
        return;
    }
    dictionary.insert(key, mPath ? AbbreviateWithTilde(*mPath) : QString(""));
}

void XAlias::LoadFromDictionary(const QVariantMap& dictionary, const QString& key)
{
    Reset();
    const std::optional<QString> text = PlistString(dictionary.value(key));
    if (text && !text->isEmpty())
        mPath = ExpandTilde(*text);
}

QString XAlias::ExpandTilde(const QString& path)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    QString home;
    if (user.isEmpty())
        home = Platform::HomeFolder();
    else
    {
        // getpwnam_r: this may run on any thread.
        struct passwd entry;
        struct passwd* found = nullptr;
        char buffer[4096];
        if (::getpwnam_r(user.toLocal8Bit().constData(), &entry, buffer, sizeof buffer, &found) == 0 && found)
            home = QString::fromLocal8Bit(found->pw_dir);
    }
    if (home.isEmpty())
        return path;
    if (home.endsWith(QLatin1Char('/')) && home.size() > 1)
        home.chop(1);
    return slash < 0 ? home : home + path.mid(slash);
}

QString XAlias::AbbreviateWithTilde(const QString& path)
{
    QString home = Platform::HomeFolder();
    if (home.endsWith(QLatin1Char('/')) && home.size() > 1)
        home.chop(1);
    if (home.isEmpty() || home == QLatin1String("/"))
        return path;
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home) && path.at(home.size()) == QLatin1Char('/'))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QString XAlias::StandardizePath(const QString& path)
{
    const QString expanded = ExpandTilde(path);
    if (!expanded.startsWith(QLatin1Char('/')))
        return expanded;
    return QDir::cleanPath(expanded);
}
