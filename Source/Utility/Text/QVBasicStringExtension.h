// The lowest layer of text helpers shared by engine and editor: identifiers, localisation,
// case-insensitive tests, HTML/XML/URL-field encodings, size and number texts and a few small
// transforms. Lengths and indexes are UTF-16 code units; none of these keeps state.
#pragma once

#include <cstdint>
#include <functional>

#include <QSet>
#include <QString>

// A new random UUID as 36 upper-case hexadecimal digits and hyphens.
QString QVUUIDString();

// The localised standard order (file-browser order): an ICU collator for the current locale
// with numeric ordering. Returns <0, 0 or >0.
int QVLocalizedStandardCompare(const QString& a, const QString& b);
// A key whose byte order (memcmp, shorter first on a tie) is QVLocalizedStandardCompare's order,
// for sorting many texts: each is collated once rather than at every comparison.
QByteArray QVLocalizedStandardSortKey(const QString& text);
// The locale-aware case-insensitive order: an ICU collator for the current locale at secondary
// strength (accents count, case does not). Returns <0, 0 or >0.
int QVLocalizedCaseInsensitiveCompare(const QString& a, const QString& b);
// A key whose byte order (memcmp, shorter first on a tie) is QVLocalizedCaseInsensitiveCompare's
// order; equal keys for texts it finds equal.
QByteArray QVLocalizedCaseInsensitiveSortKey(const QString& text);

// A set of characters (code points), tested per character of a text.
class QVCharacterSet
{
public:
    QVCharacterSet() = default;
    // Every character of `characters` (surrogate pairs count as one character).
    explicit QVCharacterSet(const QString& characters);
    static QVCharacterSet FromPredicate(std::function<bool(char32_t)> predicate);

    bool contains(char32_t c) const;

private:
    uint64_t mASCII[2] = {0, 0};
    QSet<char32_t> mOthers;
    std::function<bool(char32_t)> mPredicate;
};

namespace qvr
{
// The value of one hexadecimal digit of either case, or -1.
constexpr int HexDigitValue(char32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return int(c - 'A' + 10);
    return -1;
}


// YES when every character of `text` is in `set`; YES for the empty text.
bool entirelyCharactersInSet(const QString& text, const QVCharacterSet& set);

// The text of `key` in the user's language table, else in the English table, else the key.
QString localized(const QString& key);

// The platform's leading-integer reading of a text: blanks, an optional sign, then digits as far
// as they go; 0 when there are none; saturated at the ends of the 32-bit range.
int32_t qvr_intValue(const QString& text);

// Case-insensitive tests, with the one case folding of names and keys (QVCaseFolding.h). An
// empty argument is never found (as the platform's searches behave); a null argument is a
// caller error.
bool qvr_caseInsensitiveContainsString(const QString& text, const QString& other);
bool qvr_caseInsensitiveIsEqualToString(const QString& text, const QString& other);
bool qvr_localizedCaseInsensitiveIsEqualToString(const QString& text, const QString& other);
bool qvr_caseInsensitiveHasPrefix(const QString& text, const QString& prefix);
bool qvr_caseInsensitiveHasSuffix(const QString& text, const QString& suffix);

QString qvr_capitalizeFirstString(const QString& text);

// Every character outside a small safe set written as a numeric character reference; with
// `htmlLayout` line breaks become "<br />" and leading white space "&nbsp;".
QString encodeHTML(const QString& text, bool htmlLayout);
QString encodeHTML(const QString& text);
QString HTMLString(const QString& text);
QString encodeXML(const QString& text);

// What a summary, row or title shows of a user's text: all of it up to kShownTextLength code
// units, else that much (never half a surrogate pair) and "…". Laying out a text of a million
// characters holds the main thread for half a minute; no one reads that much in a row.
inline constexpr qsizetype kShownTextLength = 2000;
QString ShownText(const QString& text);
// Where ShownText cuts `text`; its length when it is shown whole.
qsizetype ShownTextCut(QStringView text);

QString encodeURLField(const QString& text);
QString decodePercentEncodedUTF8Field(const QString& text);
QString decodeURLField(const QString& text);

QString stringWithoutSortingCharacters(const QString& text);
QString qvr_stringByTrimmingWhitespace(const QString& text);
QString stringByRemovingPrefix(const QString& text, const QString& prefix);
QString stringByRemovingSuffix(const QString& text, const QString& suffix);
QString stringByRepeating(const QString& text, qsizetype count);

QString qvr_stringWithUInt64(uint64_t value);
QString stringWithLongInt(long value);
QString stringWithCharacter(char16_t character);
QString qvr_stringWithSize(uint64_t bytes);

void qvr_appendCharacter(QString& text, char16_t character);

} // namespace qvr
