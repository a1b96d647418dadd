// One attribute of a file read as text: dates as whole seconds since 1970, numbers in decimal,
// flags as "0" or "1". On Linux the item's own attributes come from statx (not following a
// final symbolic link), tags, where-from and comment from the freedesktop extended attributes
// ("user.xdg.tags", "user.xdg.origin.url", "user.xdg.comment"). Attributes with no source here
// (creator and type codes, hidden extensions, the metadata index's content type, kind and
// dates) read as their none value: 0 codes and flags, no text without a failure.
// Setting goes to the same places: dates through utimensat, owner and group through lchown
// (the item itself, as it is read), permissions through chmod, tags and the comment into their
// extended attributes. Linux keeps no creation date, hidden extension, creator or type code, so
// setting those fails with a reason that says so; invisibility follows the name's leading dot
// and cannot be set either, which passes silently as a failure of it always has.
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
    // Writes `value` (already expanded by the caller) as the attribute; `error` (when given) is
    // cleared first and holds the failure's text afterwards. Attributes that are only read
    // report an assertion and change nothing.
    static void SetFileAttribute(FileAttributeType type, const QString& path, const QString& value,
                                 QString* error);
    // How the caller expands the value the user typed before setting it: as token text, as a
    // calculation, or (neither flag) as it stands. Sets at most one of the two.
    static void GetTransformationMethod(FileAttributeType type, const QString& value, bool* tokenText,
                                        bool* calculation);
    // The four-character code of a creator or type value: exactly four printable ASCII
    // characters are the code itself, anything else is evaluated, 0 when it cannot be.
    static uint32_t HFSCodeFromText(const QString& value);
};
