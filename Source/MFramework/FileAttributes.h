// One attribute of a file read as text: dates as whole seconds since 1970, numbers in decimal,
// flags as "0" or "1". On Linux the item's own attributes come from statx (not following a
// final symbolic link), tags, where-from and comment from the freedesktop extended attributes
// ("user.xdg.tags", "user.xdg.origin.url", "user.xdg.comment"). Attributes with no source here
// (creator and type codes, hidden extensions, the metadata index's content type, kind and
// dates) read as their none value: 0 codes and flags, no text without a failure.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "XCAF/XPlistFields.h"

enum FileAttributeType : int32_t
{
    kFileAttributeFileType = 0,
    kFileAttributeFileSize,
    kFileAttributeCreationDate,
    kFileAttributeModificationDate,
    kFileAttributeOwnerName,
    kFileAttributeOwnerID,
    kFileAttributeGroupName,
    kFileAttributeGroupID,
    kFileAttributePosixPermissions,
    kFileAttributeExtensionHidden,
    kFileAttributeHFSCreatorCode,
    kFileAttributeHFSTypeCode,
    kFileAttributeTags,
    kFileAttributeTagsAdd,
    kFileAttributeTagsToggle,
    kFileAttributeTagsRemove,
    kFileAttributeParent,
    kFileAttributeName,
    kFileAttributeBaseName,
    kFileAttributeExtension,
    kFileAttributeDisplayName,
    kFileAttributeContentType,
    kFileAttributeContentKind,
    kFileAttributeInvisible,
    kFileAttributeAddedDate,
    kFileAttributeDownloadedDate,
    kFileAttributeLastUsedDate,
    kFileAttributeWhereFrom,
    kFileAttributeComment,
};
constexpr int kFileAttributeTypeCount = 29;
extern const char* const kFileAttributeTypeNames[kFileAttributeTypeCount];
extern const PlistEnum<FileAttributeType> kFileAttributeTypes;

class FileAttributes
{
public:
    // The localized text of "kFileAttribute" and the attribute's name.
    static QString GetAttributeName(FileAttributeType type);
    // The path is expanded and made absolute first. Nullopt with a failure text in `error`
    // (when given) when the path is not absolute, the item cannot be examined or the
    // attribute is missing; nullopt without one for metadata that is not there.
    static std::optional<QString> GetFileAttribute(FileAttributeType type, const QString& path,
                                                   QString* error);
};
