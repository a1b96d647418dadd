#include "Utility/QVStringEncoding.h"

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
    case kQVNonLossyASCIIStringEncoding:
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
} // namespace

namespace qvr
{

std::optional<QByteArray> dataUsingEncoding(const QString& text, QVStringEncoding encoding, bool allowLossy)
{
    if (encoding == kQVUTF8StringEncoding)
        return text.toUtf8();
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
