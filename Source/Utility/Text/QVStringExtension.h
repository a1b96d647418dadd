// What the rest of the system repeatedly needs from a text: treating it as a file path,
// four-character codes, quoting a value for another language's source, comparing menu and
// button titles as a user types them, display texts for durations, time saved, counts,
// ratings and summaries, and the fallback chains between texts and bytes.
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

#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVRange.h"

enum : int
{
    kQVFileKindNone = 0,
    kQVFileKindFile = 1,
    kQVFileKindFolder = 2,
    kQVFileKindPackage = 3,
};

// Compare options for the in-place literal replacement, numbered as stored settings number them.
enum QVStringCompareOptions : uint32_t
{
    kQVCompareNoOptions = 0,
    kQVCaseInsensitiveSearch = 1,
    kQVLiteralSearch = 2,
    kQVBackwardsSearch = 4,
    kQVAnchoredSearch = 8,
};
constexpr QVStringCompareOptions operator|(QVStringCompareOptions a, QVStringCompareOptions b)
{
    return QVStringCompareOptions(uint32_t(a) | uint32_t(b));
}

// "ABC…XYZabc…xyz0123456789".
const QVCharacterSet& kSafeCharacterSet();

// The text, or "" for nil (a null QString or nullopt).
QString NonNullString(const QString& text);
QString NonNullString(const std::optional<QString>& text);
// True when both are nil, or both are present and equal.
bool IsEqualPossiblyNullString(const QString& a, const QString& b);
bool IsEqualPossiblyNullString(const std::optional<QString>& a, const std::optional<QString>& b);

namespace qvr
{

// ---- Paths and files (the receiver is the path) ----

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

// ---- Quoting for another language's source ----

QString shellQuotedArgument(const QString& text);
QString qvr_appleScriptQuotedArgument(const QString& text);
QString qvr_javaScriptQuotedArgument(const QString& text);
QString qvr_JSONQuotedArgument(const QString& text);
QString swiftQuotedString(const QString& text);

// ---- Titles and menu shortcuts ----

QString canonicalOrderMenuGlyphs(const QString& text);
QString stringBySimplifyingDotDotDot(const QString& text);
bool equalToStringIgnoringDotDotDot(const QString& text, const QString& other);
bool equalToStringAllowingOrAndIgnoringDotDotDot(const QString& text, const QString& other);
bool vaguelyEqualToString(const QString& text, const QString& other);
bool containsStringIgnoringDotDotDot(const QString& text, const QString& other);

// ---- Display texts ----

QString stringWithTimeInSeconds(unsigned long seconds);
QString stringWithTimeSaved(double seconds);
QString stringWithNumber(int32_t count, const QString& singleFormatKey, const QString& pluralFormatKey);
QString stringWithRatingStars(unsigned rating, bool full);
QString computerName();
QString qvr_cleanName(const QString& text);
QString qvr_summaryText(const QString& text, qsizetype maximumLength);
QString qvr_uppercaseFirstString(const QString& text);
QString qvr_stringByReversingCharacters(const QString& text);
bool qvr_containsNonWhiteSpace(const QString& text);

// ---- Bytes and encodings ----

QString qvr_stringByAddingPercentEncoding(const QString& text);
QByteArray qvr_dataForString(const QString& text);
QString qvr_stringWithData(const QByteArray& data);
std::optional<QString> qvr_stringWithContentsOfFile(const QString& path);

// ---- Editing in place ----

qsizetype replaceOccurrencesOfString(QString& text, const QString& target, const QString& replacement);
qsizetype replaceOccurrencesOfString(QString& text, const QString& target, const QString& replacement,
                                     QVStringCompareOptions options);
void concealPassword(QString& text);
// Out of range is a caller error and changes nothing.
void qvr_uppercaseRange(QString& text, QVRange range, QVRange* updatedRange);
void qvr_lowercaseRange(QString& text, QVRange range, QVRange* updatedRange);

} // namespace qvr
