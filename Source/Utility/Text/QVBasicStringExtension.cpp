#include "Utility/Text/QVBasicStringExtension.h"

#include <algorithm>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>

#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTextBoundaryFinder>
#include <QUuid>

#include "Utility/Text/QVCaseFolding.h"
#include "Utility/Text/QVLocalizedContainment.h"
#include "Utility/Text/QVStringEncoding.h"
#include "XCAF/XErrorHandler.h"

namespace
{

const UChar* U(const QString& text)
{
    return reinterpret_cast<const UChar*>(text.utf16());
}

// ---- Localisation tables -------------------------------------------------------------------

using Table = QHash<QString, QString>;

void LoadTableFile(const QString& path, Table& table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject())
    {
        QVLog("always", "Localisation table %@ cannot be read: %@", path, error.errorString());
        return;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString())
            table.insert(it.key(), it.value().toString());
}

// The shared table, then the editor's own texts, which only the editor carries.
Table LoadTable(const QString& language)
{
    Table table;
    LoadTableFile(QStringLiteral(":/Localizable/%1.json").arg(language), table);
    LoadTableFile(QStringLiteral(":/Editor/Localizable/%1.json").arg(language), table);
    return table;
}

struct Tables
{
    Table user; // the user's language, empty when it has no table or is English
    Table english;
};

const Tables& LocalisationTables()
{
    static const Tables tables = []
    {
        Tables result;
        result.english = LoadTable(QStringLiteral("en"));
        for (const QString& name : QLocale::system().uiLanguages())
        {
            QString language = name;
            language.replace(QLatin1Char('-'), QLatin1Char('_'));
            const QString base = language.section(QLatin1Char('_'), 0, 0);
            if (base == QLatin1String("en") || base == QLatin1String("C"))
                break;
            result.user = LoadTable(language);
            if (result.user.isEmpty() && base != language)
                result.user = LoadTable(base);
            if (!result.user.isEmpty())
                break;
        }
        return result;
    }();
    return tables;
}

// ---- Collation -------------------------------------------------------------------------------

// Collators are shared: ICU allows concurrent compare() on a const collator.
const icu::Collator* MakeCollator(bool numeric, bool ignoreCase)
{
    // The C locale ("en_US_POSIX" to ICU) orders by code point, upper case first: the root
    // order is the one a file browser shows there.
    const QString name = QLocale().name();
    const icu::Locale locale =
        name == QLatin1String("C") ? icu::Locale::getRoot() : icu::Locale(name.toLatin1().constData());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator)
    {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (!collator)
        return nullptr;
    if (numeric)
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    if (ignoreCase)
        collator->setStrength(icu::Collator::SECONDARY);
    return collator.release();
}

int Collate(const icu::Collator* collator, const QString& a, const QString& b)
{
    if (!collator)
        return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator->compare(U(a), int32_t(a.size()), U(b), int32_t(b.size()), status);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

// ---- Plain order -----------------------------------------------------------------------------
// Most texts the engine sorts (variable names, macro names) are plain ASCII. For them the root
// order is a small table, and comparing by it spares loading the collator, whose data and code
// stay resident for the rest of the run (over 1 MB). The table is the root collation's primary
// order of ASCII: controls other than the five white-space ones are ignored, the two cases of a
// letter share a rank and differ at the third level (lower case first), and numeric ordering
// reads each run of digits as one number (leading zeros do not count), ranked above every
// symbol and below the letters.
constexpr char kPlainPrimaryOrder[] = "\t\n\v\f\r _-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$";
constexpr uint8_t kPlainDigitRank = sizeof(kPlainPrimaryOrder);
// Longer runs of digits are split by the collator; leave them to it.
constexpr qsizetype kPlainLongestNumber = 200;

constexpr std::array<uint8_t, 128> PlainRanks()
{
    std::array<uint8_t, 128> ranks{};
    for (size_t i = 0; kPlainPrimaryOrder[i]; ++i)
        ranks[uint8_t(kPlainPrimaryOrder[i])] = uint8_t(i + 1);
    for (char c = '0'; c <= '9'; ++c)
        ranks[uint8_t(c)] = kPlainDigitRank;
    for (char c = 'a'; c <= 'z'; ++c)
        ranks[uint8_t(c)] = ranks[uint8_t(c - 'a' + 'A')] = uint8_t(kPlainDigitRank + 1 + (c - 'a'));
    return ranks;
}
constexpr std::array<uint8_t, 128> kPlainRanks = PlainRanks();

// Whether the current locale's collator orders ASCII as the root order does.
bool LocaleOrdersPlainTextAsRoot()
{
    static const bool root = []
    {
        const QString name = QLocale().name();
        return name == QLatin1String("C") || name == QLatin1String("en") || name.startsWith(QLatin1String("en_"));
    }();
    return root;
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsLetter(char16_t c)
{
    return (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
}

// The numeric comparison of the digit runs at *x and *y, moving both past them; nullopt when a
// run is too long for the plain order.
std::optional<int> CompareNumbers(const char16_t*& x, const char16_t* xEnd, const char16_t*& y, const char16_t* yEnd)
{
    const auto run = [](const char16_t*& at, const char16_t* end) -> std::optional<std::u16string_view>
    {
        const char16_t* start = at;
        while (at != end && IsDigit(*at))
            ++at;
        if (at - start > kPlainLongestNumber)
            return std::nullopt;
        while (start + 1 < at && *start == u'0')
            ++start;
        return std::u16string_view(start, size_t(at - start));
    };
    const std::optional<std::u16string_view> a = run(x, xEnd);
    const std::optional<std::u16string_view> b = run(y, yEnd);
    if (!a || !b)
        return std::nullopt;
    if (a->size() != b->size())
        return a->size() < b->size() ? -1 : 1;
    const int digits = a->compare(*b);
    return digits < 0 ? -1 : digits > 0 ? 1 : 0;
}

// The collator's answer for two plain texts, or nullopt when one is not plain.
std::optional<int> PlainCompare(const QString& a, const QString& b)
{
    if (!LocaleOrdersPlainTextAsRoot() || !QtPrivate::isAscii(QStringView(a)) || !QtPrivate::isAscii(QStringView(b)))
        return std::nullopt;
    const char16_t* const aBegin = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* const bBegin = reinterpret_cast<const char16_t*>(b.constData());
    const char16_t* const aEnd = aBegin + a.size();
    const char16_t* const bEnd = bBegin + b.size();
    // What both begin with orders alike at every level; a run of digits it ends in is compared
    // whole, from its start.
    const char16_t* x = aBegin;
    const char16_t* y = bBegin;
    while (x != aEnd && y != bEnd && *x == *y)
        ++x, ++y;
    while (x != aBegin && IsDigit(x[-1]))
        --x, --y;
    const char16_t* const aRest = x;
    const char16_t* const bRest = y;
    for (;;)
    {
        while (x != aEnd && kPlainRanks[*x] == 0)
            ++x;
        while (y != bEnd && kPlainRanks[*y] == 0)
            ++y;
        if (x == aEnd || y == bEnd)
        {
            if (x != aEnd || y != bEnd)
                return x == aEnd ? -1 : 1;
            break;
        }
        const uint8_t rankA = kPlainRanks[*x];
        const uint8_t rankB = kPlainRanks[*y];
        if (rankA != rankB)
            return rankA < rankB ? -1 : 1;
        if (rankA == kPlainDigitRank)
        {
            const std::optional<int> numbers = CompareNumbers(x, aEnd, y, bEnd);
            if (!numbers || *numbers != 0)
                return numbers;
            continue;
        }
        ++x, ++y;
    }
    // The same letters, digits and symbols in the same order: the first letter whose case
    // differs decides, lower case first.
    x = aRest;
    y = bRest;
    for (;;)
    {
        while (x != aEnd && !IsLetter(*x))
            ++x;
        while (y != bEnd && !IsLetter(*y))
            ++y;
        if (x == aEnd || y == bEnd)
            return 0;
        if (*x != *y)
            return *x < u'a' ? 1 : -1;
        ++x, ++y;
    }
}

// ---- HTML ------------------------------------------------------------------------------------

bool IsHTMLSafe(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'+' ||
           c == u'.' || c == u'/';
}

void AppendReference(QString& out, uint32_t code)
{
    out += QLatin1String("&#");
    out += QString::number(code);
    out += QLatin1Char(';');
}


const char kUpperHex[] = "0123456789ABCDEF";

} // namespace

// ---- Identifiers and comparison -------------------------------------------------------------------

QString QVUUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

namespace
{
const icu::Collator* StandardCollator()
{
    static const icu::Collator* collator = MakeCollator(true, false);
    return collator;
}
} // namespace

int QVLocalizedStandardCompare(const QString& a, const QString& b)
{
    if (const std::optional<int> plain = PlainCompare(a, b))
        return *plain;
    return Collate(StandardCollator(), a, b);
}

namespace
{
QByteArray SortKey(const icu::Collator* collator, const QString& text)
{
    if (!collator)
    {
        // Code-unit order, as the comparison without a collator: big-endian UTF-16.
        QByteArray key;
        key.reserve(text.size() * 2);
        for (const QChar c : text)
        {
            key.append(char(c.unicode() >> 8));
            key.append(char(c.unicode() & 0xff));
        }
        return key;
    }
    QByteArray key(int(std::max<qsizetype>(32, text.size() * 4)), Qt::Uninitialized);
    int32_t length = collator->getSortKey(U(text), int32_t(text.size()), reinterpret_cast<uint8_t*>(key.data()),
                                          int32_t(key.size()));
    if (length > key.size())
    {
        key.resize(length);
        length = collator->getSortKey(U(text), int32_t(text.size()), reinterpret_cast<uint8_t*>(key.data()),
                                      int32_t(key.size()));
    }
    key.resize(std::max<int32_t>(0, length));
    return key;
}

const icu::Collator* CaseInsensitiveCollator()
{
    static const icu::Collator* collator = MakeCollator(false, true);
    return collator;
}
} // namespace

QByteArray QVLocalizedStandardSortKey(const QString& text)
{
    return SortKey(StandardCollator(), text);
}

QByteArray QVLocalizedCaseInsensitiveSortKey(const QString& text)
{
    return SortKey(CaseInsensitiveCollator(), text);
}

int QVLocalizedCaseInsensitiveCompare(const QString& a, const QString& b)
{
    return Collate(CaseInsensitiveCollator(), a, b);
}

// ---- Containment ----------------------------------------------------------------------------------

struct QVLocalizedContainment::Searcher
{
    std::unique_ptr<icu::RuleBasedCollator> collator;
    icu::UnicodeString pattern;
};

namespace
{
bool IsPlainASCII(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 128)
            return false;
    return true;
}

// Where no contraction or tailoring touches ASCII, the collator's case-insensitive equality of
// ASCII texts is plain case-insensitive equality, so those searches skip the collator.
bool LocaleKeepsASCIIPlain()
{
    const QString language = QLocale().name().section(u'_', 0, 0);
    return language == QLatin1String("C") || language == QLatin1String("en");
}
} // namespace

QVLocalizedContainment::QVLocalizedContainment(const QString& search) : mSearch(search)
{
    static const bool plain = LocaleKeepsASCIIPlain();
    mASCII = plain && IsPlainASCII(search);
    if (mASCII || search.isEmpty())
        return;
    static const icu::Collator* shared = MakeCollator(false, true);
    auto* rules = dynamic_cast<const icu::RuleBasedCollator*>(shared);
    if (!rules)
        return;
    mSearcher = std::make_unique<Searcher>();
    mSearcher->collator.reset(rules->clone());
    mSearcher->pattern = icu::UnicodeString(reinterpret_cast<const UChar*>(search.utf16()), int32_t(search.size()));
}

QVLocalizedContainment::~QVLocalizedContainment() = default;

bool QVLocalizedContainment::In(const QString& text)
{
    if (mSearch.isEmpty())
        return true;
    if (mASCII && IsPlainASCII(text))
        return text.contains(mSearch, Qt::CaseInsensitive);
    if (!mSearcher)
        return text.contains(mSearch, Qt::CaseInsensitive);
    if (text.isEmpty())
        return false;
    const icu::UnicodeString target(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    icu::StringSearch search(mSearcher->pattern, target, mSearcher->collator.get(), nullptr, status);
    if (U_FAILURE(status))
        return text.contains(mSearch, Qt::CaseInsensitive);
    const int32_t found = search.first(status);
    return U_SUCCESS(status) && found != USEARCH_DONE;
}

// ---- Character sets -------------------------------------------------------------------------------

QVCharacterSet::QVCharacterSet(const QString& characters)
{
    for (const char32_t c : characters.toUcs4())
    {
        if (c < 128)
            mASCII[c / 64] |= uint64_t(1) << (c % 64);
        else
            mOthers.insert(c);
    }
}

QVCharacterSet QVCharacterSet::FromPredicate(std::function<bool(char32_t)> predicate)
{
    QVCharacterSet set;
    set.mPredicate = std::move(predicate);
    return set;
}

bool QVCharacterSet::contains(char32_t c) const
{
    if (mPredicate)
        return mPredicate(c);
    if (c < 128)
        return (mASCII[c / 64] >> (c % 64)) & 1;
    return mOthers.contains(c);
}

namespace qvr
{

bool entirelyCharactersInSet(const QString& text, const QVCharacterSet& set)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i)
    {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate())
        {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (!set.contains(c))
            return false;
    }
    return true;
}

namespace
{

QString LookUpLocalized(const QString& key)
{
    const Tables& tables = LocalisationTables();
    if (!tables.user.isEmpty())
    {
        const auto it = tables.user.constFind(key);
        if (it != tables.user.constEnd())
            return it.value();
    }
    const auto it = tables.english.constFind(key);
    return it != tables.english.constEnd() ? it.value() : key;
}

} // namespace

QString localized(const QString& key)
{
    // Descriptions look their texts up by literal keys, many for every action a search
    // describes: by where a literal's characters are, a key is found again without hashing.
    // The tables never change once loaded. Per thread, as queues describe too; made on a
    // thread's first lookup, since thread-local storage itself is cleared in every thread.
    struct Kept
    {
        const QChar* at = nullptr;
        QString key;
        QString text;
    };
    using KeptTable = std::array<Kept, 256>;
    thread_local std::unique_ptr<KeptTable> kept;
    if (key.data_ptr().isMutable())
        return LookUpLocalized(key);
    if (!kept)
        kept = std::make_unique<KeptTable>();
    Kept& entry = (*kept)[(reinterpret_cast<uintptr_t>(key.constData()) >> 3) % kept->size()];
    if (entry.at == key.constData() && entry.key == key)
        return entry.text;
    entry.at = key.constData();
    entry.key = QString(key.constData(), key.size());
    entry.text = LookUpLocalized(key);
    return entry.text;
}

// ---- Case-insensitive tests -------------------------------------------------------------------

bool qvr_caseInsensitiveContainsString(const QString& text, const QString& other)
{
    QVAssert(!other.isNull());
    if (other.isEmpty())
        return false;
    // Qt's case-insensitive search folds as QVCaseFold does.
    return text.contains(other, Qt::CaseInsensitive);
}

bool qvr_caseInsensitiveIsEqualToString(const QString& text, const QString& other)
{
    QVAssert(!other.isNull());
    return QVCaseInsensitiveEqual(text, other);
}

bool qvr_localizedCaseInsensitiveIsEqualToString(const QString& text, const QString& other)
{
    QVAssert(!other.isNull());
    static const icu::Collator* collator = MakeCollator(false, true);
    return Collate(collator, text, other) == 0;
}

bool qvr_caseInsensitiveHasPrefix(const QString& text, const QString& prefix)
{
    QVAssert(!prefix.isNull());
    if (prefix.isEmpty() || text.isEmpty())
        return false;
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

bool qvr_caseInsensitiveHasSuffix(const QString& text, const QString& suffix)
{
    QVAssert(!suffix.isNull());
    if (suffix.isEmpty() || text.isEmpty())
        return false;
    return text.endsWith(suffix, Qt::CaseInsensitive);
}

QString qvr_capitalizeFirstString(const QString& text)
{
    if (text.size() > 1)
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype first = finder.toNextBoundary();
        if (first <= 0)
            first = 1;
        return QLocale().toUpper(text.left(first)) + text.mid(first);
    }
    // One character or none: the platform's capitalised form, which for a single character is
    // its upper case.
    return QLocale().toUpper(text);
}

// ---- HTML, XML and URL fields --------------------------------------------------------------------

QString encodeHTML(const QString& text, bool htmlLayout)
{
    QString out;
    out.reserve(text.size() * 2);
    bool atLineStart = true;
    bool afterReturn = false;
    int columns = 0;
    const qsizetype n = text.size();
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0; i < n; ++i)
    {
        const char16_t c = units[i];
        if (IsHTMLSafe(c))
        {
            out += QChar(c);
            atLineStart = false;
            afterReturn = false;
            continue;
        }
        if (!htmlLayout)
        {
            if (c == u'\t' || c == u'\n' || c == u'\r' || c == u' ')
            {
                out += QChar(c);
                continue;
            }
        }
        else
        {
            if (c == u'\r')
            {
                out += QLatin1String("<br />");
                afterReturn = true;
                atLineStart = true;
                columns = 0;
                continue;
            }
            if (c == u'\n')
            {
                if (afterReturn)
                    out += QChar(c);
                else
                    out += QLatin1String("<br />");
                afterReturn = false;
                atLineStart = true;
                columns = 0;
                continue;
            }
            if (atLineStart && c == u' ')
            {
                out += QLatin1String("&nbsp;");
                ++columns;
                continue;
            }
            if (atLineStart && c == u'\t')
            {
                const int add = 4 - columns % 4;
                for (int k = 0; k < add; ++k)
                    out += QLatin1String("&nbsp;");
                columns += add;
                continue;
            }
        }
        // A numeric reference clears the after-return mark but not the line's leading white space.
        afterReturn = false;
        if (QChar::isHighSurrogate(c))
        {
            if (i + 1 < n && QChar::isLowSurrogate(units[i + 1]))
            {
                AppendReference(out, QChar::surrogateToUcs4(c, units[i + 1]));
                ++i;
            }
            else if (i + 1 < n)
                out += QLatin1Char('?');
            else
                AppendReference(out, c);
            continue;
        }
        AppendReference(out, c);
    }
    return out;
}

QString encodeHTML(const QString& text)
{
    return encodeHTML(text, false);
}

QString HTMLString(const QString& text)
{
    return encodeHTML(text, true);
}

QString encodeXML(const QString& text)
{
    return encodeHTML(text, false);
}

qsizetype ShownTextCut(QStringView text)
{
    if (text.size() <= kShownTextLength)
        return text.size();
    qsizetype cut = kShownTextLength;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return cut;
}

QString ShownText(const QString& text)
{
    const qsizetype cut = ShownTextCut(text);
    if (cut == text.size())
        return text;
    return text.left(cut) + u'…';
}

QString encodeURLField(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes)
    {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '-' ||
            b == '.' || b == '_')
        {
            out += QLatin1Char(char(b));
        }
        else
        {
            out += QLatin1Char('%');
            out += QLatin1Char(kUpperHex[b >> 4]);
            out += QLatin1Char(kUpperHex[b & 15]);
        }
    }
    return out;
}

QString decodePercentEncodedUTF8Field(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i)
    {
        if (bytes[i] == '%' && i + 2 < n && HexDigitValue((unsigned char)bytes[i + 1]) >= 0 && HexDigitValue((unsigned char)bytes[i + 2]) >= 0)
        {
            decoded += char(HexDigitValue((unsigned char)bytes[i + 1]) * 16 + HexDigitValue((unsigned char)bytes[i + 2]));
            i += 2;
        }
        else
            decoded += bytes[i];
    }
    if (std::optional<QString> utf8 = stringWithData(decoded, kQVUTF8StringEncoding))
        return *utf8;
    // Latin 1 decodes every byte sequence, so this cannot fail.
    return QString::fromLatin1(decoded);
}

QString decodeURLField(const QString& text)
{
    return decodePercentEncodedUTF8Field(text);
}

// ---- Small transforms --------------------------------------------------------------------------

QString stringWithoutSortingCharacters(const QString& text)
{
    if (text.size() >= 4 && text[2] == QLatin1Char(')') && text[0] != QLatin1Char('('))
        return text.mid(3);
    return text;
}

QString qvr_stringByTrimmingWhitespace(const QString& text)
{
    return text.trimmed();
}

QString stringByRemovingPrefix(const QString& text, const QString& prefix)
{
    if (!prefix.isEmpty() && text.startsWith(prefix))
        return text.mid(prefix.size());
    return text;
}

QString stringByRemovingSuffix(const QString& text, const QString& suffix)
{
    if (!suffix.isEmpty() && text.endsWith(suffix))
        return text.left(text.size() - suffix.size());
    return text;
}

QString stringByRepeating(const QString& text, qsizetype count)
{
    if (count <= 0 || text.isEmpty())
        return QString(QLatin1String(""));
    return text.repeated(count);
}

QString qvr_stringWithUInt64(uint64_t value)
{
    return QString::number(value);
}

QString stringWithLongInt(long value)
{
    return QString::number(value);
}

QString stringWithCharacter(char16_t character)
{
    return QString(QChar(character));
}

QString qvr_stringWithSize(uint64_t n)
{
    constexpr uint64_t kKB = 1024;
    constexpr uint64_t kMB = kKB * 1024;
    constexpr uint64_t kGB = kMB * 1024;
    // QString::number always writes "." whatever the locale.
    auto oneDecimal = [](uint64_t value, uint64_t unit, const char* name) {
        return QString::number(double(value) / double(unit), 'f', 1) + QLatin1Char(' ') + QLatin1String(name);
    };
    auto rounded = [](uint64_t value, uint64_t unit, const char* name)
    {
        return QString::number(static_cast<unsigned long long>(std::llround(double(value) / double(unit)))) +
               QLatin1Char(' ') + QLatin1String(name);
    };
    if (n <= 999)
        return QString::number(n) + QLatin1String(" B");
    if (n < 10 * kKB)
        return oneDecimal(n, kKB, "KB");
    if (n < kMB)
        return rounded(n, kKB, "KB");
    if (n < 10 * kMB)
        return oneDecimal(n, kMB, "MB");
    if (n < kGB)
        return rounded(n, kMB, "MB");
    if (n < 10 * kGB)
        return oneDecimal(n, kGB, "GB");
    return rounded(n, kGB, "GB");
}

void qvr_appendCharacter(QString& text, char16_t character)
{
    text += QChar(character);
}

} // namespace qvr

namespace qvr
{
int32_t qvr_intValue(const QString& text)
{
    qsizetype at = 0;
    const qsizetype length = text.size();
    while (at < length && (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\n' || text[at] == u'\r'))
        ++at;
    bool negative = false;
    if (at < length && (text[at] == u'-' || text[at] == u'+'))
        negative = text[at++] == u'-';
    int64_t value = 0;
    for (; at < length && text[at] >= u'0' && text[at] <= u'9'; ++at)
    {
        value = value * 10 + (text[at].unicode() - u'0');
        if (value > int64_t(INT32_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
} // namespace qvr
