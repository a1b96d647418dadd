#include "MFramework/FileAttributes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QStringList>

#include "Platform/QVFormat.h"
#include "Utility/Collections/TagSet.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/XErrorHandler.h"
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

std::optional<uid_t> UserNamed(const QString& name)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwnam_r(name.toLocal8Bit().constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return found->pw_uid;
}

std::optional<gid_t> GroupNamed(const QString& name)
{
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (getgrnam_r(name.toLocal8Bit().constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return found->gr_gid;
}

bool IsFourPrintableCharacters(const QString& value)
{
    if (value.size() != 4)
        return false;
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// The localized name as it reads inside a sentence.
QString NameInSentence(FileAttributeType type)
{
    QString name = FileAttributes::GetAttributeName(type);
    if (name.size() > 1 && name[0].isUpper() && !name[1].isUpper())
        name[0] = name[0].toLower();
    return name;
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

uint32_t FileAttributes::HFSCodeFromText(const QString& value)
{
    if (IsFourPrintableCharacters(value))
    {
        uint32_t code = 0;
        for (const QChar c : value)
            code = (code << 8) | uint32_t(c.unicode());
        return code;
    }
    double number = 0;
    if (!Calculate::CalculateValue(value, number) || !std::isfinite(number))
        return 0;
    // Codes are 32 bits: a larger number keeps its low bits, as the stored code always did.
    return uint32_t(int64_t(std::clamp(number, -9.0e18, 9.0e18)));
}

void FileAttributes::GetTransformationMethod(FileAttributeType type, const QString& value, bool* tokenText,
                                             bool* calculation)
{
    bool token = false;
    bool calc = false;
    switch (type)
    {
    case kFileAttributeCreationDate:
    case kFileAttributeModificationDate:
    case kFileAttributeOwnerID:
    case kFileAttributeGroupID:
    case kFileAttributePosixPermissions:
    case kFileAttributeExtensionHidden:
    case kFileAttributeInvisible:
    case kFileAttributeAddedDate:
    case kFileAttributeDownloadedDate:
    case kFileAttributeLastUsedDate:
        calc = true;
        break;
    case kFileAttributeHFSCreatorCode:
    case kFileAttributeHFSTypeCode:
        calc = !IsFourPrintableCharacters(value);
        break;
    default:
        token = type >= 0 && type < kFileAttributeTypeCount;
        break;
    }
    if (tokenText)
        *tokenText = token;
    if (calculation)
        *calculation = calc;
}

void FileAttributes::SetFileAttribute(FileAttributeType type, const QString& pathText, const QString& value,
                                      QString* error)
{
    if (error)
        error->clear();
    const auto fail = [error](const QString& text)
    {
        if (error)
            *error = text;
    };
    const std::optional<QString> resolved = FileReference::PathToActualPath(pathText);
    if (!resolved || resolved->size() < 2 || !resolved->startsWith(QLatin1Char('/')))
        return fail(QVFormat("failed to get path for %@", pathText));
    const QString& path = *resolved;
    const QByteArray native = path.toLocal8Bit();
    const auto failAttribute = [&](const QString& reason)
    { fail(QVFormat("failed to set attribute %@ with error %@ for file “%@”", GetAttributeName(type), reason, path)); };
    const auto notHere = [&]()
    { failAttribute(QVFormat("Setting the %@ is not available on this system", NameInSentence(type))); };
    const auto systemError = [] { return QString::fromLocal8Bit(strerror(errno)); };

    double number = 0;
    const auto calculate = [&]() -> bool
    {
        if (Calculate::CalculateValue(value, number) && std::isfinite(number))
            return true;
        fail(QVFormat("failed to calculate %@", value));
        return false;
    };

    switch (type)
    {
    case kFileAttributeCreationDate:
        if (calculate())
            notHere();
        return;
    case kFileAttributeModificationDate:
    {
        if (!calculate())
            return;
        const double whole = std::floor(number);
        timespec times[2] = {{0, UTIME_OMIT},
                             {time_t(std::clamp(whole, -9.0e18, 9.0e18)), long((number - whole) * 1e9)}};
        if (utimensat(AT_FDCWD, native.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
            failAttribute(systemError());
        return;
    }
    case kFileAttributeOwnerName:
    case kFileAttributeGroupName:
    {
        const bool owner = type == kFileAttributeOwnerName;
        const std::optional<uint32_t> id = owner ? UserNamed(value) : GroupNamed(value);
        if (!id)
            return failAttribute(QVFormat(owner ? "there is no user named “%@”" : "there is no group named “%@”", value));
        if (lchown(native.constData(), owner ? uid_t(*id) : uid_t(-1), owner ? gid_t(-1) : gid_t(*id)) != 0)
            failAttribute(systemError());
        return;
    }
    case kFileAttributeOwnerID:
    case kFileAttributeGroupID:
    {
        if (!calculate())
            return;
        const bool owner = type == kFileAttributeOwnerID;
        if (number < 0 || number >= 4294967295.0)
        {
            errno = EINVAL;
            return failAttribute(systemError());
        }
        const uint32_t id = uint32_t(number);
        if (lchown(native.constData(), owner ? uid_t(id) : uid_t(-1), owner ? gid_t(-1) : gid_t(id)) != 0)
            failAttribute(systemError());
        return;
    }
    case kFileAttributePosixPermissions:
    {
        if (!calculate())
            return;
        if (number < 0 || number > 07777)
        {
            errno = EINVAL;
            return failAttribute(systemError());
        }
        if (chmod(native.constData(), mode_t(number)) != 0)
            failAttribute(systemError());
        return;
    }
    case kFileAttributeExtensionHidden:
        if (calculate())
            notHere();
        return;
    case kFileAttributeHFSCreatorCode:
    case kFileAttributeHFSTypeCode:
        HFSCodeFromText(value);
        notHere();
        return;
    case kFileAttributeTags:
    case kFileAttributeTagsAdd:
    case kFileAttributeTagsToggle:
    case kFileAttributeTagsRemove:
    {
        const TagSet tags = TagSet::tagsForString(value);
        bool done = false;
        switch (type)
        {
        case kFileAttributeTags:
            done = tags.saveTagsForFile(path);
            break;
        case kFileAttributeTagsAdd:
            done = tags.addTagsForFile(path);
            break;
        case kFileAttributeTagsToggle:
            done = tags.toggleTagsForFile(path);
            break;
        default:
            done = tags.removeTagsForFile(path);
            break;
        }
        if (!done)
            fail(QVFormat("failed to set tags to ”%@” for file “%@”", tags.tagArray().join(QLatin1Char(',')), path));
        return;
    }
    case kFileAttributeInvisible:
        // Hidden means a leading dot here, which only a rename gives; as elsewhere a failure to
        // hide is not reported.
        calculate();
        return;
    case kFileAttributeComment:
    {
        const QByteArray comment = value.toUtf8();
        const int done = comment.isEmpty() ? lremovexattr(native.constData(), "user.xdg.comment")
                                           : lsetxattr(native.constData(), "user.xdg.comment", comment.constData(),
                                                       size_t(comment.size()), 0);
        if (done != 0 && !(comment.isEmpty() && errno == ENODATA))
            fail(QVFormat("failed to set comment “%@” for file “%@”", value, path));
        return;
    }
    case kFileAttributeFileType:
    case kFileAttributeFileSize:
    case kFileAttributeParent:
    case kFileAttributeName:
    case kFileAttributeBaseName:
    case kFileAttributeExtension:
    case kFileAttributeDisplayName:
    case kFileAttributeContentType:
    case kFileAttributeContentKind:
    case kFileAttributeAddedDate:
    case kFileAttributeDownloadedDate:
    case kFileAttributeLastUsedDate:
    case kFileAttributeWhereFrom:
        QVAssertFailed("false");
        return;
    }
}
