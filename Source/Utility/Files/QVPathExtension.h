// A text taken as a file path: what is there, its names, its mode, moving it about, and the
// four-character type codes that other systems attach to files.
//
// On this system: a package (file kind 3) is an application folder named "*.app" or
// "*.AppDir"; items carry no type and creator codes (both read as 0); the trash is the
// freedesktop trash under $XDG_DATA_HOME/Trash; a bundle's name is the Name of a desktop
// entry ("*.desktop").
#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QUrl>

enum : int
{
    kQVFileKindNone = 0,
    kQVFileKindFile = 1,
    kQVFileKindFolder = 2,
    kQVFileKindPackage = 3,
};

namespace qvr
{

int fileKind(const QString& path);
std::optional<QString> existsPath(const QString& path);
std::optional<QString> qvr_existsDirectory(const QString& path);
uint64_t qvr_fileSize(const QString& path);
bool qvr_pathIsAbsolute(const QString& path);
QString displayName(const QString& path);
QString bundleName(const QString& path);
QString fileDisplayName(const QString& path);
QString qvr_nameWithoutAppSuffix(const QString& name);
bool qvr_nameHasAppSuffix(const QString& name);
QString qvr_saferFileName(const QString& name);
// Either pointer may be null. YES when the item's attributes could be read.
bool getFileTypeCode(const QString& path, uint32_t* typeCode, uint32_t* creatorCode);
bool qvr_setFileMode(const QString& path, unsigned mode);
unsigned qvr_fileMode(const QString& path);
// Refuses a folder.
bool deleteFile(const QString& path);
// Without missing parents; YES only when it was created here.
bool createFolder(const QString& path);
std::optional<QString> trashFile(const QString& path);
void qvr_unlinkFile(const QString& path);
// Neither replaces an item already at the destination.
std::optional<QString> moveFileToFolder(const QString& path, const QString& folder);
// `name` must be a plain name (no "/", not "." or "..").
std::optional<QString> renameFile(const QString& path, const QString& name);
QString tempFileWithBasename(const QString& baseName);
QString tempFileWithBasename(const QString& baseName, const QString& extension);
QUrl urlForPath(const QString& path);
int pathStandardCompare(const QString& path, const QString& other);

// ---- Four-character codes ----

QString stringWithOSType(uint32_t code);
uint32_t osType(const QString& text);
bool qvr_isASCIITypeCode(const QString& text);

} // namespace qvr
