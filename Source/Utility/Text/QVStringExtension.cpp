#include "Utility/Text/QVStringExtension.h"

#include <unicode/ustring.h>

#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLocale>
#include <QTextBoundaryFinder>

#include "Platform/Folders.h"
#include "Platform/Workspace.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/QVStringEncoding.h"
#include "Utility/Text/SystemDefinedKeys.h"
#include "XCAF/XErrorHandler.h"

namespace
{

const char16_t kUpperHex[] = u"0123456789ABCDEF";

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

bool StatPath(const QString& path, struct stat* info)
{
    return !path.isEmpty() && stat(Native(path).constData(), info) == 0;
}

QString StripTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString LastPathComponent(const QString& path)
{
    const QString stripped = StripTrailingSlashes(path);
    if (stripped == QLatin1String("/"))
        return stripped;
    return stripped.mid(stripped.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ParentPath(const QString& path)
{
    const QString stripped = StripTrailingSlashes(path);
    const qsizetype slash = stripped.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString(QLatin1String(""));
    if (slash == 0)
        return QStringLiteral("/");
    return stripped.left(slash);
}

QString DeletingPathExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return name;
    return name.left(dot);
}

// The localised Name of a desktop entry, or a null text.
QString DesktopEntryName(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QString locale = QLocale().name();
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    QString plain;
    QString forLanguage;
    bool inEntry = false;
    while (!file.atEnd())
    {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
        {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Name"))
            plain = value;
        else if (key == QStringLiteral("Name[%1]").arg(locale))
            return value;
        else if (key == QStringLiteral("Name[%1]").arg(language))
            forLanguage = value;
    }
    return !forLanguage.isEmpty() ? forLanguage : plain.isEmpty() ? QString() : plain;
}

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

QString FormatKey(const char* key, long long amount)
{
    return QVFormat(qvr::localized(QLatin1String(key)), amount);
}

bool IsNewline(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The file operations answer only the new path; their callers word their own failure.
std::optional<QString> NewPath(QVResult<QString> moved)
{
    if (!moved)
        return std::nullopt;
    return std::move(moved).value();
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

// ---- Paths and files ------------------------------------------------------------------------------

int fileKind(const QString& path)
{
    struct stat info
    {
    };
    if (!StatPath(path, &info))
        return kQVFileKindNone;
    if (!S_ISDIR(info.st_mode))
        return kQVFileKindFile;
    return Platform::IsPackageFolder(path) ? kQVFileKindPackage : kQVFileKindFolder;
}

std::optional<QString> existsPath(const QString& path)
{
    struct stat info
    {
    };
    if (StatPath(path, &info))
        return path;
    return std::nullopt;
}

std::optional<QString> qvr_existsDirectory(const QString& path)
{
    struct stat info
    {
    };
    if (StatPath(path, &info) && S_ISDIR(info.st_mode))
        return path;
    return std::nullopt;
}

uint64_t qvr_fileSize(const QString& path)
{
    struct stat info
    {
    };
    return StatPath(path, &info) ? uint64_t(info.st_size) : 0;
}

bool qvr_pathIsAbsolute(const QString& path)
{
    return path.size() >= 2 && path.startsWith(QLatin1Char('/'));
}

QString displayName(const QString& path)
{
    return DeletingPathExtension(LastPathComponent(path));
}

QString bundleName(const QString& path)
{
    if (path.endsWith(QLatin1String(".desktop")))
    {
        const QString name = DesktopEntryName(path);
        if (!name.isEmpty())
            return name;
    }
    return displayName(path);
}

QString fileDisplayName(const QString& path)
{
    const QString name = LastPathComponent(path);
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

QString qvr_nameWithoutAppSuffix(const QString& name)
{
    QString result = name;
    if (result.endsWith(QLatin1String(".app")))
        result.chop(4);
    if (result.endsWith(QLatin1String(".xpc")))
        result.chop(4);
    return result;
}

bool qvr_nameHasAppSuffix(const QString& name)
{
    return name.endsWith(QLatin1String(".app")) || name.endsWith(QLatin1String(".xpc"));
}

QString qvr_saferFileName(const QString& name)
{
    return stringByReplacingOccurrencesOfRegex(name, QStringLiteral(R"([!,;:/\\\r\n])"), QStringLiteral("-"))
        .left(200);
}

bool getFileTypeCode(const QString& path, uint32_t* typeCode, uint32_t* creatorCode)
{
    // Files here carry no type and creator codes: every readable item has none.
    struct stat info
    {
    };
    const bool readable = !path.isEmpty() && lstat(Native(path).constData(), &info) == 0;
    if (typeCode)
        *typeCode = 0;
    if (creatorCode)
        *creatorCode = 0;
    return readable;
}

bool qvr_setFileMode(const QString& path, unsigned mode)
{
    return !path.isEmpty() && chmod(Native(path).constData(), mode_t(mode & 07777)) == 0;
}

unsigned qvr_fileMode(const QString& path)
{
    struct stat info
    {
    };
    return StatPath(path, &info) ? unsigned(info.st_mode & 07777) : 0;
}

bool deleteFile(const QString& path)
{
    struct stat info
    {
    };
    if (path.isEmpty() || lstat(Native(path).constData(), &info) != 0)
        return false;
    if (S_ISDIR(info.st_mode))
    {
        QVLog("display", "Refusing to delete a folder %@", path);
        return false;
    }
    return unlink(Native(path).constData()) == 0;
}

bool createFolder(const QString& path)
{
    return !path.isEmpty() && mkdir(Native(path).constData(), 0700) == 0;
}

std::optional<QString> trashFile(const QString& path)
{
    return NewPath(Platform::MoveToTrash(path));
}

void qvr_unlinkFile(const QString& path)
{
    if (!path.isEmpty())
        unlink(Native(path).constData());
}

std::optional<QString> moveFileToFolder(const QString& path, const QString& folder)
{
    const QString name = LastPathComponent(path);
    if (name.isEmpty() || name == QLatin1String("/") || folder.isEmpty())
        return std::nullopt;
    return NewPath(Platform::MoveItem(path, StripTrailingSlashes(folder) + QLatin1Char('/') + name));
}

std::optional<QString> renameFile(const QString& path, const QString& name)
{
    // A name with a slash or a dot-dot would move the item out of its folder.
    if (path.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return std::nullopt;
    const QString parent = ParentPath(path);
    const QString target = parent.isEmpty()               ? name
                           : parent == QLatin1String("/") ? QLatin1Char('/') + name
                                                          : parent + QLatin1Char('/') + name;
    return NewPath(Platform::MoveItem(path, target));
}

QString tempFileWithBasename(const QString& baseName)
{
    return Platform::TemporaryFolder() + QLatin1Char('/') + QVFormat("%@-%@", baseName, QVUUIDString());
}

QString tempFileWithBasename(const QString& baseName, const QString& extension)
{
    return Platform::TemporaryFolder() + QLatin1Char('/') +
           QVFormat("%@-%@.%@", baseName, QVUUIDString(), extension);
}

QUrl urlForPath(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

int pathStandardCompare(const QString& path, const QString& other)
{
    return QVLocalizedStandardCompare(path, other);
}

// ---- Four-character codes -----------------------------------------------------------------------

QString stringWithOSType(uint32_t code)
{
    const char bytes[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    if (std::optional<QString> text = stringWithData(QByteArray(bytes, 4), kQVMacOSRomanStringEncoding))
        return *text;
    return QStringLiteral("????");
}

uint32_t osType(const QString& text)
{
    const std::optional<QByteArray> bytes = dataUsingEncoding(text, kQVMacOSRomanStringEncoding);
    if (!bytes)
        return 0;
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | (i < bytes->size() ? uint8_t((*bytes)[i]) : 0);
    return code;
}

bool qvr_isASCIITypeCode(const QString& text)
{
    return isMatchedByRegex(text, QStringLiteral("^[ -~][ -~][ -~][ -~]$"));
}

// ---- Quoting -----------------------------------------------------------------------------------------

QString shellQuotedArgument(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("'\"'\"'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString qvr_appleScriptQuotedArgument(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    quoted.replace(QLatin1String("\""), QLatin1String("\\\""));
    quoted.replace(QLatin1String("\n"), QLatin1String("\\n"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString qvr_javaScriptQuotedArgument(const QString& text)
{
    // One buffer sized for the worst case (six units per unit, plus the quotes), filled once.
    const qsizetype n = text.size();
    QString out(6 * n + 2, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    *o++ = u'"';
    for (qsizetype i = 0; i < n; ++i)
    {
        const char16_t c = in[i];
        if (c < 0x20 || c == u'"' || c == u'\'' || c == u'\\')
        {
            *o++ = u'\\';
            *o++ = u'x';
            *o++ = kUpperHex[(c >> 4) & 15];
            *o++ = kUpperHex[c & 15];
        }
        else if (c > 0x7E)
        {
            *o++ = u'\\';
            *o++ = u'u';
            *o++ = kUpperHex[(c >> 12) & 15];
            *o++ = kUpperHex[(c >> 8) & 15];
            *o++ = kUpperHex[(c >> 4) & 15];
            *o++ = kUpperHex[c & 15];
        }
        else
            *o++ = c;
    }
    *o++ = u'"';
    out.truncate(o - reinterpret_cast<char16_t*>(out.data()));
    return out;
}

QString qvr_JSONQuotedArgument(const QString& text)
{
    const qsizetype n = text.size();
    QString out(6 * n + 2, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    *o++ = u'"';
    for (qsizetype i = 0; i < n; ++i)
    {
        const char16_t c = in[i];
        if (c >= 0x20 && c <= 0x7E && c != u'"' && c != u'\'' && c != u'\\')
            *o++ = c;
        else
        {
            *o++ = u'\\';
            *o++ = u'u';
            *o++ = kUpperHex[(c >> 12) & 15];
            *o++ = kUpperHex[(c >> 8) & 15];
            *o++ = kUpperHex[(c >> 4) & 15];
            *o++ = kUpperHex[c & 15];
        }
    }
    *o++ = u'"';
    out.truncate(o - reinterpret_cast<char16_t*>(out.data()));
    return out;
}

QString swiftQuotedString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar ch : text)
    {
        const char16_t c = ch.unicode();
        if (c == u'\\' || c == u'\'' || c == u'"' || c < 0x20)
        {
            out += QLatin1String("\\u{");
            out += QChar(kUpperHex[(c >> 4) & 15]);
            out += QChar(kUpperHex[c & 15]);
            out += QLatin1Char('}');
        }
        else
            out += ch;
    }
    out += QLatin1Char('"');
    return out;
}

// ---- Titles --------------------------------------------------------------------------------------------

QString canonicalOrderMenuGlyphs(const QString& text)
{
    if (text.isEmpty() || !isMatchedByRegex(text, QStringLiteral(u"[⌥⇧⌘⌃][⌥⇧⌘⌃]")))
        return text;
    const QString swap = QStringLiteral("$2$1");
    QString result =
        stringByReplacingOccurrencesOfRegex(text, QStringLiteral(u"([⌥⇧⌘]+)(⌃)"), swap, kQVRegexNoOptions);
    result =
        stringByReplacingOccurrencesOfRegex(result, QStringLiteral(u"([⇧⌘]+)(⌥)"), swap, kQVRegexNoOptions);
    result =
        stringByReplacingOccurrencesOfRegex(result, QStringLiteral(u"([⌘]+)(⇧)"), swap, kQVRegexNoOptions);
    return result;
}

QString stringBySimplifyingDotDotDot(const QString& text)
{
    QString result = text;
    result.replace(QLatin1String("..."), SystemDefinedKeys::GetNSEllipsis());
    result = stringByReplacingOccurrencesOfRegex(
        result, QStringLiteral(u"\"|“|”|«[ \u00A0]*|[ \u00A0]*»|'|‘|’"), QStringLiteral("'"));
    return result.normalized(QString::NormalizationForm_D);
}

bool equalToStringIgnoringDotDotDot(const QString& text, const QString& other)
{
    return stringBySimplifyingDotDotDot(text) == stringBySimplifyingDotDotDot(other);
}

bool equalToStringAllowingOrAndIgnoringDotDotDot(const QString& text, const QString& other)
{
    if (equalToStringIgnoringDotDotDot(text, other))
        return true;
    if (!other.contains(QLatin1Char('|')))
        return false;
    const QString simplified = stringBySimplifyingDotDotDot(text);
    for (const QString& part : other.split(QLatin1Char('|')))
        if (simplified == stringBySimplifyingDotDotDot(part))
            return true;
    return false;
}

bool vaguelyEqualToString(const QString& text, const QString& other)
{
    if (other.startsWith(QLatin1Char('^')))
        return isMatchedByRegex(text, other);
    return equalToStringAllowingOrAndIgnoringDotDotDot(text, other);
}

bool containsStringIgnoringDotDotDot(const QString& text, const QString& other)
{
    // The platform's search never finds the empty text.
    if (other.isEmpty())
        return false;
    const QString& ellipsis = SystemDefinedKeys::GetNSEllipsis();
    QString haystack = text;
    QString needle = other;
    haystack.replace(QLatin1String("..."), ellipsis);
    needle.replace(QLatin1String("..."), ellipsis);
    return haystack.contains(needle);
}

// ---- Display texts ---------------------------------------------------------------------------------

QString stringWithTimeInSeconds(unsigned long s)
{
    if (s == 1)
        return FormatKey("UnitsIn1Second", 0);
    if (s % 60 != 0)
        return FormatKey("UnitsInSeconds", (long long)s);
    if (s == 60)
        return FormatKey("UnitsIn1Minute", 0);
    if (s % 3600 != 0)
        return FormatKey("UnitsInMinutes", (long long)(s / 60));
    if (s == 3600)
        return FormatKey("UnitsIn1Hour", 0);
    if (s % 86400 != 0)
        return FormatKey("UnitsInHours", (long long)(s / 3600));
    if (s == 86400)
        return FormatKey("UnitsIn1Day", 0);
    return FormatKey("UnitsInDays", (long long)(s / 86400));
}

QString stringWithTimeSaved(double x)
{
    // Each unit takes over at 2.6 of itself.
    struct Unit
    {
        double from;
        double seconds;
        const char* key;
    };
    static constexpr Unit kUnits[] = {
        {82049760.0, 31557600.0, "TimeSavedTimeFormat_Years"}, // a year of 365.25 days
        {6829056.0, 2626560.0, "TimeSavedTimeFormat_Months"},  // a month of 30.4 days
        {224640.0, 86400.0, "TimeSavedTimeFormat_Days"},       {9360.0, 3600.0, "TimeSavedTimeFormat_Hours"},
        {156.0, 60.0, "TimeSavedTimeFormat_Minutes"},          {2.6, 1.0, "TimeSavedTimeFormat_Seconds"},
    };
    for (const Unit& unit : kUnits)
        if (x >= unit.from)
            return FormatKey(unit.key, std::llround(float(x / unit.seconds)));
    if (x >= 0.1)
        return FormatKey("TimeSavedTimeFormat_Little", 0);
    return FormatKey("TimeSavedTimeFormat_None", 0);
}

QString stringWithNumber(int32_t count, const QString& singleFormatKey, const QString& pluralFormatKey)
{
    if (count == 1)
        return localized(singleFormatKey);
    return QVFormat(localized(pluralFormatKey), static_cast<unsigned long>(static_cast<uint32_t>(count)));
}

QString stringWithRatingStars(unsigned rating, bool full)
{
    if (rating > 100)
    {
        QVAssertMessage(rating <= 100, "rating from 0 to 100");
        rating = 100;
    }
    if (rating <= 9 && !full)
        return QStringLiteral("0");
    QString stars(qsizetype(rating / 20), QChar(0x2605));
    if ((rating / 10) % 2 == 1)
        stars += QChar(0x00BD);
    if (full)
        while (stars.size() < 5)
            stars += QChar(0x2606);
    return stars;
}

QString computerName()
{
    const QString name = Platform::ComputerName();
    return name.isEmpty() ? QStringLiteral("Unknown Mac") : name;
}

QString qvr_cleanName(const QString& text)
{
    return stringByReplacingOccurrencesOfRegex(text, QStringLiteral("\\R"), QString(QLatin1String("")));
}

QString qvr_summaryText(const QString& text, qsizetype maximumLength)
{
    const qsizetype n = text.size();
    qsizetype lineBreak = -1;
    for (qsizetype i = 0; i < n; ++i)
        if (IsNewline(text[i].unicode()))
        {
            lineBreak = i;
            break;
        }
    if (lineBreak >= 0 && lineBreak < maximumLength)
    {
        const char* key = lineBreak == n - 1 ? "aSummaryReturnFormat" : "aSummaryTextFormat";
        return QVFormat(localized(QLatin1String(key)), text.left(lineBreak));
    }
    if (n > maximumLength)
    {
        // Cut at the start of the composed character that holds the maximum index.
        qsizetype cut = std::max<qsizetype>(0, maximumLength);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        finder.setPosition(cut);
        if (!finder.isAtBoundary())
            cut = std::max<qsizetype>(0, finder.toPreviousBoundary());
        return QVFormat(localized(QStringLiteral("aSummaryTextFormat")), text.left(cut));
    }
    return text;
}

QString qvr_uppercaseFirstString(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QChar(QChar::toUpper(text[0].unicode())) + text.mid(1);
}

QString qvr_stringByReversingCharacters(const QString& text)
{
    QString out;
    out.reserve(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = text.size();
    finder.toEnd();
    while (end > 0)
    {
        qsizetype start = finder.toPreviousBoundary();
        if (start < 0)
            start = 0;
        out += QStringView(text).mid(start, end - start);
        end = start;
    }
    return out;
}

bool qvr_containsNonWhiteSpace(const QString& text)
{
    return isMatchedByRegex(text, QStringLiteral("\\S"));
}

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
