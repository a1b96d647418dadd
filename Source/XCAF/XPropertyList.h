// Property lists as Qt variants: binary ones through our own codec (XBinaryPropertyList), XML
// ones converted to and from libplist, in this one module.
//
// The value family: dictionary QVariantMap, array QVariantList, string QString, integer
// qint64 (one integer kind; an unsigned read reinterprets or range-checks), real double,
// boolean bool (never equal to a number), date QDateTime (UTC, millisecond precision), data
// QByteArray and PlistUID (keyed archives). Nil is an invalid QVariant; the null marker is
// QVariant::fromValue(nullptr) and is never written to a file.
//
// QVariant's own ==, toInt, toBool, toString and canConvert are loose (they equate true, 1 and
// "1"): use the type-strict reads and PlistEqual below on property-list values.
#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "Platform/QVResult.h"

struct PlistUID
{
    uint64_t value = 0;
    bool operator==(const PlistUID& other) const { return value == other.value; }
};
Q_DECLARE_METATYPE(PlistUID)

enum class PlistFormat
{
    Binary,
    XML,
};

// The null marker and the one emptiness test: invalid, null marker, length 0 or count 0.
QVariant PlistNullMarker();
bool IsNullMarker(const QVariant& value);
bool IsEmpty(const QVariant& value);

// Type tests by typeId(); integers are any of the integer type ids the writer accepts.
bool PlistIsString(const QVariant& value);
bool PlistIsInteger(const QVariant& value);
bool PlistIsReal(const QVariant& value);
bool PlistIsBool(const QVariant& value);
// An integer or a real; a boolean counts only when `booleansCount` (each caller's own rule).
bool PlistIsNumber(const QVariant& value, bool booleansCount = false);
bool PlistIsDictionary(const QVariant& value);
bool PlistIsArray(const QVariant& value);
bool PlistIsData(const QVariant& value);
bool PlistIsDate(const QVariant& value);
bool PlistIsUID(const QVariant& value);

// Type-strict reads: nullopt when the value is not of that kind.
std::optional<QString> PlistString(const QVariant& value);
std::optional<qint64> PlistInteger(const QVariant& value);          // integers only
std::optional<qint64> PlistIntegerIn(const QVariant& value, qint64 low, qint64 high); // within [low, high]
std::optional<uint32_t> PlistUnsigned32(const QVariant& value); // any number within 0 to 2^32 - 1; a real loses its fraction
std::optional<double> PlistReal(const QVariant& value);             // integers and reals
std::optional<bool> PlistBool(const QVariant& value);               // booleans only
std::optional<QVariantMap> PlistDictionary(const QVariant& value);
std::optional<QVariantList> PlistArray(const QVariant& value);
std::optional<QByteArray> PlistData(const QVariant& value);
std::optional<QDateTime> PlistDate(const QVariant& value);

// Deep and type-strict: a boolean never equals a number, an integer equals a real of the
// same value, dictionaries compare key by key, arrays element by element.
bool PlistEqual(const QVariant& a, const QVariant& b);

// Parsing (binary or XML, detected). A malformed or truncated input fails with a message;
// never a partial value.
QVResult<QVariant> PlistFromData(const QByteArray& data);
// Serialising. Values outside the family (and the null marker) fail with a message, and so do
// texts the format cannot hold: a NUL anywhere, the other control characters (but tab, line
// feed and carriage return) in XML.
QVResult<QByteArray> PlistToData(const QVariant& value, PlistFormat format = PlistFormat::Binary);
// The length in UTF-16 units of the XML text that PlistToData writes for `value` (read back as
// UTF-8), worked out without writing it; nullopt where PlistToData fails.
std::optional<qsizetype> PlistXMLTextLength(const QVariant& value);
// The value with every character of its texts and keys that an XML property list cannot hold
// replaced by U+FFFD, for lists shown to others that must not fail whole over one text;
// `replaced` (may be null) receives how many were.
QVariant PlistWithTextsForXML(const QVariant& value, qsizetype* replaced = nullptr);

// Reads only a regular file (a FIFO or a device swapped in at the path fails at once instead of
// blocking the caller) of at most `maximumSize` bytes.
inline constexpr qint64 kPlistReadFileMaximumSize = 512LL * 1024 * 1024;
// The bound for the small files beside the macros (plug-in descriptions, quick macros, marks).
inline constexpr qint64 kPlistSupportFileMaximumSize = 8LL * 1024 * 1024;
QVResult<QVariant> PlistReadFile(const QString& path, qint64 maximumSize = kPlistReadFileMaximumSize);
// Writes a temporary file in the same folder, fsyncs it and renames it over `path`.
QVResult<void> PlistWriteFile(const QVariant& value, const QString& path,
                              PlistFormat format = PlistFormat::Binary, unsigned mode = 0644);
