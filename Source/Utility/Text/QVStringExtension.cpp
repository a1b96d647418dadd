#include "Utility/Text/QVStringExtension.h"

#include <unicode/ustring.h>


#include <QFile>

#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/QVStringEncoding.h"
#include "XCAF/XErrorHandler.h"

namespace
{

const char16_t kUpperHex[] = u"0123456789ABCDEF";

QString MapCase(const QString& text, bool upper)
{
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    UErrorCode status = U_ZERO_ERROR;
    auto convert = upper ? u_strToUpper : u_strToLower;
    const int32_t needed = convert(nullptr, 0, source, int32_t(text.size()), "", &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return upper ? text.toUpper() : text.toLower();
    QString out(needed, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    convert(reinterpret_cast<UChar*>(out.data()), needed, source, int32_t(text.size()), "", &status);
    return U_SUCCESS(status) ? out : (upper ? text.toUpper() : text.toLower());
}

void ChangeCaseInRange(QString& text, QVRange range, QVRange* updatedRange, bool upper)
{
    const bool valid = range.location >= 0 && range.length >= 0 && range.location <= text.size() &&
                       range.length <= text.size() - range.location;
    if (!valid)
    {
        QVAssertMessage(valid, "range within the text");
        if (updatedRange)
            *updatedRange = range;
        return;
    }
    const QString mapped = MapCase(text.mid(range.location, range.length), upper);
    text.replace(range.location, range.length, mapped);
    if (updatedRange)
        *updatedRange = QVRange(range.location, mapped.size());
}

} // namespace

const QVCharacterSet& kSafeCharacterSet()
{
    static const QVCharacterSet set(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"));
    return set;
}

QString NonNullString(const QString& text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

QString NonNullString(const std::optional<QString>& text)
{
    return text ? NonNullString(*text) : QString(QLatin1String(""));
}

bool IsEqualPossiblyNullString(const QString& a, const QString& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

bool IsEqualPossiblyNullString(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

namespace qvr
{

// ---- Bytes and encodings -------------------------------------------------------------------------

QString qvr_stringByAddingPercentEncoding(const QString& text)
{
    const std::optional<QByteArray> utf8 = dataUsingEncoding(text, kQVUTF8StringEncoding);
    if (!utf8)
        return text;
    const QVCharacterSet& safe = kSafeCharacterSet();
    QString out;
    out.reserve(utf8->size() * 3);
    for (const char ch : *utf8)
    {
        const auto b = static_cast<unsigned char>(ch);
        if (safe.contains(b))
            out += QLatin1Char(char(b));
        else
        {
            out += QLatin1Char('%');
            out += QChar(kUpperHex[b >> 4]);
            out += QChar(kUpperHex[b & 15]);
        }
    }
    return out;
}

QByteArray qvr_dataForString(const QString& text)
{
    for (const QVStringEncoding encoding :
         {kQVUTF8StringEncoding, kQVNonLossyASCIIStringEncoding, kQVASCIIStringEncoding})
        if (std::optional<QByteArray> bytes = dataUsingEncoding(text, encoding))
            return *bytes;
    return QByteArray();
}

QString qvr_stringWithData(const QByteArray& data)
{
    for (const QVStringEncoding encoding :
         {kQVUTF8StringEncoding, kQVNonLossyASCIIStringEncoding, kQVISOLatin1StringEncoding})
        if (std::optional<QString> text = stringWithData(data, encoding))
            return *text;
    QVAssertMessage(false, "data decodes in no encoding");
    return QStringLiteral("Unknown");
}

std::optional<QString> qvr_stringWithContentsOfFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return qvr_stringWithData(bytes);
}

// ---- Editing in place ------------------------------------------------------------------------------

qsizetype replaceOccurrencesOfString(QString& text, const QString& target, const QString& replacement,
                                     QVStringCompareOptions options)
{
    if (target.isEmpty() || text.size() < target.size())
        return 0;
    const Qt::CaseSensitivity sensitivity =
        (options & kQVCaseInsensitiveSearch) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool backwards = options & kQVBackwardsSearch;
    if (options & kQVAnchoredSearch)
    {
        const qsizetype at = backwards ? text.size() - target.size() : 0;
        if (QStringView(text).mid(at, target.size()).compare(target, sensitivity) != 0)
            return 0;
        text.replace(at, target.size(), replacement);
        return 1;
    }
    // Occurrences never overlap: each search continues after the previous occurrence.
    std::vector<qsizetype> found;
    if (backwards)
    {
        qsizetype from = text.size() - target.size();
        while (from >= 0)
        {
            const qsizetype at = text.lastIndexOf(target, from, sensitivity);
            if (at < 0)
                break;
            found.push_back(at);
            from = at - target.size();
        }
        std::reverse(found.begin(), found.end());
    }
    else
    {
        qsizetype from = 0;
        while (true)
        {
            const qsizetype at = text.indexOf(target, from, sensitivity);
            if (at < 0)
                break;
            found.push_back(at);
            from = at + target.size();
        }
    }
    if (found.empty())
        return 0;
    QString out;
    out.reserve(text.size() + qsizetype(found.size()) * (replacement.size() - target.size()));
    qsizetype position = 0;
    for (const qsizetype at : found)
    {
        out += QStringView(text).mid(position, at - position);
        out += replacement;
        position = at + target.size();
    }
    out += QStringView(text).mid(position);
    text = std::move(out);
    return qsizetype(found.size());
}

qsizetype replaceOccurrencesOfString(QString& text, const QString& target, const QString& replacement)
{
    return replaceOccurrencesOfString(text, target, replacement, kQVLiteralSearch);
}

void concealPassword(QString& text)
{
    if (text.size() < 3)
        return;
    qvr_slow_replaceOccurrencesOfRegex(text, QStringLiteral("."), QStringLiteral(u"●"), kQVRegexNoOptions,
                                       QVRange(2, text.size() - 2));
}

void qvr_uppercaseRange(QString& text, QVRange range, QVRange* updatedRange)
{
    ChangeCaseInRange(text, range, updatedRange, true);
}

void qvr_lowercaseRange(QString& text, QVRange range, QVRange* updatedRange)
{
    ChangeCaseInRange(text, range, updatedRange, false);
}

} // namespace qvr
