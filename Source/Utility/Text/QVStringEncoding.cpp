#include "Utility/Text/QVStringEncoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace
{
const char* ConverterName(QVStringEncoding encoding)
{
    switch (encoding)
    {
    case kQVASCIIStringEncoding:
        return "US-ASCII";
    case kQVNEXTSTEPStringEncoding:
        return "x-nextstep";
    case kQVJapaneseEUCStringEncoding:
        return "EUC-JP";
    case kQVUTF8StringEncoding:
        return "UTF-8";
    case kQVISOLatin1StringEncoding:
        return "ISO-8859-1";
    case kQVSymbolStringEncoding:
        return "x-mac-symbol";
    case kQVShiftJISStringEncoding:
        return "Shift_JIS";
    case kQVISOLatin2StringEncoding:
        return "ISO-8859-2";
    case kQVUnicodeStringEncoding:
        return "UTF-16";
    case kQVWindowsCP1251StringEncoding:
        return "windows-1251";
    case kQVWindowsCP1252StringEncoding:
        return "windows-1252";
    case kQVWindowsCP1253StringEncoding:
        return "windows-1253";
    case kQVWindowsCP1254StringEncoding:
        return "windows-1254";
    case kQVWindowsCP1250StringEncoding:
        return "windows-1250";
    case kQVISO2022JPStringEncoding:
        return "ISO-2022-JP";
    case kQVMacOSRomanStringEncoding:
        return "macintosh";
    case kQVUTF16BigEndianStringEncoding:
        return "UTF-16BE";
    case kQVUTF16LittleEndianStringEncoding:
        return "UTF-16LE";
    case kQVUTF32StringEncoding:
        return "UTF-32";
    case kQVUTF32BigEndianStringEncoding:
        return "UTF-32BE";
    case kQVUTF32LittleEndianStringEncoding:
        return "UTF-32LE";
    default:
        return nullptr;
    }
}

struct ConverterCloser
{
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr OpenConverter(QVStringEncoding encoding, bool strict)
{
    const char* name = ConverterName(encoding);
    if (!name)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        return nullptr;
    if (strict)
    {
        ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}
bool HasUnpairedSurrogate(const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i)
    {
        const QChar c = text[i];
        if (c.isHighSurrogate())
        {
            if (i + 1 < n && text[i + 1].isLowSurrogate())
                ++i;
            else
                return true;
        }
        else if (c.isLowSurrogate())
            return true;
    }
    return false;
}

// Non-lossy ASCII: ASCII as itself, a backslash doubled, characters up to U+00FF as a
// backslash and three octal digits, every other UTF-16 unit as a backslash, "u" and four hexadecimal digits.
QByteArray EncodeNonLossyASCII(const QString& text)
{
    static const char kHex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text)
    {
        const char16_t c = ch.unicode();
        if (c == u'\\')
            out += "\\\\";
        else if (c < 0x80)
            out += char(c);
        else if (c < 0x100)
        {
            out += '\\';
            out += char('0' + (c >> 6));
            out += char('0' + ((c >> 3) & 7));
            out += char('0' + (c & 7));
        }
        else
        {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(c >> shift) & 15];
        }
    }
    return out;
}

std::optional<QString> DecodeNonLossyASCII(const QByteArray& data)
{
    QString out;
    out.reserve(data.size());
    const qsizetype n = data.size();
    auto hex = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < n; ++i)
    {
        const auto b = static_cast<unsigned char>(data[i]);
        if (b >= 0x80)
            return std::nullopt;
        if (b != '\\')
        {
            out += QChar(char16_t(b));
            continue;
        }
        if (i + 1 < n && data[i + 1] == '\\')
        {
            out += QLatin1Char('\\');
            ++i;
        }
        else if (i + 5 < n && (data[i + 1] == 'u' || data[i + 1] == 'U'))
        {
            int value = 0;
            for (int k = 2; k <= 5; ++k)
            {
                const int digit = hex(data[i + k]);
                if (digit < 0)
                    return std::nullopt;
                value = value * 16 + digit;
            }
            out += QChar(char16_t(value));
            i += 5;
        }
        else if (i + 3 < n && data[i + 1] >= '0' && data[i + 1] <= '3' && data[i + 2] >= '0' && data[i + 2] <= '7' &&
                 data[i + 3] >= '0' && data[i + 3] <= '7')
        {
            out += QChar(char16_t((data[i + 1] - '0') * 64 + (data[i + 2] - '0') * 8 + (data[i + 3] - '0')));
            i += 3;
        }
        else
            return std::nullopt;
    }
    return out;
}

} // namespace

namespace qvr
{

std::optional<QByteArray> dataUsingEncoding(const QString& text, QVStringEncoding encoding, bool allowLossy)
{
    if (encoding == kQVNonLossyASCIIStringEncoding)
        return EncodeNonLossyASCII(text);
    if (encoding == kQVUTF8StringEncoding)
    {
        // UTF-8 cannot carry an unpaired surrogate: lossy writes U+FFFD, strict fails.
        if (HasUnpairedSurrogate(text) && !allowLossy)
            return std::nullopt;
        return text.toUtf8();
    }
    ConverterPtr converter = OpenConverter(encoding, !allowLossy);
    if (!converter)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, source, int32_t(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    QByteArray out(needed, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    ucnv_fromUChars(converter.get(), out.data(), needed, source, int32_t(text.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return std::nullopt;
    return out;
}

std::optional<QString> stringWithData(const QByteArray& data, QVStringEncoding encoding)
{
    if (encoding == kQVNonLossyASCIIStringEncoding)
        return DecodeNonLossyASCII(data);
    ConverterPtr converter = OpenConverter(encoding, true);
    if (!converter)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t needed = ucnv_toUChars(converter.get(), nullptr, 0, data.constData(), int32_t(data.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    QString out(needed, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(out.data()), needed, data.constData(),
                  int32_t(data.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return std::nullopt;
    return out;
}

} // namespace qvr
