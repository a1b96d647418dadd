#include "Utility/Text/StringSearcher.h"

#include <algorithm>
#include <array>
#include <limits>

#include "Utility/Text/QVTitleMatching.h"
#include "Utility/Text/StringSearchPattern.h"

namespace
{

using Kind = StringSearchee::Kind;

constexpr char16_t kNoBreakSpace = 0x00A0;

bool IsASCIILetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool IsASCIIDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

void AppendHex(QString& out, char32_t value, int digits)
{
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.append(QChar(kHex[(value >> shift) & 0xF]));
}

// Every character the user typed becomes literal; a space of a quoted phrase matches any run of
// white space, so a phrase still matches across line breaks.
QString Escaped(const QString& term)
{
    QString out;
    out.reserve(term.size() * 2);
    const qsizetype n = term.size();
    for (qsizetype i = 0; i < n;)
    {
        char32_t codePoint = term[i].unicode();
        if (QChar::isHighSurrogate(codePoint) && i + 1 < n && term[i + 1].isLowSurrogate())
        {
            codePoint = QChar::surrogateToUcs4(term[i], term[i + 1]);
            i += 2;
        }
        else
        {
            ++i;
        }
        const QChar c(char16_t(codePoint < 0x10000 ? codePoint : 0));
        if (codePoint < 0x80 && (IsASCIILetter(c) || IsASCIIDigit(c) || c == u':' || c == u'-'))
        {
            out.append(c);
        }
        else if (codePoint == u' ' || codePoint == kNoBreakSpace)
        {
            out.append(u"\\s+");
        }
        else if (codePoint <= 0xFF)
        {
            out.append(u"\\x");
            AppendHex(out, codePoint, 2);
        }
        else
        {
            out.append(u"\\x{");
            AppendHex(out, codePoint, codePoint <= 0xFFFE ? 4 : 6);
            out.append(u'}');
        }
    }
    return out;
}

// The modifier glyphs in menu order: control, option, shift, command, escaped as above.
constexpr std::array<const char16_t*, 4> kEscapedModifierGlyphs{u"\\x{2303}", u"\\x{2325}", u"\\x{21E7}",
                                                                u"\\x{2318}"};

// The modifiers the user typed stay required and the others become optional, so ⌘V also finds
// ⌃⌘V and ⌥⇧⌘V.
QString HotKeyGeneralization(const QString& value)
{
    if (!value.startsWith(u"\\x{"))
        return value;
    std::array<bool, 4> typed{};
    qsizetype position = 0;
    bool any = false;
    for (size_t glyph = 0; glyph < kEscapedModifierGlyphs.size(); ++glyph)
    {
        const QStringView escaped(kEscapedModifierGlyphs[glyph]);
        if (QStringView(value).mid(position).startsWith(escaped))
        {
            typed[glyph] = true;
            position += escaped.size();
            any = true;
        }
    }
    if (!any)
        return value;
    QString result;
    for (size_t glyph = 0; glyph < kEscapedModifierGlyphs.size(); ++glyph)
    {
        result.append(QStringView(kEscapedModifierGlyphs[glyph]));
        if (!typed[glyph])
            result.append(u'?');
    }
    result.append(QStringView(value).mid(position));
    return result;
}

enum class ValueRule
{
    Any,
    Empty,
    // Empty, or beginning with 1, Y, y, T or t.
    Yes,
    // Beginning with 0, N, n, F or f.
    No,
    // Digits with an optional unit s, m, h, d or w.
    Duration,
    Digits,
};

enum class ElementText
{
    None,
    Value,
    HotKey,
    One,
    Zero,
};

struct FieldRow
{
    const char16_t* keyword;
    qsizetype leastLength;
    ValueRule rule;
    Kind kind;
    ElementText text;
};

// The first row whose keyword begins with the field (ignoring case, with at least the least
// length) and whose rule the value meets decides.
constexpr FieldRow kFieldRows[] = {
    {u"group", 1, ValueRule::Any, Kind::kGroup, ElementText::Value},
    {u"word", 1, ValueRule::Any, Kind::kWord, ElementText::Value},
    {u"name", 1, ValueRule::Any, Kind::kName, ElementText::Value},
    {u"note", 2, ValueRule::Any, Kind::kNote, ElementText::Value},
    {u"trigger", 1, ValueRule::Any, Kind::kTrigger, ElementText::HotKey},
    {u"hotkey", 1, ValueRule::Any, Kind::kHotKey, ElementText::HotKey},
    {u"action", 3, ValueRule::Any, Kind::kAction, ElementText::Value},
    {u"application", 3, ValueRule::Any, Kind::kApplication, ElementText::Value},
    {u"deprecated", 3, ValueRule::Empty, Kind::kDeprecated, ElementText::None},
    {u"global", 2, ValueRule::Empty, Kind::kGlobal, ElementText::None},
    {u"universal", 1, ValueRule::Empty, Kind::kGlobal, ElementText::None},
    {u"enabled", 1, ValueRule::Yes, Kind::kEnabled, ElementText::One},
    {u"enabled", 1, ValueRule::No, Kind::kEnabled, ElementText::Zero},
    {u"disabled", 1, ValueRule::Yes, Kind::kEnabled, ElementText::Zero},
    {u"disabled", 1, ValueRule::No, Kind::kEnabled, ElementText::One},
    {u"created", 3, ValueRule::Duration, Kind::kCreated, ElementText::None},
    {u"modified", 3, ValueRule::Duration, Kind::kModified, ElementText::None},
    {u"used", 3, ValueRule::Duration, Kind::kUsed, ElementText::None},
    {u"size", 3, ValueRule::Digits, Kind::kSize, ElementText::None},
    {u"all", 0, ValueRule::Empty, Kind::kAll, ElementText::None},
};

qsizetype LeadingDigits(const QString& value)
{
    qsizetype digits = 0;
    while (digits < value.size() && IsASCIIDigit(value[digits]))
        ++digits;
    return digits;
}

bool MeetsRule(ValueRule rule, const QString& value)
{
    switch (rule)
    {
    case ValueRule::Any:
        return true;
    case ValueRule::Empty:
        return value.isEmpty();
    case ValueRule::Yes:
        return value.isEmpty() || QStringView(u"1YyTt").contains(value[0]);
    case ValueRule::No:
        return !value.isEmpty() && QStringView(u"0NnFf").contains(value[0]);
    case ValueRule::Duration:
    {
        const qsizetype digits = LeadingDigits(value);
        return digits > 0 && (digits == value.size() ||
                              (digits + 1 == value.size() && QStringView(u"smhdw").contains(value[digits])));
    }
    case ValueRule::Digits:
        return !value.isEmpty() && LeadingDigits(value) == value.size();
    }
    return false;
}

// Seconds; digits beyond what a double holds exactly only make the limit larger.
double Duration(const QString& value)
{
    double number = 0;
    const qsizetype digits = LeadingDigits(value);
    for (qsizetype i = 0; i < digits; ++i)
        number = number * 10 + (value[i].unicode() - u'0');
    if (digits == value.size())
        return number;
    switch (value[digits].unicode())
    {
    case u'm':
        return number * 60;
    case u'h':
        return number * 3600;
    case u'd':
        return number * 86400;
    case u'w':
        return number * 604800;
    default:
        return number;
    }
}

// A size too large to hold is taken as the largest, which no size exceeds.
int64_t Size(const QString& value)
{
    int64_t size = 0;
    for (const QChar c : value)
    {
        const int digit = c.unicode() - u'0';
        if (size > (std::numeric_limits<int64_t>::max() - digit) / 10)
            return std::numeric_limits<int64_t>::max();
        size = size * 10 + digit;
    }
    return size;
}

bool UsesPattern(Kind kind)
{
    switch (kind)
    {
    case Kind::kText:
    case Kind::kWord:
    case Kind::kName:
    case Kind::kGroup:
    case Kind::kNote:
    case Kind::kTrigger:
    case Kind::kHotKey:
    case Kind::kApplication:
        return true;
    default:
        return false;
    }
}

} // namespace

StringSearcher::StringSearcher(const QString& query)
{
    if (query.isEmpty())
        return;

    // A quoted phrase is one term: its spaces become no-break spaces, which the split below
    // leaves alone. A quote without a partner stays as typed.
    QString text;
    text.reserve(query.size());
    qsizetype position = 0;
    while (true)
    {
        const qsizetype open = query.indexOf(u'"', position);
        const qsizetype close = open < 0 ? -1 : query.indexOf(u'"', open + 1);
        if (close < 0)
        {
            text.append(QStringView(query).mid(position));
            break;
        }
        text.append(QStringView(query).mid(position, open - position));
        QString phrase = query.mid(open + 1, close - open - 1);
        phrase.replace(u' ', QChar(kNoBreakSpace));
        text.append(phrase);
        position = close + 1;
    }

    for (const QString& piece : text.split(u' ', Qt::SkipEmptyParts))
        AddTerm(piece);
}

void StringSearcher::AddTerm(QString term)
{
    term = qvr::canonicalOrderMenuGlyphs(term.trimmed());
    if (term.isEmpty())
        return;

    StringSearchee::Element element;
    if (term.startsWith(u'-'))
    {
        element.negated = true;
        term.remove(0, 1);
    }
    const QString escaped = Escaped(term);

    element.kind = Kind::kText;
    element.text = escaped;
    qsizetype letters = 0;
    while (letters < escaped.size() && IsASCIILetter(escaped[letters]))
        ++letters;
    const bool fieldForm = (letters > 0 && letters < escaped.size() && escaped[letters] == u':') ||
                           escaped == QLatin1String(":");
    if (fieldForm)
    {
        const QString field = escaped.left(letters);
        const QString value = escaped.mid(letters + 1);
        for (const FieldRow& row : kFieldRows)
        {
            const QStringView keyword(row.keyword);
            if (field.size() < row.leastLength || !keyword.startsWith(field, Qt::CaseInsensitive) ||
                !MeetsRule(row.rule, value))
                continue;
            element.kind = row.kind;
            switch (row.text)
            {
            case ElementText::None:
                element.text.clear();
                break;
            case ElementText::Value:
                element.text = value;
                break;
            case ElementText::HotKey:
                element.text = HotKeyGeneralization(value);
                break;
            case ElementText::One:
                element.text = QStringLiteral("1");
                break;
            case ElementText::Zero:
                element.text = QStringLiteral("0");
                break;
            }
            if (row.rule == ValueRule::Duration)
                element.age = Duration(value);
            else if (row.rule == ValueRule::Digits)
                element.size = Size(value);
            break;
        }
    }
    if (UsesPattern(element.kind) && !element.text.isEmpty())
        element.pattern = std::make_shared<const StringSearchPattern>(element.text);
    mElements.push_back(std::move(element));
}

bool StringSearcher::HasSpecial() const
{
    return std::any_of(mElements.begin(), mElements.end(),
                       [](const StringSearchee::Element& element) { return element.kind != Kind::kText; });
}

bool StringSearcher::MatchesAll() const
{
    return std::all_of(mElements.begin(), mElements.end(),
                       [](const StringSearchee::Element& element)
                       { return element.kind == Kind::kAll && !element.negated; });
}

bool StringSearcher::Uses(StringSearchee::Kind kind) const
{
    return std::any_of(mElements.begin(), mElements.end(),
                       [kind](const StringSearchee::Element& element) { return element.kind == kind; });
}

bool StringSearcher::IsTimeSensitive() const
{
    for (const StringSearchee::Element& element : mElements)
        if (element.kind == StringSearchee::kCreated || element.kind == StringSearchee::kModified ||
            element.kind == StringSearchee::kUsed)
            return true;
    return false;
}

QString StringSearcher::RandomInitialSearchString()
{
    // Shown in turn, not at random, so that every sample is seen.
    static const QStringList samples{
        QStringLiteral("all:"),
        QStringLiteral("group:\"Global Macro Group\""),
        QStringLiteral("global: universal: gl: u:"),
        QStringLiteral("word:test"),
        QStringLiteral("application:Finder a:Finder"),
        QStringLiteral("enabled:0 e:no e:false"),
        QStringLiteral("disabled:1 d:yes d:true"),
        QStringLiteral("paste"),
        QStringLiteral("-copy"),
        QStringLiteral("application: a:"),
        QStringLiteral("g:\"Switcher Group\""),
        QStringLiteral("-application:Finder"),
        QStringLiteral("created:1d"),
        QStringLiteral("modified:1w"),
        QStringLiteral("used:1h"),
        QStringLiteral("size:10000"),
    };
    static qsizetype next = 0;
    const QString sample = samples.at(next);
    next = (next + 1) % samples.size();
    return sample;
}

const QStringList& StringSearcher::SearchStringCompletions()
{
    static const QStringList completions{
        QStringLiteral("all:"),
        QStringLiteral("group:\"Global Macro Group\""),
        QStringLiteral("trigger:\u2318Tab"),
        QStringLiteral("hotkey:\u2318Tab"),
        QStringLiteral("global:"),
        QStringLiteral("universal:"),
        QStringLiteral("gl:"),
        QStringLiteral("u:"),
        QStringLiteral("word:"),
        QStringLiteral("application:Finder"),
        QStringLiteral("app:Finder"),
        QStringLiteral("application:"),
        QStringLiteral("app:"),
        QStringLiteral("enabled:"),
        QStringLiteral("e:"),
        QStringLiteral("enabled:no"),
        QStringLiteral("e:no"),
        QStringLiteral("disabled:"),
        QStringLiteral("d:"),
        QStringLiteral("created:1d"),
        QStringLiteral("modified:1w"),
        QStringLiteral("used:1h"),
        QStringLiteral("size:10000"),
    };
    return completions;
}
