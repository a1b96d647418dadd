#include "MFramework/FileAttributes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QStringList>

#include "Platform/QVFormat.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Files/QVPathExtension.h"
#include "Utility/Text/QVBasicStringExtension.h"

const char* const kFileAttributeTypeNames[kFileAttributeTypeCount] = {
    "FileType",  "FileSize",       "CreationDate",     "ModificationDate", "OwnerName",      "OwnerID",
    "GroupName", "GroupID",        "PosixPermissions", "ExtensionHidden",  "HFSCreatorCode", "HFSTypeCode",
    "Tags",      "TagsAdd",        "TagsToggle",       "TagsRemove",       "Parent",         "Name",
    "BaseName",  "Extension",      "DisplayName",      "ContentType",      "ContentKind",    "Invisible",
    "AddedDate", "DownloadedDate", "LastUsedDate",     "WhereFrom",        "Comment",
};
const PlistEnum<FileAttributeType> kFileAttributeTypes{kFileAttributeTypeNames,
                                                       kFileAttributeModificationDate};

namespace
{
QString Number(qint64 value)
{
    return QString::number(value);
}

QString FileTypeName(mode_t mode)
{
    switch (mode & S_IFMT)
    {
    case S_IFDIR:
        return QStringLiteral("Directory");
    case S_IFREG:
        return QStringLiteral("File");
    case S_IFLNK:
        return QStringLiteral("Symlink");
    case S_IFSOCK:
        return QStringLiteral("Socket");
    case S_IFCHR:
        return QStringLiteral("Character Special");
    case S_IFBLK:
        return QStringLiteral("Block Special");
    default:
        return QStringLiteral("Unknown");
    }
}

// An extended attribute of the item itself (not of a link's target); nullopt when it has none.
std::optional<QString> ExtendedAttribute(const QByteArray& path, const char* name)
{
    QByteArray value(256, Qt::Uninitialized);
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const ssize_t length = lgetxattr(path.constData(), name, value.data(), size_t(value.size()));
        if (length >= 0)
        {
            value.truncate(qsizetype(length));
            return QString::fromUtf8(value);
        }
        if (errno != ERANGE)
            return std::nullopt;
        const ssize_t needed = lgetxattr(path.constData(), name, nullptr, 0);
        if (needed < 0)
            return std::nullopt;
        value.resize(qsizetype(needed) + 1);
    }
    return std::nullopt;
}

QString Tags(const QByteArray& path)
{
    QStringList tags;
    for (const QString& tag :
         ExtendedAttribute(path, "user.xdg.tags").value_or(QString()).split(QLatin1Char(',')))
        if (!tag.trimmed().isEmpty())
            tags.append(tag.trimmed());
    std::sort(tags.begin(), tags.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return tags.join(QLatin1Char(','));
}

std::optional<QString> OwnerName(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return QString::fromLocal8Bit(found->pw_name);
}

std::optional<QString> GroupName(gid_t gid)
{
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return QString::fromLocal8Bit(found->gr_name);
}

QString Extension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}
} // namespace

QString FileAttributes::GetAttributeName(FileAttributeType type)
{
    if (type < 0 || type >= kFileAttributeTypeCount)
        return QString();
    return qvr::localized(QStringLiteral("kFileAttribute") +
                          QLatin1StringView(kFileAttributeTypeNames[type]));
}

std::optional<QString> FileAttributes::GetFileAttribute(FileAttributeType type, const QString& pathText,
                                                        QString* error)
{
    if (error)
        error->clear();
    const auto fail = [error](const QString& text) -> std::optional<QString>
    {
        if (error)
            *error = text;
        return std::nullopt;
    };
    const std::optional<QString> resolved = FileReference::PathToActualPath(pathText);
    if (!resolved || resolved->size() < 2 || !resolved->startsWith(QLatin1Char('/')))
        return fail(QVFormat("failed to get path for %@", pathText));
    const QString& path = *resolved;
    const QByteArray native = path.toLocal8Bit();

    // Every attribute needs the item to be there, names and tags included: an attribute of
    // nothing is a failure, not a value.
    struct statx info
    {
    };
    if (statx(AT_FDCWD, native.constData(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
              STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return fail(QVFormat("failed to get attributes for %@ with error %@", path,
                             QString::fromLocal8Bit(strerror(errno))));
    const auto missing = [&]()
    {
        return fail(QVFormat("failed to get attribute %@ for %@",
                             QString::fromLatin1(kFileAttributeTypeNames[type]), path));
    };

    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    switch (type)
    {
    case kFileAttributeFileType:
        return FileTypeName(info.stx_mode);
    case kFileAttributeFileSize:
        return Number(qint64(info.stx_size));
    case kFileAttributeCreationDate:
        if (!(info.stx_mask & STATX_BTIME))
            return missing();
        return Number(info.stx_btime.tv_sec);
    case kFileAttributeModificationDate:
        return Number(info.stx_mtime.tv_sec);
    case kFileAttributeOwnerName:
        if (const std::optional<QString> owner = OwnerName(info.stx_uid))
            return owner;
        return missing();
    case kFileAttributeOwnerID:
        return Number(info.stx_uid);
    case kFileAttributeGroupName:
        if (const std::optional<QString> owner = GroupName(info.stx_gid))
            return owner;
        return missing();
    case kFileAttributeGroupID:
        return Number(info.stx_gid);
    case kFileAttributePosixPermissions:
        return Number(info.stx_mode & 07777);
    case kFileAttributeExtensionHidden:
        return QStringLiteral("0");
    case kFileAttributeHFSCreatorCode:
    case kFileAttributeHFSTypeCode:
        return QStringLiteral("0x00000000");
    case kFileAttributeTags:
    case kFileAttributeTagsAdd:
    case kFileAttributeTagsToggle:
    case kFileAttributeTagsRemove:
        return Tags(native);
    case kFileAttributeParent:
        return path.left(std::max<qsizetype>(1, path.lastIndexOf(QLatin1Char('/'))));
    case kFileAttributeName:
        return name;
    case kFileAttributeBaseName:
    {
        const QString extension = Extension(name);
        return extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
    }
    case kFileAttributeExtension:
        return Extension(name);
    case kFileAttributeDisplayName:
        return qvr::displayName(path);
    case kFileAttributeInvisible:
        return name.startsWith(QLatin1Char('.')) ? QStringLiteral("1") : QStringLiteral("0");
    case kFileAttributeLastUsedDate:
        return Number(info.stx_atime.tv_sec);
    case kFileAttributeWhereFrom:
        return ExtendedAttribute(native, "user.xdg.origin.url");
    case kFileAttributeComment:
        return ExtendedAttribute(native, "user.xdg.comment");
    case kFileAttributeContentType:
    case kFileAttributeContentKind:
    case kFileAttributeAddedDate:
    case kFileAttributeDownloadedDate:
        return std::nullopt;
    }
    return std::nullopt;
}
