#include "Utility/Text/FilterText.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Platform/QVResult.h"
#include "Utility/Files/Base64.h"
#include "Utility/Files/MMD5.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVQuoting.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/QVStringEncoding.h"
#include "Utility/Text/QVStringExtension.h"
#include "Utility/Text/XHTMLEntities.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/QVJSON.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XAlias.h"
#include "XCAF/XErrorHandler.h"

const char* const kAFilterTextNames[FilterText::kCount] = {
#define QV_FILTER(Name, Seconds) #Name,
#include "Utility/Text/FilterTextNames.def"
#undef QV_FILTER
};

const std::array<std::optional<FilterText::Action>, 82> kPrivateFilterTextNamesMenu = {
    FilterText::Action::RemoveStyles,
    std::nullopt,
    FilterText::Action::MacLineEndings,
    FilterText::Action::UnixLineEndings,
    FilterText::Action::WindowsLineEndings,
    std::nullopt,
    FilterText::Action::TrimWhitespace,
    FilterText::Action::Wrap,
    FilterText::Action::Unwrap,
    std::nullopt,
    FilterText::Action::Lowercase,
    FilterText::Action::LowercaseFirst,
    FilterText::Action::Uppercase,
    FilterText::Action::UppercaseFirst,
    FilterText::Action::Capitalize,
    FilterText::Action::Sentence,
    FilterText::Action::TitleCase,
    std::nullopt,
    FilterText::Action::SmartQuotes,
    FilterText::Action::DumbQuotes,
    FilterText::Action::FrenchQuotes,
    std::nullopt,
    FilterText::Action::EncodeHTMLEntities,
    FilterText::Action::EncodeNonASCIIHTMLEntities,
    FilterText::Action::EncodeWithNumericEntities,
    FilterText::Action::DecodeHTMLEntities,
    FilterText::Action::MakeHTMLList,
    FilterText::Action::PercentEncodeForURL,
    FilterText::Action::PercentDecodeURL,
    FilterText::Action::EncodeForRegularExpression,
    FilterText::Action::EncodeBase64,
    FilterText::Action::DecodeBase64,
    FilterText::Action::CalculateMD5,
    std::nullopt,
    FilterText::Action::AttributedTextToRTF,
    FilterText::Action::RTFToAttributedText,
    std::nullopt,
    FilterText::Action::QuoteForAppleScript,
    FilterText::Action::QuoteForJavaScript,
    FilterText::Action::QuoteForShellScript,
    FilterText::Action::QuoteForSwift,
    FilterText::Action::QuoteForJSON,
    FilterText::Action::QuoteForProcessTokens,
    std::nullopt,
    FilterText::Action::JSONCompact,
    FilterText::Action::JSONPretty,
    std::nullopt,
    FilterText::Action::DeleteLastPathComponent,
    FilterText::Action::LastPathComponent,
    FilterText::Action::BaseName,
    FilterText::Action::PathExtension,
    FilterText::Action::DeletePathExtension,
    FilterText::Action::DisplayName,
    FilterText::Action::ExpandTildeInPath,
    FilterText::Action::AbbreviateWithTildeInPath,
    FilterText::Action::ResolveSymlinks,
    FilterText::Action::StandardizePath,
    std::nullopt,
    FilterText::Action::URLScheme,
    FilterText::Action::URLHost,
    FilterText::Action::URLPort,
    FilterText::Action::URLUser,
    FilterText::Action::URLPassword,
    FilterText::Action::URLPath,
    FilterText::Action::URLFragment,
    FilterText::Action::URLQuery,
    std::nullopt,
    FilterText::Action::Sort,
    FilterText::Action::Reverse,
    FilterText::Action::Shuffle,
    std::nullopt,
    FilterText::Action::ZapControlCharacters,
    FilterText::Action::BulletControlCharacters,
    std::nullopt,
    FilterText::Action::Calculate,
    FilterText::Action::ProcessTokens,
    FilterText::Action::ValueOfNamedVariable,
    FilterText::Action::ValueOfNamedClipboard,
    std::nullopt,
    FilterText::Action::CharacterCount,
    FilterText::Action::WordCount,
    FilterText::Action::LineCount,
};

namespace
{

constexpr float kSeconds[FilterText::kCount] = {
#define QV_FILTER(Name, Seconds) Seconds,
#include "Utility/Text/FilterTextNames.def"
#undef QV_FILTER
};

FilterText::NamedClipboardHook& ClipboardHook()
{
    static FilterText::NamedClipboardHook hook;
    return hook;
}

// ---- Building a styled text from pieces of another --------------------------------------------

// Filters that move, drop or replace characters build the result in one pass from pieces of the
// source, so a text with many matches costs one copy instead of one copy per match.
class StyledBuilder
{
public:
    explicit StyledBuilder(const QVStyledText& source) : mSource(source) { mText.reserve(source.Length()); }

    // The source's characters of [start, end) with their styles.
    void Copy(qsizetype start, qsizetype end)
    {
        if (end <= start)
            return;
        AppendSourceRuns(start, end);
        mText += QStringView(mSource.String()).mid(start, end - start);
    }
    // `text` in one style.
    void Insert(QStringView text, const QVTextAttributes& attributes)
    {
        AddRunAt(mText.size(), text.size(), attributes);
        mText += text;
    }
    // `text`, as long as the source's [start, start + text.size()), each unit in the style of the
    // source unit it stands for.
    void InsertKeepingStyles(QStringView text, qsizetype start)
    {
        AppendSourceRuns(start, start + text.size());
        mText += text;
    }

    QVStyledText Finish() { return QVStyledText::FromRuns(mText, std::move(mRuns)); }

private:
    void AppendSourceRuns(qsizetype start, qsizetype end)
    {
        const auto& runs = mSource.Runs();
        auto it = std::upper_bound(runs.begin(), runs.end(), start,
                                   [](qsizetype i, const QVTextRun& run) { return i < run.location; });
        if (it != runs.begin())
            --it;
        qsizetype at = start;
        qsizetype written = mText.size();
        for (; it != runs.end() && at < end; ++it)
        {
            const qsizetype runEnd = it->location + it->length;
            if (runEnd <= at)
                continue;
            const qsizetype from = std::max(at, it->location);
            const qsizetype to = std::min(end, runEnd);
            if (from > at)
                AddRunAt(written, from - at, QVTextAttributes());
            written += from - at;
            AddRunAt(written, to - from, it->attributes);
            written += to - from;
            at = to;
        }
        if (at < end)
            AddRunAt(written, end - at, QVTextAttributes());
    }
    void AddRunAt(qsizetype location, qsizetype length, const QVTextAttributes& attributes)
    {
        if (length <= 0)
            return;
        if (!mRuns.empty() && mRuns.back().location + mRuns.back().length == location &&
            mRuns.back().attributes == attributes)
            mRuns.back().length += length;
        else
            mRuns.push_back(QVTextRun{location, length, attributes});
    }

    const QVStyledText& mSource;
    QString mText;
    std::vector<QVTextRun> mRuns;
};

// The style that characters put in place of [start, end) take: that of the first replaced
// character, or for an insertion that of the character before it (the first one at the start).
const QVTextAttributes& ReplacementStyle(const QVStyledText& text, qsizetype start, qsizetype end)
{
    if (end > start || start == 0)
        return text.AttributesAt(start);
    return text.AttributesAt(start - 1);
}

// Sets `text` to `result`, keeping the marks that travel with the text.
void Assign(QVStyledText& text, QVStyledText result)
{
    result.setWasPlainText(text.wasPlainText());
    result.setOnlyWantPlainText(text.onlyWantPlainText());
    if (text.selectionPoint() != kQVNotFound && text.selectionPoint() <= result.Length())
        result.setSelectionPoint(text.selectionPoint());
    text = std::move(result);
}

bool gPatternsOnly = false;

struct Edit
{
    qsizetype start;
    qsizetype end;
    QString text;
    // A change of letter case: units keep their own styles while the length stays.
    bool caseChange = false;
};

// Applies edits sorted by position that do not overlap.
void ApplyEdits(QVStyledText& text, const std::vector<Edit>& edits)
{
    if (edits.empty())
        return;
    // Case changes that keep the length leave every run where it is.
    if (std::all_of(edits.begin(), edits.end(),
                    [](const Edit& edit) { return edit.caseChange && edit.text.size() == edit.end - edit.start; }))
    {
        QString changed = text.String();
        QChar* units = changed.data();
        for (const Edit& edit : edits)
            std::copy(edit.text.begin(), edit.text.end(), units + edit.start);
        Assign(text, QVStyledText::FromRuns(changed, text.Runs()));
        return;
    }
    StyledBuilder builder(text);
    qsizetype position = 0;
    bool lostStyles = false;
    for (const Edit& edit : edits)
    {
        builder.Copy(position, edit.start);
        if (edit.caseChange && edit.text.size() == edit.end - edit.start)
            builder.InsertKeepingStyles(edit.text, edit.start);
        else if (edit.caseChange)
        {
            lostStyles = true;
            builder.Insert(edit.text, text.AttributesAt(edit.start));
        }
        else
            builder.Insert(edit.text, ReplacementStyle(text, edit.start, edit.end));
        position = edit.end;
    }
    builder.Copy(position, text.Length());
    if (lostStyles)
        QVLog("always", "Case changed length, so styles lost");
    Assign(text, builder.Finish());
}

// Puts `changed` (the characters of [start, end) in another letter case) in place.
void ChangeCase(QVStyledText& text, qsizetype start, qsizetype end, const QString& changed)
{
    if (QStringView(text.String()).mid(start, end - start) == changed)
        return;
    if (start == 0 && end == text.Length() && changed.size() == text.Length())
    {
        // Same length: the runs stay exactly as they are.
        Assign(text, QVStyledText::FromRuns(changed, text.Runs()));
        return;
    }
    ApplyEdits(text, {Edit{start, end, changed, true}});
}

// ---- Characters --------------------------------------------------------------------------------

bool IsLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// The first line break of the text; "\r" when there is none.
QString LineEnding(const QString& text)
{
    const qsizetype n = text.size();
    const QChar* data = text.constData();
    for (qsizetype i = 0; i < n; ++i)
    {
        if (data[i] == u'\n')
            return QStringLiteral("\n");
        if (data[i] == u'\r')
            return i + 1 < n && data[i + 1] == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
    }
    return QStringLiteral("\r");
}

bool IsControlCharacter(char16_t c)
{
    return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

// What "\w" means in the word-count pattern, plus the period and the apostrophes.
bool IsWordCountCharacter(char32_t c)
{
    static const auto ascii = []
    {
        std::array<bool, 128> table{};
        for (int c = 0; c < 128; ++c)
            table[size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '_' || c == '.' || c == '\'';
        return table;
    }();
    if (c < 128)
        return ascii[c];
    if (c == 0x2018 || c == 0x2019 || c == 0x200C || c == 0x200D)
        return true;
    const int32_t mask = U_GET_GC_MASK(UChar32(c));
    return (mask & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0 ||
           u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}

// ---- Plain results -----------------------------------------------------------------------------

// The bytes that stand for a text: UTF-8, else non-lossy ASCII, else ISO Latin 1.
QByteArray TextBytes(const QString& text)
{
    for (const QVStringEncoding encoding : {kQVUTF8StringEncoding, kQVNonLossyASCIIStringEncoding})
        if (std::optional<QByteArray> bytes = qvr::dataUsingEncoding(text, encoding))
            return *bytes;
    return qvr::dataUsingEncoding(text, kQVISOLatin1StringEncoding, true).value_or(QByteArray());
}

QString BytesText(const QByteArray& bytes)
{
    for (const QVStringEncoding encoding :
         {kQVUTF8StringEncoding, kQVNonLossyASCIIStringEncoding, kQVISOLatin1StringEncoding})
        if (std::optional<QString> text = qvr::stringWithData(bytes, encoding))
            return *text;
    return QString();
}

// Percent escapes decoded as UTF-8; an escape without two hexadecimal digits, or bytes that are
// no UTF-8, give nullopt.
std::optional<QString> PercentDecoded(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i)
    {
        const char16_t c = text[i].unicode();
        if (c != u'%')
        {
            if (c < 0x80)
                bytes += char(c);
            else
            {
                const qsizetype length = i + 1 < n && QChar::isSurrogate(c) ? 2 : 1;
                const std::optional<QByteArray> utf8 =
                    qvr::dataUsingEncoding(text.mid(i, length), kQVUTF8StringEncoding);
                if (!utf8)
                    return std::nullopt;
                bytes += *utf8;
                i += length - 1;
            }
            continue;
        }
        const int high = i + 2 < n ? qvr::HexDigitValue(text[i + 1].unicode()) : -1;
        const int low = i + 2 < n ? qvr::HexDigitValue(text[i + 2].unicode()) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += char(high * 16 + low);
        i += 2;
    }
    return qvr::stringWithData(bytes, kQVUTF8StringEncoding);
}

QString EncodedForRegularExpression(const QString& text)
{
    static const char16_t kHex[] = u"0123456789ABCDEF";
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text)
    {
        const char16_t c = ch.unicode();
        if (c < 0x80 && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
        {
            const char16_t escape[] = {u'\\', u'x', kHex[c >> 4], kHex[c & 15]};
            out.append(reinterpret_cast<const QChar*>(escape), 4);
        }
        else
            out += ch;
    }
    return out;
}

QString HTMLList(const QString& text)
{
    const QString ending = LineEnding(text);
    qsizetype end = text.size();
    while (end > 0 && IsLineBreak(text[end - 1]))
        --end;
    const QString items = qvr::stringByReplacingOccurrencesOfRegex(
        text.left(end), QStringLiteral("([^\\r\\n]+)"), QStringLiteral("\t<li>$1</li>"));
    return QStringLiteral("<ul>") + ending + items + ending + QStringLiteral("</ul>") + ending;
}

// ---- Paths, as the platform's path operations treat them ---------------------------------------

QString WithoutTrailingSlashes(const QString& path)
{
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == u'/')
        --end;
    return path.left(end);
}

QString LastComponent(const QString& path)
{
    const QString stripped = WithoutTrailingSlashes(path);
    if (stripped == u"/")
        return stripped;
    return stripped.mid(stripped.lastIndexOf(u'/') + 1);
}

QString DeletingLastComponent(const QString& path)
{
    const QString stripped = WithoutTrailingSlashes(path);
    const qsizetype slash = stripped.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    qsizetype end = slash;
    while (end > 0 && stripped[end - 1] == u'/')
        --end;
    return end == 0 ? QStringLiteral("/") : stripped.left(end);
}

// The position of the extension's period in the last component, or -1. A name that only starts
// with a period has no extension.
qsizetype ExtensionDot(const QString& stripped)
{
    const qsizetype nameStart = stripped.lastIndexOf(u'/') + 1;
    const qsizetype dot = stripped.lastIndexOf(u'.');
    return dot > nameStart && dot < stripped.size() ? dot : -1;
}

QString Extension(const QString& path)
{
    const QString stripped = WithoutTrailingSlashes(path);
    const qsizetype dot = ExtensionDot(stripped);
    return dot < 0 ? QString() : stripped.mid(dot + 1);
}

QString DeletingExtension(const QString& path)
{
    const QString stripped = WithoutTrailingSlashes(path);
    const qsizetype dot = ExtensionDot(stripped);
    return dot < 0 ? stripped : stripped.left(dot);
}

// Empty and "." components and trailing slashes removed; ".." resolved in absolute paths.
QString Standardized(const QString& path)
{
    const QString expanded = XAlias::ExpandTilde(path);
    if (expanded.startsWith(u'/'))
        return QDir::cleanPath(expanded);
    QStringList kept;
    for (const QString& component : expanded.split(u'/'))
        if (!component.isEmpty() && component != u".")
            kept += component;
    return kept.join(u'/');
}

// Symbolic links of the longest existing leading part of an absolute path resolved.
QString SymlinksResolved(const QString& path)
{
    const QString standard = Standardized(path);
    if (!standard.startsWith(u'/'))
        return standard;
    QString head = standard;
    QString tail;
    while (head.size() > 1)
    {
        const QString canonical = QFileInfo(head).canonicalFilePath();
        if (!canonical.isEmpty())
            return QDir::cleanPath(canonical + tail);
        const qsizetype slash = head.lastIndexOf(u'/');
        tail.prepend(head.mid(slash));
        head = slash == 0 ? QStringLiteral("/") : head.left(slash);
    }
    return standard;
}

// ---- URLs ----------------------------------------------------------------------------------------

std::optional<QUrl> ParsedURL(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || text.isEmpty())
        return std::nullopt;
    return url;
}

QString URLPart(FilterText::Action action, const QString& text)
{
    const std::optional<QUrl> url = ParsedURL(text);
    if (!url)
        return QString();
    switch (action)
    {
    case FilterText::Action::URLScheme:
        return url->scheme();
    case FilterText::Action::URLHost:
        return url->host(QUrl::FullyDecoded);
    case FilterText::Action::URLPort:
        return qvr::qvr_filterTextPort(*url);
    case FilterText::Action::URLUser:
        return url->userName(QUrl::FullyDecoded);
    case FilterText::Action::URLPassword:
        return url->password(QUrl::FullyDecoded);
    case FilterText::Action::URLPath:
        return url->path(QUrl::FullyDecoded);
    case FilterText::Action::URLFragment:
        return url->fragment(QUrl::FullyEncoded);
    case FilterText::Action::URLQuery:
        return url->query(QUrl::FullyEncoded);
    default:
        return QString();
    }
}

// ---- JSON ----------------------------------------------------------------------------------------

// Text that is no JSON value fails with the reader's reason (the filter then leaves it).
QVResult<QString> JSONText(const QString& text, QVJSON::OutputFormat format)
{
    QVResult<nlohmann::json> object = qvr::JSONObjectWithError(text);
    if (!object)
        return QVFailure(object.error());
    return qvr::stringWithJSONObject(*object, format);
}

QVResult<QString> JSONCompact(const QString& text)
{
    return JSONText(text, QVJSON::kCompactStrict);
}

QVResult<QString> JSONPretty(const QString& text)
{
    return JSONText(text, QVJSON::kPrettyStrict);
}

// ---- Regular-expression replacements -------------------------------------------------------------

// Every match of `pattern` replaced, in the style of what it replaces, by what `make` returns
// for it; make returns nullopt to keep a match unchanged.
template <typename Make>
void ReplaceMatches(QVStyledText& text, const QString& pattern, QVRegexOptions options, Make&& make)
{
    std::vector<Edit> edits;
    const QString source = text.String();
    qvr::qvr_enumerateOccurrencesOfRegex(
        source, pattern, options,
        [&](const QVRegexMatch& match, QVRange range, bool&)
        {
            if (std::optional<QString> replacement = make(source, match))
                edits.push_back(Edit{range.location, range.end(), std::move(*replacement)});
        });
    ApplyEdits(text, edits);
}

// Case changes of matches: `make` returns the new text of a match (same characters, other
// letter case), each unit keeping its style while the length stays.
template <typename Make>
void ChangeCaseOfMatches(QVStyledText& text, const QString& pattern, QVRegexOptions options, Make&& make)
{
    std::vector<Edit> edits;
    const QString source = text.String();
    qvr::qvr_enumerateOccurrencesOfRegex(
        source, pattern, options,
        [&](const QVRegexMatch& match, QVRange range, bool&)
        {
            QString changed = make(source, match);
            if (QStringView(source).mid(range.location, range.length) != changed)
                edits.push_back(Edit{range.location, range.end(), std::move(changed), true});
        });
    ApplyEdits(text, edits);
}

QString UpperFirst(QStringView text)
{
    if (text.isEmpty())
        return QString();
    const qsizetype first = text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
    return text.left(first).toString().toUpper() + text.mid(first).toString();
}


void ChangeLineEndings(QVStyledText& text, const QString& lineBreak)
{
    // Character by character rather than through a pattern: the same as replacing every match
    // of "(\r\n|\n|\r)", at the speed of a copy.
    const QString& source = text.String();
    const qsizetype n = source.size();
    const QChar* data = source.constData();
    std::vector<Edit> edits;
    for (qsizetype i = 0; i < n; ++i)
    {
        if (!IsLineBreak(data[i]))
            continue;
        const qsizetype end = data[i] == u'\r' && i + 1 < n && data[i + 1] == u'\n' ? i + 2 : i + 1;
        if (QStringView(data + i, end - i) != lineBreak)
            edits.push_back(Edit{i, end, lineBreak});
        i = end - 1;
    }
    ApplyEdits(text, edits);
}

// The wrap pattern worked by hand: at each place, up to 78 characters of the line (fewer while
// the end is not at a word boundary or the end of the text, or is followed by a full stop),
// then the spaces and one line break after them; else 78 characters as they are. As with every
// enumeration of matches, none is looked for after a match whose search read up to the end.
class WrapScanner
{
public:
    explicit WrapScanner(const QString& s)
        : mU(reinterpret_cast<const char16_t*>(s.constData())), mN(s.size())
    {
    }

    // The next match at or after `from`; false when there is none.
    bool Next(qsizetype from, QVRange& match)
    {
        mHitEnd = false;
        for (qsizetype p = from; p < mN; p = After(p))
        {
            // The line's characters, counted as characters, up to 78.
            std::vector<qsizetype> ends;
            qsizetype i = p;
            while (ends.size() < 78)
            {
                if (i >= mN)
                {
                    mHitEnd = true;
                    break;
                }
                if (mU[i] == u'\r' || mU[i] == u'\n')
                    break;
                i = After(i);
                ends.push_back(i);
            }
            for (size_t l = ends.size(); l >= 1; --l)
            {
                const qsizetype e = ends[l - 1];
                if (!Boundary(e) && !EndOrFinalBreak(e))
                    continue;
                if (At(e) == u'.')
                    continue;
                qsizetype end = e;
                if (!EndOrFinalBreak(e) && At(e) != u'\n' && At(e) != u'\r')
                    while (At(end) == u' ')
                        ++end;
                if (At(end) == u'\r')
                    end += At(end + 1) == u'\n' ? 2 : 1;
                else if (At(end) == u'\n')
                    ++end;
                match = QVRange(p, end - p);
                return true;
            }
            if (ends.size() == 78)
            {
                match = QVRange(p, ends.back() - p);
                return true;
            }
        }
        return false;
    }

    bool HitEnd() const { return mHitEnd; }

private:
    char16_t At(qsizetype i)
    {
        if (i >= mN)
        {
            mHitEnd = true;
            return 0;
        }
        return mU[i];
    }
    qsizetype After(qsizetype i) const
    {
        return QChar::isHighSurrogate(mU[i]) && i + 1 < mN && QChar::isLowSurrogate(mU[i + 1]) ? i + 2 : i + 1;
    }
    char32_t CodePointAt(qsizetype i) const
    {
        return After(i) == i + 2 ? QChar::surrogateToUcs4(mU[i], mU[i + 1]) : mU[i];
    }
    static bool Transparent(char32_t c)
    {
        return u_hasBinaryProperty(UChar32(c), UCHAR_GRAPHEME_EXTEND) || u_charType(UChar32(c)) == U_FORMAT_CHAR;
    }
    static bool IsWord(char32_t c)
    {
        return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) || (U_GET_GC_MASK(UChar32(c)) & U_GC_M_MASK) ||
               u_charType(UChar32(c)) == U_DECIMAL_DIGIT_NUMBER ||
               u_charType(UChar32(c)) == U_CONNECTOR_PUNCTUATION || c == 0x200C || c == 0x200D;
    }
    // \b: a word character on one side only, looking past combining marks and format characters.
    bool Boundary(qsizetype e)
    {
        bool isWord = false;
        if (e >= mN)
            mHitEnd = true;
        else
        {
            const char32_t c = CodePointAt(e);
            if (Transparent(c))
                return false;
            isWord = IsWord(c);
        }
        bool previousIsWord = false;
        for (qsizetype i = e; i > 0;)
        {
            --i;
            if (i > 0 && QChar::isLowSurrogate(mU[i]) && QChar::isHighSurrogate(mU[i - 1]))
                --i;
            const char32_t c = CodePointAt(i);
            if (!Transparent(c))
            {
                previousIsWord = IsWord(c);
                break;
            }
        }
        return isWord != previousIsWord;
    }
    static bool IsTerminator(char16_t c)
    {
        return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
    }
    // \Z: the end, or only a final line break after.
    bool EndOrFinalBreak(qsizetype e)
    {
        if (e >= mN)
        {
            mHitEnd = true;
            return true;
        }
        if (e + 1 == mN && IsTerminator(mU[e]) && !(mU[e] == u'\n' && e > 0 && mU[e - 1] == u'\r'))
        {
            mHitEnd = true;
            return true;
        }
        if (e + 2 == mN && mU[e] == u'\r' && mU[e + 1] == u'\n')
        {
            mHitEnd = true;
            return true;
        }
        return false;
    }

    const char16_t* mU;
    qsizetype mN;
    bool mHitEnd = false;
};

void Wrap(QVStyledText& text)
{
    static const QString pattern = QStringLiteral(
        "([^\\015\\012]{1,78}(?:\\b|\\Z))(?![.])(?:\\Z|(?=\\012)|(?=\\015)| +|)(?:\\015\\012|\\012|\\015)?"
        "|([^\\015\\012]{78})");
    const QString ending = LineEnding(text.String());
    const QString source = text.String();
    std::vector<Edit> edits;
    const auto edit = [&](QVRange range)
    {
        // The match's trailing spaces and line break become the line ending; the characters
        // before keep theirs.
        qsizetype end = range.end();
        while (end > range.location && (source[end - 1] == u' ' || IsLineBreak(source[end - 1])))
            --end;
        if (QStringView(source).mid(end, range.end() - end) != ending)
            edits.push_back(Edit{end, range.end(), ending});
    };
    if (gPatternsOnly)
        qvr::qvr_enumerateOccurrencesOfRegex(source, pattern, kQVRegexNoOptions,
                                             [&](const QVRegexMatch&, QVRange range, bool&) { edit(range); });
    else
    {
        WrapScanner scanner(source);
        QVRange match;
        for (qsizetype from = 0; scanner.Next(from, match);)
        {
            edit(match);
            if (scanner.HitEnd())
                break;
            from = match.end() > match.location ? match.end() : match.location + 1;
        }
    }
    ApplyEdits(text, edits);
}

// White space as the pattern engine's \\s has it.
bool IsPatternSpace(char16_t c)
{
    return c < 0xD800 ? u_isUWhiteSpace(c) : (c > 0xDFFF && u_isUWhiteSpace(c));
}

void Unwrap(QVStyledText& text)
{
    if (gPatternsOnly)
    {
        ReplaceMatches(
            text, QStringLiteral("(?<=\\S)[ \\t]*(?:\\015\\012|\\012|\\015)(?=\\S)"), kQVRegexNoOptions,
            [](const QString&, const QVRegexMatch&) -> std::optional<QString> { return QStringLiteral(" "); });
        return;
    }
    // What that pattern finds, by one scan: spaces and tabs, then one line break, between two
    // characters that are not white space.
    const QString& source = text.String();
    const char16_t* units = reinterpret_cast<const char16_t*>(source.constData());
    const qsizetype n = source.size();
    std::vector<Edit> edits;
    for (qsizetype i = 1; i < n; ++i)
    {
        if (units[i] != u' ' && units[i] != u'\t' && units[i] != u'\r' && units[i] != u'\n')
            continue;
        if (IsPatternSpace(units[i - 1]))
            continue;
        qsizetype k = i;
        while (k < n && (units[k] == u' ' || units[k] == u'\t'))
            ++k;
        qsizetype end = k;
        if (end < n && units[end] == u'\r' && end + 1 < n && units[end + 1] == u'\n')
            end += 2;
        else if (end < n && (units[end] == u'\r' || units[end] == u'\n'))
            end += 1;
        if (end == k || end >= n || IsPatternSpace(units[end]))
        {
            i = k;
            continue;
        }
        edits.push_back(Edit{i, end, QStringLiteral(" ")});
        i = end;
    }
    ApplyEdits(text, edits);
}

void Quotes(QVStyledText& text, const QString& opening, const QString& closing)
{
    static const QString pattern = QString::fromUtf8("(\"|“|«[ \\x{00A0}]*)([^\"«»]*?)(\"|”|[ \\x{00A0}]*»)");
    std::vector<Edit> edits;
    const QString source = text.String();
    qvr::qvr_enumerateOccurrencesOfRegex(source, pattern, kQVRegexNoOptions,
                                         [&](const QVRegexMatch& match, QVRange, bool&)
                                         {
                                             const QVRange open = match.rangeAt(1);
                                             const QVRange close = match.rangeAt(3);
                                             edits.push_back(Edit{open.location, open.end(), opening});
                                             edits.push_back(Edit{close.location, close.end(), closing});
                                         });
    ApplyEdits(text, edits);
}

// ---- Letter case ---------------------------------------------------------------------------------

QString CapitalizedWords(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool inWord = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;)
    {
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()
                               ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                               : text.at(i).unicode();
        const qsizetype length = c > 0xFFFF ? 2 : 1;
        const QStringView unit = QStringView(text).mid(i, length);
        if (c < 0x80)
        {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (letter)
                out += QChar(inWord ? QChar::toLower(c) : QChar::toUpper(c));
            else
                out += QChar(char16_t(c));
            inWord = letter || (c >= '0' && c <= '9') || c == '\'';
        }
        else
        {
            const bool letter = QChar::isLetter(c);
            if (letter)
                out += inWord ? unit.toString().toLower() : unit.toString().toUpper();
            else
                out += unit;
            inWord = letter || QChar::isMark(c) || QChar::isDigit(c) || c == 0x2019;
        }
        i += length;
    }
    return out;
}

// Upper-cases the first letter of each sentence; nothing is lower-cased.
void SentenceCase(QVStyledText& text)
{
    const QString& source = text.String();
    std::vector<Edit> edits;
    bool capitaliseNext = true;
    bool afterPeriod = false;
    // Made on the first character outside ASCII: it reads the whole text when made.
    std::optional<QTextBoundaryFinder> finder;
    qsizetype start = 0;
    const qsizetype n = source.size();
    while (start < n)
    {
        // ASCII followed by ASCII other than a line feed is a sequence of its own.
        qsizetype end;
        if (source[start].unicode() < 0x80 && source[start] != u'\r' &&
            (start + 1 >= n || source[start + 1].unicode() < 0x80))
            end = start + 1;
        else
        {
            if (!finder)
                finder.emplace(QTextBoundaryFinder::Grapheme, source);
            finder->setPosition(start);
            end = finder->toNextBoundary();
            if (end <= start)
                end = n;
        }
        const QStringView sequence = QStringView(source).mid(start, end - start);
        const char16_t single = sequence.size() == 1 ? sequence[0].unicode() : 0;
        if (capitaliseNext)
        {
            const bool hasCase = sequence.size() == 1
                                     ? sequence[0].toLower() != sequence[0].toUpper()
                                     : sequence.toString().toLower() != sequence.toString().toUpper();
            if (hasCase)
            {
                const QString upper = sequence.toString().toUpper();
                if (upper != sequence)
                    edits.push_back(Edit{start, end, upper, true});
                capitaliseNext = false;
            }
            else if (afterPeriod)
            {
                if (sequence[0].isDigit())
                    capitaliseNext = false;
                else
                    afterPeriod = false;
            }
        }
        else if (single == u'.')
            capitaliseNext = afterPeriod = true;
        else if (single == u'!' || single == u'?')
        {
            capitaliseNext = true;
            afterPeriod = false;
        }
        start = end;
    }
    ApplyEdits(text, edits);
}

const QString& SmallWords()
{
    static const QString small =
        QStringLiteral("(?<!q&)a|an|and|as|at(?!&t)|but|by|en|for|if|in|of|on|or|the|to|v[.]?|via|vs[.]?");
    return small;
}


bool IsTitleSeparator(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool IsASCIILetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsSmallWord(QStringView word)
{
    if (word.isEmpty() || word.size() > 3)
        return false;
    uint32_t key = 0;
    for (const QChar c : word)
    {
        if (!IsASCIILetter(c.unicode()))
            return false;
        key = key << 8 | (c.unicode() | 0x20);
    }
    constexpr auto K = [](const char* w)
    {
        uint32_t k = 0;
        for (; *w; ++w)
            k = k << 8 | uint8_t(*w);
        return k;
    };
    switch (key)
    {
    case K("a"): case K("an"): case K("and"): case K("as"): case K("at"): case K("but"): case K("by"):
    case K("en"): case K("for"): case K("if"): case K("in"): case K("of"): case K("on"): case K("or"):
    case K("the"): case K("to"): case K("v"): case K("via"): case K("vs"):
        return true;
    default:
        return false;
    }
}

bool IsASCIILower(char16_t c)
{
    return c >= u'a' && c <= u'z';
}

// The letters of Latin-1 (no small word has one, and none is part of a path or address).
bool IsLatinLetter(char16_t c)
{
    return IsASCIILetter(c) || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

bool IsLatinLower(char16_t c)
{
    return IsASCIILower(c) || (c >= 0xDF && c <= 0xFF && c != 0xF7);
}

// Marks around a word that the word pattern neither starts at nor needs to look past.
bool IsOpeningMark(char16_t c)
{
    return c == u'"' || c == u'\'' || c == u'’' || c == u'“' || c == u'”' || c == u'‘' || c == u'(' ||
           c == u'[' || c == u'{';
}

bool IsClosingMark(char16_t c)
{
    return c == u'"' || c == u'\'' || c == u'’' || c == u'”' || c == u')' || c == u']' || c == u'}';
}

bool IsStop(char16_t c)
{
    return c == u',' || c == u';' || c == u':' || c == u'.' || c == u'!' || c == u'?';
}

// The word pass of title case. Running the pattern on every word is slow, so the common shape of
// a word standing between white space is decided here: ASCII letters, maybe an apostrophe and
// lower-case letters, with quotes or brackets around it and a , ; : . ! or ? at its end. None of
// the pattern's paths, addresses or numbers can start in such a word or reach into it, so it is
// a small word, a plain word or a word with inner capitals. Every other stretch of words goes
// to the pattern with the white space on each side, which is all its look-arounds and word
// boundaries ever see of the neighbours.
template <typename ByPattern>
void TitleCaseWords(const QString& source, std::vector<Edit>& edits, ByPattern&& byPattern)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(source.constData());
    const qsizetype n = source.size();
    qsizetype pendingStart = -1;
    qsizetype pendingEnd = -1;
    const auto flush = [&]
    {
        if (pendingStart < 0)
            return;
        const qsizetype from = std::max<qsizetype>(0, pendingStart - 1);
        const qsizetype to = std::min(n, pendingEnd + 1);
        byPattern(source.mid(from, to - from), edits, from);
        pendingStart = -1;
    };
    for (qsizetype i = 0; i < n;)
    {
        if (IsTitleSeparator(units[i]))
        {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && !IsTitleSeparator(units[i]))
            ++i;
        // The word's shape: opening marks, letters, maybe 's or ’s, a stop, closing marks, a stop.
        qsizetype k = start;
        while (k < i && IsOpeningMark(units[k]))
            ++k;
        const qsizetype letters = k;
        while (k < i && IsLatinLetter(units[k]))
            ++k;
        const qsizetype lettersEnd = k;
        if (lettersEnd == letters)
        {
            // ASCII without letters: numbers, signs and marks are never changed.
            bool letterless = true;
            for (qsizetype m = start; m < i && letterless; ++m)
                letterless = units[m] < 0x80 && !IsASCIILetter(units[m]);
            if (letterless)
            {
                flush();
                continue;
            }
        }
        bool decided = lettersEnd > letters;
        bool plain = decided;
        for (qsizetype m = letters + 1; m < lettersEnd && plain; ++m)
            plain = IsLatinLower(units[m]);
        const bool small = decided && IsSmallWord(QStringView(units + letters, lettersEnd - letters));
        if (decided && k + 1 < i && (units[k] == u'\'' || units[k] == u'’') && IsLatinLetter(units[k + 1]))
        {
            // A small word before the apostrophe ends there for the pattern, which then takes
            // the rest as a word of its own.
            decided = !small;
            ++k;
            while (k < i && IsLatinLower(units[k]))
                ++k;
            if (k < i && IsLatinLetter(units[k]))
                decided = false;
        }
        if (k < i && IsStop(units[k]))
            ++k;
        while (k < i && IsClosingMark(units[k]))
            ++k;
        if (k < i && IsStop(units[k]))
            ++k;
        if (!decided || k != i)
        {
            if (pendingStart < 0)
                pendingStart = start;
            pendingEnd = i;
            continue;
        }
        flush();
        if (small)
        {
            QString lower = QStringView(units + letters, lettersEnd - letters).toString().toLower();
            if (lower != QStringView(units + letters, lettersEnd - letters))
                edits.push_back(Edit{letters, lettersEnd, std::move(lower), true});
        }
        else if (plain && IsLatinLower(units[letters]))
            edits.push_back(Edit{letters, letters + 1,
                                 units[letters] == 0xDF ? QStringLiteral("SS") : QString(QChar(units[letters]).toUpper()),
                                 true});
    }
    flush();
}

} // namespace

void FilterText::SetPatternsOnlyForTesting(bool patternOnly)
{
    gPatternsOnly = patternOnly;
}

namespace
{

bool IsASCIIWordUnit(char16_t c)
{
    return IsASCIILetter(c) || (c >= u'0' && c <= u'9') || c == u'_';
}

// The word pattern of title case, worked by hand for a stretch of ASCII text: the same
// alternatives in the same order, with the same backtracking, so the same matches. Paths,
// addresses and numbers (group 2) stay, small words (group 3) go lower case, plain words
// (group 4) get a capital, words with inner capitals (group 5) stay. As with every enumeration of
// matches, none is looked for after a match whose search read up to the end of the stretch.
class ASCIITitleWords
{
public:
    explicit ASCIITitleWords(QStringView s) : mS(s), mN(s.size()) {}

    // Adds the edits for the stretch, its positions moved by `offset`.
    void Run(std::vector<Edit>& edits, qsizetype offset) const
    {
        mHitEnd = false;
        for (qsizetype p = 0; p < mN;)
        {
            Match match;
            if (!MatchAt(p, match))
            {
                ++p;
                continue;
            }
            if (match.group == 3)
            {
                QString lower = mS.mid(match.start, match.end - match.start).toString().toLower();
                if (lower != mS.mid(match.start, match.end - match.start))
                    edits.push_back(Edit{offset + match.start, offset + match.end, std::move(lower), true});
            }
            else if (match.group == 4 && IsASCIILower(At(match.start)))
                edits.push_back(Edit{offset + match.start, offset + match.start + 1,
                                     QString(QChar(char16_t(At(match.start) - u'a' + u'A'))), true});
            if (mHitEnd)
                break;
            p = match.end;
        }
    }

    static bool Applies(QStringView s)
    {
        for (const QChar c : s)
            if (c.unicode() >= 0x80)
                return false;
        return true;
    }

private:
    struct Match
    {
        int group = 0;
        qsizetype start = 0; // of the group
        qsizetype end = 0;
    };

    // Every read at or past the end counts, as it does for the regular-expression engine.
    char16_t At(qsizetype i) const
    {
        if (i >= mN)
        {
            mHitEnd = true;
            return 0;
        }
        return i >= 0 ? mS[i].unicode() : 0;
    }
    static bool IsAlpha(char16_t c) { return IsASCIILetter(c); }
    static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    bool Boundary(qsizetype i) const
    {
        return (i > 0 && IsASCIIWordUnit(At(i - 1))) != IsASCIIWordUnit(At(i));
    }
    // (?= _* \b )
    bool Follows(qsizetype e) const
    {
        for (qsizetype i = e + Run(e, [](char16_t c) { return c == u'_'; }); i >= e; --i)
            if (Boundary(i))
                return true;
        return false;
    }
    template <typename Class>
    qsizetype Run(qsizetype from, Class&& inClass) const
    {
        qsizetype i = from;
        while (inClass(At(i)))
            ++i;
        return i - from;
    }
    // (?: ['’] [[:lower:]]* )? then the look-ahead, after a part ending at e0; the lower-case
    // letters of a case-blind part include capitals.
    bool Suffix(qsizetype e0, bool caseBlind, qsizetype& end) const
    {
        if (At(e0) == u'\'')
        {
            const qsizetype letters = Run(e0 + 1, [&](char16_t c) { return caseBlind ? IsAlpha(c) : IsASCIILower(c); });
            for (qsizetype x = letters; x >= 0; --x)
                if (Follows(e0 + 1 + x))
                {
                    end = e0 + 1 + x;
                    return true;
                }
        }
        if (Follows(e0))
        {
            end = e0;
            return true;
        }
        return false;
    }

    bool MatchAt(qsizetype p, Match& match) const
    {
        if (!Boundary(p))
            return false;
        const qsizetype underscores = Run(p, [](char16_t c) { return c == u'_'; });
        for (qsizetype k = underscores; k >= 0; --k)
            if (Alternatives(p + k, match))
                return true;
        return false;
    }

    bool Alternatives(qsizetype q, Match& match) const
    {
        match.start = q;
        qsizetype end = 0;
        // A path after a space and a slash.
        if (q >= 2 && At(q - 2) == u' ' && (At(q - 1) == u'/' || At(q - 1) == u'\\') && IsAlpha(At(q)))
        {
            const qsizetype run = Run(q, [](char16_t c) { return IsAlpha(c) || c == u'-' || c == u'_' || c == u'/' || c == u'\\'; });
            for (qsizetype e = q + run; e >= q + 2; --e)
                if (Follows(e))
                    return Found(2, e, match);
        }
        // An address: name, one of @ . :, the rest.
        {
            const qsizetype name = Run(q, [](char16_t c) { return IsAlpha(c) || c == u'-' || c == u'_'; });
            const char16_t mark = At(q + name);
            if (name > 0 && (mark == u'@' || mark == u'.' || mark == u':'))
            {
                const qsizetype from = q + name + 1;
                const qsizetype rest = Run(from, [](char16_t c) {
                    return IsAlpha(c) || c == u'-' || c == u'_' || c == u'@' || c == u'.' || c == u':' || c == u'/';
                });
                for (qsizetype j = rest; j >= 1; --j)
                    if (Suffix(from + j, false, end))
                        return Found(2, end, match);
            }
        }
        // A number.
        if (IsDigit(At(q)))
        {
            const qsizetype rest = Run(q + 1, [](char16_t c) { return IsDigit(c) || c == u',' || c == u'.' || c == u'_'; });
            for (qsizetype j = rest; j >= 1; --j)
                if (Suffix(q + 1 + j, false, end))
                    return Found(2, end, match);
        }
        // A small word, in either case.
        if (SmallWord(q, end))
            return Found(3, end, match);
        if (!IsAlpha(At(q)))
            return false;
        // A plain word, then a word with inner capitals.
        for (const bool plain : {true, false})
        {
            const qsizetype rest = Run(q + 1, [plain](char16_t c) {
                return (plain ? IsASCIILower(c) : IsAlpha(c)) || c == u'\'' || c == u'(' || c == u')' || c == u'[' ||
                       c == u']' || c == u'{' || c == u'}';
            });
            for (qsizetype m = rest; m >= 0; --m)
                if (Suffix(q + 1 + m, false, end))
                    return Found(plain ? 4 : 5, end, match);
        }
        return false;
    }

    bool Found(int group, qsizetype end, Match& match) const
    {
        match.group = group;
        match.end = end;
        return true;
    }

    bool Is(qsizetype at, const char* word) const
    {
        for (qsizetype i = 0; word[i]; ++i)
            if ((At(at + i) | 0x20) != char16_t(word[i]) || !IsAlpha(At(at + i)))
                return false;
        return true;
    }

    bool SmallWord(qsizetype q, qsizetype& end) const
    {
        static const char* const kWords[] = {"a",  "an", "and", "as", "at", "but", "by", "en", "for", "if",
                                             "in", "of", "on",  "or", "the", "to"};
        for (const char* word : kWords)
        {
            if (!Is(q, word))
                continue;
            const qsizetype e = q + qsizetype(std::strlen(word));
            if (word[0] == 'a' && word[1] == 0 && q >= 2 && (At(q - 2) | 0x20) == u'q' && IsAlpha(At(q - 2)) &&
                At(q - 1) == u'&')
                continue;
            if (word[0] == 'a' && word[1] == 't' && At(e) == u'&' && (At(e + 1) | 0x20) == u't' && IsAlpha(At(e + 1)))
                continue;
            if (Follows(e))
            {
                end = e;
                return true;
            }
        }
        // v[.]?
        if (Is(q, "v"))
        {
            if (At(q + 1) == u'.' && Follows(q + 2))
            {
                end = q + 2;
                return true;
            }
            if (Follows(q + 1))
            {
                end = q + 1;
                return true;
            }
        }
        if (Is(q, "via") && Follows(q + 3))
        {
            end = q + 3;
            return true;
        }
        // vs[.]? (?: ['’] [[:lower:]]* )?
        if (Is(q, "vs"))
        {
            if (At(q + 2) == u'.' && Suffix(q + 3, true, end))
                return true;
            if (Suffix(q + 2, true, end))
                return true;
        }
        return false;
    }

    QStringView mS;
    qsizetype mN;
    mutable bool mHitEnd = false;
};

// Whether a small word can start with this unit: a, b, e, f, i, o, t or v in either case, or a
// character outside ASCII that case-folds to one of them.
bool CanStartSmallWord(char16_t c)
{
    if (c >= 0x80)
        return true;
    switch (c | 0x20)
    {
    case u'a': case u'b': case u'e': case u'f': case u'i': case u'o': case u't': case u'v':
        return IsASCIILetter(c);
    default:
        return false;
    }
}

// Whether a small word can start at `at`: not when the ASCII letters there make another word.
bool MayBeSmallWordAt(const char16_t* units, qsizetype n, qsizetype at)
{
    if (!CanStartSmallWord(units[at]))
        return false;
    qsizetype end = at;
    while (end < n && IsASCIILetter(units[end]))
        ++end;
    if (end == at || (end < n && (units[end] >= 0x80 || IsASCIIWordUnit(units[end]))))
        return true;
    return IsSmallWord(QStringView(units + at, end - at));
}

// Where the pattern of small words that start a title or a part of it can match: the text's
// start, a sentence mark followed by a space, a space followed by an opening quote or bracket.
// Trying the pattern only there keeps a long text from being matched character by character.
std::vector<qsizetype> StartingSmallWordCandidates(const QString& source)
{
    std::vector<qsizetype> starts{0};
    const char16_t* units = reinterpret_cast<const char16_t*>(source.constData());
    const qsizetype n = source.size();
    for (qsizetype i = 1; i + 1 < n; ++i)
    {
        const char16_t c = units[i];
        const char16_t next = units[i + 1];
        qsizetype word;
        if (next == u' ' && (c == u':' || c == u'.' || c == u';' || c == u'?' || c == u'!'))
            word = i + 1;
        else if (c == u' ' && (next == u'\'' || next == u'"' || next == u'“' || next == u'‘' || next == u'(' ||
                               next == u'['))
            word = i + 2;
        else
            continue;
        while (word < n && units[word] == u' ')
            ++word;
        if (word < n && MayBeSmallWordAt(units, n, word))
            starts.push_back(i);
    }
    return starts;
}

// Where the pattern of small words that end a title or a part of it can match: a few places
// before a closing quote or bracket followed by a space, and before the text's last letter.
// A small word is at most three letters and a dot; five places leave room for case-folded
// forms.
std::vector<qsizetype> EndingSmallWordCandidates(const QString& source)
{
    std::vector<qsizetype> starts;
    const char16_t* units = reinterpret_cast<const char16_t*>(source.constData());
    const qsizetype n = source.size();
    const auto addBefore = [&](qsizetype end)
    {
        for (qsizetype s = std::max<qsizetype>(0, end - 5); s < end; ++s)
            if ((starts.empty() || s > starts.back()) && (s == 0 || !IsASCIIWordUnit(units[s - 1])) &&
                MayBeSmallWordAt(units, n, s))
                starts.push_back(s);
    };
    for (qsizetype i = 1; i + 1 < n; ++i)
    {
        const char16_t c = units[i];
        if (units[i + 1] == u' ' &&
            (c == u'\'' || c == u'"' || c == u'’' || c == u'”' || c == u')' || c == u']'))
            addBefore(i);
    }
    qsizetype last = n;
    while (last > 0 && !source[last - 1].isLetter())
        --last;
    if (last > 0)
        addBefore(last);
    return starts;
}

// Changes the case of the matches of `pattern` (case-insensitive) that start at one of
// `starts` (ascending), as a search of the whole text would find them: the pattern sees the
// whole text around each place, and a place inside an earlier match is not tried.
template <typename Make>
void ChangeCaseOfMatchesAt(QVStyledText& text, const QString& pattern, const std::vector<qsizetype>& starts,
                           Make&& make)
{
    std::vector<Edit> edits;
    const QString source = text.String();
    const qsizetype n = source.size();
    qsizetype done = 0;
    for (const qsizetype start : starts)
    {
        if (start < done || start >= n)
            continue;
        const std::optional<QVRegexMatch> match = qvr::firstMatchOfRegex(
            source, pattern, kQVRegexCaseInsensitive,
            kQVMatchingAnchored | kQVMatchingWithTransparentBounds | kQVMatchingWithoutAnchoringBounds,
            QVRange(start, n - start));
        if (!match)
            continue;
        const QVRange range = match->range();
        QString changed = make(source, *match);
        if (QStringView(source).mid(range.location, range.length) != changed)
            edits.push_back(Edit{range.location, range.end(), std::move(changed), true});
        done = std::max(range.end(), start + 1);
    }
    ApplyEdits(text, edits);
}

void TitleCase(QVStyledText& text)
{
    // 1. No white space at either end.
    {
        const QString& source = text.String();
        qsizetype start = 0;
        qsizetype end = source.size();
        while (start < end && source[start].isSpace())
            ++start;
        while (end > start && source[end - 1].isSpace())
            --end;
        if (start != 0 || end != source.size())
            Assign(text, text.Substring(QVRange(start, end - start)));
    }
    // 2. A text in capitals throughout is lower-cased first.
    if (!qvr::isMatchedByRegex(text.String(), QStringLiteral("[[:lower:]]")))
        ChangeCase(text, 0, text.Length(), text.String().toLower());

    // 3. Words: paths, addresses and numbers stay, small words go lower case, plain words get a
    // capital, words with inner capitals stay.
    static const QString words = QString::fromUtf8(
        "\\b (_*) (?: ( (?<=\\x20[/\\\\]) [[:alpha:]]+ [-_[:alpha:]/\\\\]+ |"
        " [-_[:alpha:]]+ [@.:] [-_[:alpha:]@.:/]+ (?: ['’] [[:lower:]]* )? |"
        " [0-9] [0-9,._ ]+ (?: ['’] [[:lower:]]* )? ) |"
        " ( (?i) (?<!q&)a | an | and | as | at(?!&t) | but | by | en | for | if | in | of | on | or | the | "
        "to |"
        " v[.]? | via | vs[.]? (?: ['’] [[:lower:]]* )? ) |"
        " ( [[:alpha:]] [[:lower:]'’()\\[\\]{}]* (?: ['’] [[:lower:]]* )? ) |"
        " ( [[:alpha:]] [[:alpha:]'’()\\[\\]{}]* (?: ['’] [[:lower:]]* )? ) ) (?= _* \\b )");
    const auto byPattern = [](const QString& source, std::vector<Edit>& edits, qsizetype offset)
    {
        if (!gPatternsOnly && ASCIITitleWords::Applies(source))
        {
            ASCIITitleWords(source).Run(edits, offset);
            return;
        }
        qvr::qvr_enumerateOccurrencesOfRegex(
            source, words, kQVRegexAllowCommentsAndWhitespace,
            [&](const QVRegexMatch& match, QVRange whole, bool&)
            {
                QString out = source.mid(whole.location, whole.length);
                if (const QVRange small = match.rangeAt(3); small.found())
                    out.replace(small.location - whole.location, small.length,
                                source.mid(small.location, small.length).toLower());
                else if (const QVRange plain = match.rangeAt(4); plain.found())
                    out.replace(plain.location - whole.location, plain.length,
                                UpperFirst(QStringView(source).mid(plain.location, plain.length)));
                if (QStringView(source).mid(whole.location, whole.length) != out)
                    edits.push_back(Edit{offset + whole.location, offset + whole.end(), std::move(out), true});
            });
    };
    {
        std::vector<Edit> edits;
        const QString source = text.String();
        if (gPatternsOnly)
            byPattern(source, edits, 0);
        else
            TitleCaseWords(source, edits, byPattern);
        ApplyEdits(text, edits);
    }

    // 4. A small word that starts the title, a sentence inside it or a quoted or bracketed part.
    static const QString starting =
        QString::fromUtf8("(\\A[[:punct:]]*|[:.;?!]\\x20+|\\x20['\"“‘(\\[]\\x20*)(") + SmallWords() +
        QStringLiteral(")\\b");
    const auto capitaliseStarting = [](const QString& source, const QVRegexMatch& match)
    {
        const QVRange whole = match.range();
        const QVRange small = match.rangeAt(2);
        return source.mid(whole.location, small.location - whole.location) +
               UpperFirst(QStringView(source).mid(small.location, small.length));
    };
    if (gPatternsOnly)
        ChangeCaseOfMatches(text, starting, kQVRegexCaseInsensitive, capitaliseStarting);
    else
        ChangeCaseOfMatchesAt(text, starting, StartingSmallWordCandidates(text.String()), capitaliseStarting);

    // 5. A small word that ends the title or a quoted or bracketed part.
    static const QString ending =
        QStringLiteral("\\b(") + SmallWords() + QString::fromUtf8(")(?=[[:punct:]]*\\Z|['\"’”)\\]]\\x20)");
    const auto capitaliseEnding = [](const QString& source, const QVRegexMatch& match)
    {
        const QVRange whole = match.range();
        return UpperFirst(QStringView(source).mid(whole.location, whole.length));
    };
    if (gPatternsOnly)
        ChangeCaseOfMatches(text, ending, kQVRegexCaseInsensitive, capitaliseEnding);
    else
        ChangeCaseOfMatchesAt(text, ending, EndingSmallWordCandidates(text.String()), capitaliseEnding);
}

// ---- Lines -----------------------------------------------------------------------------------------

enum class LineOrder
{
    kSort,
    kReverse,
    kShuffle,
};

void ReorderLines(QVStyledText& text, LineOrder order)
{
    if (text.IsEmpty())
        return;
    if (!IsLineBreak(text.String().back()))
    {
        QVStyledText extended = text.Copy();
        extended.qvr_appendString(LineEnding(text.String()));
        Assign(text, extended);
    }
    // Each line with its own line break. A line ends only at CR, LF or CR LF.
    const QString& source = text.String();
    const qsizetype n = source.size();
    std::vector<QVRange> lines;
    for (qsizetype start = 0, i = 0; i < n; ++i)
    {
        if (!IsLineBreak(source[i]))
            continue;
        if (source[i] == u'\r' && i + 1 < n && source[i + 1] == u'\n')
            ++i;
        lines.push_back(QVRange(start, i + 1 - start));
        start = i + 1;
    }
    switch (order)
    {
    case LineOrder::kSort:
    {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<std::pair<QCollatorSortKey, size_t>> keys;
        keys.reserve(lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            keys.emplace_back(collator.sortKey(source.mid(lines[i].location, lines[i].length)), i);
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
        std::vector<QVRange> sorted;
        sorted.reserve(lines.size());
        for (const auto& key : keys)
            sorted.push_back(lines[key.second]);
        lines = std::move(sorted);
        break;
    }
    case LineOrder::kReverse:
        std::reverse(lines.begin(), lines.end());
        break;
    case LineOrder::kShuffle:
    {
        std::mt19937_64 generator(QRandomGenerator::system()->generate64());
        std::shuffle(lines.begin(), lines.end(), generator);
        break;
    }
    }
    StyledBuilder builder(text);
    for (const QVRange& line : lines)
        builder.Copy(line.location, line.end());
    Assign(text, builder.Finish());
}

void ControlCharacters(QVStyledText& text, bool bullet)
{
    const QString& source = text.String();
    const qsizetype n = source.size();
    std::vector<Edit> edits;
    for (qsizetype i = 0; i < n; ++i)
        if (IsControlCharacter(source[i].unicode()))
        {
            qsizetype end = i + 1;
            while (!bullet && end < n && IsControlCharacter(source[end].unicode()))
                ++end;
            edits.push_back(Edit{i, end, bullet ? QStringLiteral("\u2022") : QString()});
            i = end - 1;
        }
    ApplyEdits(text, edits);
}

void NamedClipboard(QVStyledText& text)
{
    const auto& hook = ClipboardHook();
    std::optional<QVStyledText> found = hook ? hook(text.String()) : std::nullopt;
    if (!found)
    {
        text.qvr_setToString(qvr::localized(QStringLiteral("FilterTextNoNamedClipboardFound")));
        return;
    }
    if (found->wasPlainText())
    {
        text.qvr_setToString(found->String());
        return;
    }
    const bool only = text.onlyWantPlainText();
    text = found->Copy();
    text.setWasPlainText(false);
    text.setOnlyWantPlainText(only);
}

// The plain result of filters that turn the text into other data; nullopt for the others.
std::optional<QString> PlainResult(FilterText::Action action, const QString& text)
{
    using F = FilterText::Action;
    switch (action)
    {
    case F::EncodeHTMLEntities:
        return XHTMLEntities::GetEncoded(text);
    case F::EncodeNonASCIIHTMLEntities:
        return XHTMLEntities::GetNonASCIIEncoded(text);
    case F::EncodeWithNumericEntities:
        return XHTMLEntities::GetEncodedNumeric(text);
    case F::DecodeHTMLEntities:
        return XHTMLEntities::GetDecoded(text);
    case F::MakeHTMLList:
        return HTMLList(text);
    case F::PercentEncodeForURL:
        return qvr::qvr_stringByAddingPercentEncoding(text);
    case F::PercentDecodeURL:
        return PercentDecoded(text).value_or(QString());
    case F::EncodeForRegularExpression:
        return EncodedForRegularExpression(text);
    case F::EncodeBase64:
        return qvr::stringWithBase64Data(TextBytes(text));
    case F::DecodeBase64:
        return BytesText(Base64Decode(text));
    case F::CalculateMD5:
        return MMD5::SimpleGetString(TextBytes(text));
    case F::QuoteForAppleScript:
        return qvr::qvr_appleScriptQuotedArgument(text);
    case F::QuoteForJavaScript:
        return qvr::qvr_javaScriptQuotedArgument(text);
    case F::QuoteForShellScript:
        return qvr::shellQuotedArgument(text);
    case F::QuoteForSwift:
        return qvr::swiftQuotedString(text);
    case F::QuoteForJSON:
        return qvr::qvr_JSONQuotedArgument(text);
    case F::QuoteForProcessTokens:
        return TokenText::Quote(text, true);
    case F::LastPathComponent:
        return LastComponent(text);
    case F::DeleteLastPathComponent:
        return DeletingLastComponent(text);
    case F::PathExtension:
        return Extension(text);
    case F::DeletePathExtension:
        return DeletingExtension(text);
    case F::BaseName:
        return DeletingExtension(LastComponent(text));
    case F::DisplayName:
        return DeletingExtension(LastComponent(XAlias::ExpandTilde(text)));
    case F::ExpandTildeInPath:
        return XAlias::ExpandTilde(text);
    case F::AbbreviateWithTildeInPath:
        return XAlias::AbbreviateWithTilde(text);
    case F::ResolveSymlinks:
        return SymlinksResolved(text);
    case F::StandardizePath:
        return Standardized(text);
    case F::URLScheme:
    case F::URLHost:
    case F::URLPort:
    case F::URLUser:
    case F::URLPassword:
    case F::URLPath:
    case F::URLFragment:
    case F::URLQuery:
        return URLPart(action, text);
    case F::Calculate:
        return Calculate::Calculate(text);
    case F::ValueOfNamedVariable:
        return QVVariables::GetWithPassword(VariableInstanceInformation::FromCurrent(), text,
                                            QVVariables::AllowNil::No)
            .value_or(QString());
    case F::CharacterCount:
        return QString::number(FilterText::CharacterCount(text));
    case F::WordCount:
        return QString::number(FilterText::WordCount(text));
    case F::LineCount:
        return QString::number(FilterText::LineCount(text));
    default:
        return std::nullopt;
    }
}

} // namespace

float FilterText::Process(Action action, QVStyledText* text)
{
    QVAssertText(text, "theText");
    const int32_t index = static_cast<int32_t>(action);
    if (!text || index < 0 || index >= kCount)
        return 0;
    QVStyledText& t = *text;
    const float seconds = kSeconds[index];
    if (std::optional<QString> plain = PlainResult(action, t.String()))
    {
        t.qvr_setToString(*plain);
        return seconds;
    }
    switch (action)
    {
    case Action::RemoveStyles:
        t.removeAllAttributes();
        t.setWasPlainText(true);
        break;
    case Action::MacLineEndings:
        ChangeLineEndings(t, QStringLiteral("\r"));
        break;
    case Action::UnixLineEndings:
        ChangeLineEndings(t, QStringLiteral("\n"));
        break;
    case Action::WindowsLineEndings:
        ChangeLineEndings(t, QStringLiteral("\r\n"));
        break;
    case Action::TrimWhitespace:
    {
        const QString& source = t.String();
        qsizetype start = 0;
        qsizetype end = source.size();
        while (start < end && source[start].isSpace())
            ++start;
        while (end > start && source[end - 1].isSpace())
            --end;
        if (start != 0 || end != source.size())
            Assign(t, t.Substring(QVRange(start, end - start)));
        break;
    }
    case Action::Wrap:
        ::Wrap(t);
        break;
    case Action::Unwrap:
        ::Unwrap(t);
        break;
    case Action::Lowercase:
        ChangeCase(t, 0, t.Length(), t.String().toLower());
        break;
    case Action::Uppercase:
        ChangeCase(t, 0, t.Length(), t.String().toUpper());
        break;
    case Action::LowercaseFirst:
    case Action::UppercaseFirst:
        if (!t.IsEmpty())
        {
            const QChar first = t.String()[0];
            ChangeCase(t, 0, 1,
                       QString(action == Action::LowercaseFirst ? first.toLower() : first.toUpper()));
        }
        break;
    case Action::Capitalize:
        ChangeCase(t, 0, t.Length(), CapitalizedWords(t.String()));
        break;
    case Action::Sentence:
        SentenceCase(t);
        break;
    case Action::TitleCase:
        ::TitleCase(t);
        break;
    case Action::SmartQuotes:
        Quotes(t, QStringLiteral("\u201C"), QStringLiteral("\u201D"));
        break;
    case Action::DumbQuotes:
        Quotes(t, QStringLiteral("\""), QStringLiteral("\""));
        break;
    case Action::FrenchQuotes:
        Quotes(t, QStringLiteral("\u00AB\u00A0"), QStringLiteral("\u00A0\u00BB"));
        break;
    case Action::AttributedTextToRTF:
    {
        const QVTextAttributes first = t.AttributesAt(0);
        const QByteArray rtf = t.qvr_UncachedRTFData();
        const bool only = t.onlyWantPlainText();
        t = QVStyledText(QString::fromUtf8(rtf), first);
        t.setWasPlainText(true);
        t.setOnlyWantPlainText(only);
        break;
    }
    case Action::RTFToAttributedText:
    {
        const bool only = t.onlyWantPlainText();
        const QByteArray bytes = TextBytes(t.String());
        t = bytes.isEmpty() ? QVStyledText()
                            : QVStyledText::qvr_attributedStringForRTFData(bytes).value_or(QVStyledText());
        t.setWasPlainText(false);
        t.setOnlyWantPlainText(only);
        break;
    }
    case Action::Sort:
        ReorderLines(t, LineOrder::kSort);
        break;
    case Action::Reverse:
        ReorderLines(t, LineOrder::kReverse);
        break;
    case Action::Shuffle:
        ReorderLines(t, LineOrder::kShuffle);
        break;
    case Action::ZapControlCharacters:
        ControlCharacters(t, false);
        break;
    case Action::BulletControlCharacters:
        ControlCharacters(t, true);
        break;
    case Action::ProcessTokens:
        return TokenText::Process(t, kNormal, kNo, nullptr);
    case Action::ValueOfNamedClipboard:
        NamedClipboard(t);
        break;
    case Action::JSONCompact:
    case Action::JSONPretty:
    {
        const QVResult<QString> json =
            action == Action::JSONCompact ? ::JSONCompact(t.String()) : ::JSONPretty(t.String());
        if (json)
            t.qvr_setToString(*json);
        else
            QVLog("JSON", "%@ left the text unchanged: %@", Name(action), json.error());
        break;
    }
    default:
        break;
    }
    return seconds;
}

QString FilterText::GetResult(Action action, const QString& text, float* seconds)
{
    QVStyledText styled = QVStyledText::FromPlain(text);
    const float saved = Process(action, &styled);
    if (seconds)
        *seconds = saved;
    return styled.String();
}

QString FilterText::GetDescription(Action action)
{
    const QString key = QStringLiteral("kFilter") + Name(action);
    const QString name = qvr::localized(key);
    QVAssertText(!name.isEmpty() && name != key, "name && ![name isEqualToString:key]");
    return name;
}

QString FilterText::Name(Action action)
{
    const int32_t index = static_cast<int32_t>(action);
    return index >= 0 && index < kCount ? QString::fromLatin1(kAFilterTextNames[index]) : QString();
}

int64_t FilterText::CharacterCount(const QString& text)
{
    return text.size();
}

int64_t FilterText::WordCount(const QString& text)
{
    // A hand scanner for "['‘’.\w]+": one pass and no allocation, so counting a long text stays
    // linear with a small constant.
    const char16_t* data = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    int64_t count = 0;
    bool inWord = false;
    for (qsizetype i = 0; i < n; ++i)
    {
        char32_t c = data[i];
        if (c < 0x80)
        {
            const bool word = IsWordCountCharacter(c);
            count += word && !inWord;
            inWord = word;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(data[i + 1]))
        {
            c = QChar::surrogateToUcs4(char16_t(c), data[i + 1]);
            ++i;
        }
        const bool word = !QChar::isSurrogate(c) && IsWordCountCharacter(c);
        count += word && !inWord;
        inWord = word;
    }
    return count;
}

int64_t FilterText::LineCount(const QString& text)
{
    const char16_t* data = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    int64_t breaks = 0;
    for (qsizetype i = 0; i < n; ++i)
    {
        if (data[i] == u'\n')
            ++breaks;
        else if (data[i] == u'\r')
        {
            ++breaks;
            if (i + 1 < n && data[i + 1] == u'\n')
                ++i;
        }
    }
    const bool endsWithBreak = n > 0 && (data[n - 1] == u'\n' || data[n - 1] == u'\r');
    return breaks + (endsWithBreak ? 0 : 1);
}

void FilterText::SetNamedClipboardHook(NamedClipboardHook hook)
{
    ClipboardHook() = std::move(hook);
}

namespace qvr
{
QString qvr_filterTextPort(const QUrl& url)
{
    const int port = url.port();
    return port < 0 ? QString() : QString::number(port);
}
} // namespace qvr

QStringList FilterText::GetMenu()
{
    QStringList menu;
    for (const std::optional<Action>& filter : kPrivateFilterTextNamesMenu)
        menu << (filter ? Name(*filter) + u':' + GetDescription(*filter) : QString());
    // The menu ends with a separator too.
    menu << QString();
    return menu;
}
