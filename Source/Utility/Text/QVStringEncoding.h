// Text encodings, numbered as the platform numbers them (the numbers appear in saved
// settings), converted through ICU.
#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

using QVStringEncoding = uint32_t;

constexpr QVStringEncoding kQVASCIIStringEncoding = 1;
constexpr QVStringEncoding kQVNEXTSTEPStringEncoding = 2;
constexpr QVStringEncoding kQVJapaneseEUCStringEncoding = 3;
constexpr QVStringEncoding kQVUTF8StringEncoding = 4;
constexpr QVStringEncoding kQVISOLatin1StringEncoding = 5;
constexpr QVStringEncoding kQVSymbolStringEncoding = 6;
constexpr QVStringEncoding kQVNonLossyASCIIStringEncoding = 7;
constexpr QVStringEncoding kQVShiftJISStringEncoding = 8;
constexpr QVStringEncoding kQVISOLatin2StringEncoding = 9;
constexpr QVStringEncoding kQVUnicodeStringEncoding = 10;
constexpr QVStringEncoding kQVWindowsCP1251StringEncoding = 11;
constexpr QVStringEncoding kQVWindowsCP1252StringEncoding = 12;
constexpr QVStringEncoding kQVWindowsCP1253StringEncoding = 13;
constexpr QVStringEncoding kQVWindowsCP1254StringEncoding = 14;
constexpr QVStringEncoding kQVWindowsCP1250StringEncoding = 15;
constexpr QVStringEncoding kQVISO2022JPStringEncoding = 21;
constexpr QVStringEncoding kQVMacOSRomanStringEncoding = 30;
constexpr QVStringEncoding kQVUTF16BigEndianStringEncoding = 0x90000100;
constexpr QVStringEncoding kQVUTF16LittleEndianStringEncoding = 0x94000100;
constexpr QVStringEncoding kQVUTF32StringEncoding = 0x8c000100;
constexpr QVStringEncoding kQVUTF32BigEndianStringEncoding = 0x98000100;
constexpr QVStringEncoding kQVUTF32LittleEndianStringEncoding = 0x9c000100;

namespace qvr
{
// The bytes of `text` in `encoding`; nullopt when the encoding is unknown or, unless
// `allowLossy`, when a character cannot be represented (for UTF-8: an unpaired surrogate).
// Non-lossy ASCII writes other characters as backslash escapes and never fails.
std::optional<QByteArray> dataUsingEncoding(const QString& text, QVStringEncoding encoding, bool allowLossy = false);
// The text of `data` in `encoding`; nullopt when the encoding is unknown or the bytes are
// not valid in it.
std::optional<QString> stringWithData(const QByteArray& data, QVStringEncoding encoding);
} // namespace qvr
