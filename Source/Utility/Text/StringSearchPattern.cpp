#include "Utility/Text/StringSearchPattern.h"

#include <algorithm>
#include <atomic>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <unicode/uchar.h>
#include <unicode/uniset.h>

#include "Utility/Text/QVRegexExtension.h"

namespace
{

using Atom = StringSearchPattern::Atom;

enum class Found
{
    kYes,
    kNo,
    // The text holds a character whose matching only the regular expression knows.
    kUnsure,
};

// Builds the table of StringSearchPattern::IsInert once.
std::vector<bool> InertCharacters()
{
    std::vector<bool> inert(0x10000, false);
    for (UChar32 c = 0x80; c < 0x10000; ++c)
    {
        switch (u_charType(c))
        {
        case U_DASH_PUNCTUATION:
        case U_START_PUNCTUATION:
        case U_END_PUNCTUATION:
        case U_INITIAL_PUNCTUATION:
        case U_FINAL_PUNCTUATION:
        case U_OTHER_PUNCTUATION:
        case U_MATH_SYMBOL:
        case U_CURRENCY_SYMBOL:
        case U_MODIFIER_SYMBOL:
        case U_OTHER_SYMBOL:
            break;
        default:
            continue;
        }
        // Word characters to the regular expression (\w) and characters a word boundary looks
        // through are left out, and so is anything that matches another character ignoring case.
        if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_hasBinaryProperty(c, UCHAR_WHITE_SPACE) ||
            u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND) ||
            u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_CASEMAPPED))
            continue;
        icu::UnicodeSet closure(c, c);
        closure.closeOver(USET_CASE_INSENSITIVE);
        inert[size_t(c)] = closure.size() == 1 && !closure.hasStrings();
    }
    return inert;
}

// Characters whose matching is certain here: ASCII, and the inert characters from 0x80.
// Other characters from 0x80 fold across scripts (the Kelvin sign to k, ß to ss) or are word
// characters or white space; the vertical tab is white space to some definitions of \s.
bool IsPlain(char16_t c)
{
    return c < 0x80 ? c != 0x0B : StringSearchPattern::IsInert(c);
}

// In joined texts every byte from 0x80 belongs to an inert character.
bool IsPlain(unsigned char c)
{
    return c != 0x0B;
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

bool IsWordCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool IsHexadecimalOrHyphen(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F') || u == u'-';
}

bool IsKeptAsItIs(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u':' ||
           u == u'-';
}

Atom CharacterAtom(char16_t c)
{
    Atom atom{Atom::kCharacter};
    atom.lower = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    atom.upper = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    return atom;
}

// Letters by how often they occur in English text, rarest first; other characters count as rare.
int Commonness(char16_t lower)
{
    static constexpr char16_t kLetters[] = u"zqxjkvbpygfwmucldrhsnioate";
    for (int rank = 0; kLetters[rank]; ++rank)
        if (kLetters[rank] == lower)
            return rank + 1;
    return 0;
}

// Whether the atoms match at `start`. The text up to `start` is plain. `Char` is char16_t for
// texts, unsigned char for joined ASCII.
template <typename Char>
Found MatchAt(const std::vector<Atom>& atoms, const Char* text, qsizetype length, qsizetype start)
{
    qsizetype at = start;
    for (const Atom& atom : atoms)
    {
        switch (atom.type)
        {
        case Atom::kCharacter:
        {
            if (at >= length)
                return Found::kNo;
            const Char c = text[at];
            if (!IsPlain(c))
                return Found::kUnsure;
            if (c != atom.lower && c != atom.upper)
                return Found::kNo;
            ++at;
            break;
        }
        case Atom::kSpace:
        {
            // Greedy is exact: what follows a run of white space never matches white space.
            int count = 0;
            while (at < length && IsSpace(text[at]))
            {
                ++at;
                ++count;
            }
            if (count < atom.least)
                return at < length && !IsPlain(text[at]) ? Found::kUnsure : Found::kNo;
            break;
        }
        case Atom::kBoundary:
        {
            const Char before = at > 0 ? text[at - 1] : Char(' ');
            const Char after = at < length ? text[at] : Char(' ');
            if (!IsPlain(before) || !IsPlain(after))
                return Found::kUnsure;
            if (IsWordCharacter(before) == IsWordCharacter(after))
                return Found::kNo;
            break;
        }
        }
    }
    return Found::kYes;
}

// Looks for the atoms anywhere in the text. Gives up (kUnsure) at the first character that is
// not plain ASCII, so a match is only reported as absent from text that is plain throughout.
Found Find(const StringSearchPattern::Sequence& sequence, const QString& string)
{
    const std::vector<Atom>& atoms = sequence.atoms;
    const char16_t* text = reinterpret_cast<const char16_t*>(string.utf16());
    const qsizetype length = string.size();
    const Atom* anchor = sequence.anchor < 0 ? nullptr : &atoms[size_t(sequence.anchor)];
    const qsizetype anchorOffset = sequence.anchorOffset;
    if (!anchor)
    {
        // No character to look for first: try every position.
        for (qsizetype at = 0; at <= length; ++at)
        {
            if (at < length && !IsPlain(text[at]))
                return Found::kUnsure;
            const Found found = MatchAt(atoms, text, length, at);
            if (found != Found::kNo)
                return found;
        }
        return Found::kNo;
    }

    const char16_t lower = anchor->lower;
    const char16_t upper = anchor->upper;
    // With a pair, the character after the anchor is looked for too.
    const Atom& next = sequence.pair ? atoms[size_t(sequence.anchor) + 1] : *anchor;
    const qsizetype nextOffset = sequence.pair ? 1 : 0;
    const auto isCandidate = [&](qsizetype i)
    {
        if (i < anchorOffset || (text[i] != lower && text[i] != upper))
            return false;
        if (!sequence.pair)
            return true;
        return i + 1 < length && (text[i + 1] == next.lower || text[i + 1] == next.upper);
    };
    qsizetype at = 0;
#if defined(__SSE2__)
    // Eight characters at a time, past those that are plain and cannot begin a match.
    const __m128i lowerVector = _mm_set1_epi16(short(lower));
    const __m128i upperVector = _mm_set1_epi16(short(upper));
    const __m128i nextLowerVector = _mm_set1_epi16(short(next.lower));
    const __m128i nextUpperVector = _mm_set1_epi16(short(next.upper));
    const __m128i highBits = _mm_set1_epi16(short(0xFF80));
    const __m128i verticalTab = _mm_set1_epi16(0x0B);
    const __m128i zero = _mm_setzero_si128();
    for (; at + 8 + nextOffset <= length; at += 8)
    {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i nextBlock = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + nextOffset));
        const __m128i notPlain =
            _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi16(_mm_and_si128(block, highBits), zero),
                                          _mm_cmpeq_epi16(zero, zero)),
                         _mm_cmpeq_epi16(block, verticalTab));
        const __m128i candidates = _mm_and_si128(
            _mm_or_si128(_mm_cmpeq_epi16(block, lowerVector), _mm_cmpeq_epi16(block, upperVector)),
            _mm_or_si128(_mm_cmpeq_epi16(nextBlock, nextLowerVector),
                         _mm_cmpeq_epi16(nextBlock, nextUpperVector)));
        if (_mm_movemask_epi8(_mm_or_si128(notPlain, candidates)) == 0)
            continue;
        for (qsizetype i = at; i < at + 8; ++i)
        {
            if (!IsPlain(text[i]))
                return Found::kUnsure;
            if (!isCandidate(i))
                continue;
            const Found found = MatchAt(atoms, text, length, i - anchorOffset);
            if (found != Found::kNo)
                return found;
        }
    }
#endif
    for (; at < length; ++at)
    {
        if (!IsPlain(text[at]))
            return Found::kUnsure;
        if (!isCandidate(at))
            continue;
        const Found found = MatchAt(atoms, text, length, at - anchorOffset);
        if (found != Found::kNo)
            return found;
    }
    return Found::kNo;
}

// The same in joined texts of plain characters, where nothing is unsure, from `from`: a position
// in the text that holds the first match, or -1. This scan is what a search as the user types
// costs, so it runs sixteen characters at a time.
qsizetype FindInJoined(const StringSearchPattern::Sequence& sequence, const unsigned char* text,
                       qsizetype length, qsizetype from = 0)
{
    const std::vector<Atom>& atoms = sequence.atoms;
    if (sequence.anchor < 0)
    {
        for (qsizetype at = from; at <= length; ++at)
            if (MatchAt(atoms, text, length, at) == Found::kYes)
                return at;
        return -1;
    }
    const Atom& anchor = atoms[size_t(sequence.anchor)];
    const qsizetype anchorOffset = sequence.anchorOffset;
    const Atom& next = sequence.pair ? atoms[size_t(sequence.anchor) + 1] : anchor;
    const qsizetype nextOffset = sequence.pair ? 1 : 0;
    const auto lower = static_cast<unsigned char>(anchor.lower);
    const auto upper = static_cast<unsigned char>(anchor.upper);
    const auto nextLower = static_cast<unsigned char>(next.lower);
    const auto nextUpper = static_cast<unsigned char>(next.upper);
    const auto matchesFrom = [&](qsizetype i)
    { return i >= anchorOffset && MatchAt(atoms, text, length, i - anchorOffset) == Found::kYes; };
    qsizetype at = from;
#if defined(__SSE2__)
    const __m128i lowerVector = _mm_set1_epi8(char(lower));
    const __m128i upperVector = _mm_set1_epi8(char(upper));
    const __m128i nextLowerVector = _mm_set1_epi8(char(nextLower));
    const __m128i nextUpperVector = _mm_set1_epi8(char(nextUpper));
    for (; at + 16 + nextOffset <= length; at += 16)
    {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i nextBlock = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + nextOffset));
        const __m128i candidates = _mm_and_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, lowerVector), _mm_cmpeq_epi8(block, upperVector)),
            _mm_or_si128(_mm_cmpeq_epi8(nextBlock, nextLowerVector),
                         _mm_cmpeq_epi8(nextBlock, nextUpperVector)));
        for (unsigned mask = unsigned(_mm_movemask_epi8(candidates)); mask != 0; mask &= mask - 1)
            if (matchesFrom(at + qsizetype(__builtin_ctz(mask))))
                return at + qsizetype(__builtin_ctz(mask));
    }
#endif
    for (; at < length; ++at)
    {
        if (text[at] != lower && text[at] != upper)
            continue;
        if (sequence.pair && !(at + 1 < length && (text[at + 1] == nextLower || text[at + 1] == nextUpper)))
            continue;
        if (matchesFrom(at))
            return at;
    }
    return -1;
}

// Characters at a fixed distance from the start of a match (before any run of white space) can
// be looked for first; the least common of them skips the most text.
StringSearchPattern::Sequence Anchored(std::vector<Atom> atoms)
{
    StringSearchPattern::Sequence sequence;
    int best = 0;
    qsizetype offset = 0;
    for (size_t i = 0; i < atoms.size(); ++i)
    {
        const Atom& atom = atoms[i];
        if (atom.type == Atom::kSpace)
            break;
        if (atom.type != Atom::kCharacter)
            continue;
        // Two adjacent characters skip far more text than one.
        const bool pair = i + 1 < atoms.size() && atoms[i + 1].type == Atom::kCharacter;
        const int score = Commonness(atom.lower) + (pair ? Commonness(atoms[i + 1].lower) : 100);
        if (sequence.anchor < 0 || score < best)
        {
            sequence.anchor = int(i);
            sequence.anchorOffset = offset;
            sequence.pair = pair;
            best = score;
        }
        ++offset;
    }
    sequence.atoms = std::move(atoms);
    return sequence;
}

} // namespace

bool StringSearchPattern::IsInert(char16_t c)
{
    static const std::vector<bool> inert = InertCharacters();
    return inert[c];
}

StringSearchPattern::StringSearchPattern(const QString& pattern)
    : mPlain(Analyse(pattern)), mWord(Analyse(QStringLiteral("\\b") + pattern + QStringLiteral("\\b")))
{
    static std::atomic<uint64_t> serials{0};
    mSerial = ++serials;
    if (std::all_of(pattern.begin(), pattern.end(), IsHexadecimalOrHyphen))
        mHexadecimalLength = pattern.size();
    const auto holdsSeparator = [](const Form& form)
    {
        const auto isSeparator = [](const Atom& atom)
        { return atom.type == Atom::kCharacter && atom.lower == char16_t(kSeparator); };
        if (std::any_of(form.whole.atoms.begin(), form.whole.atoms.end(), isSeparator))
            return true;
        return std::any_of(form.runs.begin(), form.runs.end(),
                           [&](const Sequence& run)
                           { return std::any_of(run.atoms.begin(), run.atoms.end(), isSeparator); });
    };
    mMayMatchSeparator = holdsSeparator(mPlain) || holdsSeparator(mWord);
}

std::optional<bool> StringSearchPattern::FoundInJoined(const char* joined, qsizetype length,
                                                       bool asWord) const
{
    if (mMayMatchSeparator)
        return std::nullopt;
    return SearchJoined(asWord ? mWord : mPlain, joined, length);
}

bool StringSearchPattern::FindEachInJoined(const char* joined, qsizetype length, bool asWord, qsizetype from,
                                           const std::function<qsizetype(qsizetype)>& found) const
{
    if (mMayMatchSeparator)
        return false;
    const Form& form = asWord ? mWord : mPlain;
    if (form.regex.isEmpty())
        return true;
    if (form.whole.atoms.empty())
        return false;
    const auto* text = reinterpret_cast<const unsigned char*>(joined);
    while (from <= length)
    {
        const qsizetype at = FindInJoined(form.whole, text, length, from);
        if (at < 0)
            break;
        from = found(at);
    }
    return true;
}

bool StringSearchPattern::IsJoinable(QStringView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar character)
                       {
                           const char16_t c = character.unicode();
                           return c < 0x80 ? c != 0x0B && c != char16_t(kSeparator) : IsInert(c);
                       });
}

std::optional<bool> StringSearchPattern::SearchJoined(const Form& form, const char* joined, qsizetype length)
{
    if (form.regex.isEmpty())
        return false;
    const auto* text = reinterpret_cast<const unsigned char*>(joined);
    if (!form.whole.atoms.empty())
        return FindInJoined(form.whole, text, length) >= 0;
    // A required run that no text holds rules every text out.
    for (const Sequence& run : form.runs)
        if (FindInJoined(run, text, length) < 0)
            return false;
    return std::nullopt;
}

// Reads the atoms that the query parser writes (kept characters, \xHH, \x{H…}, \s+, \b and a
// "?" after an atom); any other pattern is left to the regular expression alone.
StringSearchPattern::Form StringSearchPattern::Analyse(const QString& regex)
{
    Form form;
    form.regex = regex;
    if (regex.isEmpty())
        return form;

    std::vector<Atom> atoms;
    bool whole = true;
    std::vector<Atom> run;
    std::vector<std::vector<Atom>> runs;
    const auto endRun = [&]
    {
        if (!run.empty())
            runs.push_back(run);
        run.clear();
    };
    const qsizetype n = regex.size();
    qsizetype i = 0;
    while (i < n)
    {
        const QChar c = regex[i];
        char32_t codePoint = 0;
        if (IsKeptAsItIs(c))
        {
            codePoint = c.unicode();
            ++i;
        }
        else if (c == u'\\' && i + 1 < n && regex[i + 1] == u'x')
        {
            qsizetype begin = i + 2;
            qsizetype end = 0;
            if (begin < n && regex[begin] == u'{')
            {
                ++begin;
                end = regex.indexOf(u'}', begin);
                if (end < 0)
                    return form;
                i = end + 1;
            }
            else
            {
                end = begin + 2;
                if (end > n)
                    return form;
                i = end;
            }
            bool ok = false;
            codePoint = char32_t(QStringView(regex).mid(begin, end - begin).toUInt(&ok, 16));
            if (!ok || end == begin)
                return form;
        }
        else if (QStringView(regex).mid(i).startsWith(u"\\s+"))
        {
            i += 3;
            endRun();
            if (!atoms.empty() && atoms.back().type == Atom::kSpace)
                ++atoms.back().least;
            else
                atoms.push_back(Atom{Atom::kSpace, 0, 0, 1});
            continue;
        }
        else if (QStringView(regex).mid(i).startsWith(u"\\b"))
        {
            i += 2;
            endRun();
            atoms.push_back(Atom{Atom::kBoundary});
            continue;
        }
        else if (c == u'?' && i > 0 && !atoms.empty() && atoms.back().type == Atom::kCharacter)
        {
            ++i;
            // The atom before is optional, so it cannot be required.
            if (!run.empty())
                run.pop_back();
            endRun();
            whole = false;
            continue;
        }
        else
        {
            return form;
        }

        if (codePoint < 0x80 && codePoint != 0x0B)
        {
            const Atom atom = CharacterAtom(char16_t(codePoint));
            // White space after a run of white space would need backtracking.
            if (!atoms.empty() && atoms.back().type == Atom::kSpace && IsSpace(char16_t(codePoint)))
                whole = false;
            atoms.push_back(atom);
            run.push_back(atom);
        }
        else
        {
            // Kept as an atom only to mark its place; it makes the pattern the regular
            // expression's to decide.
            atoms.push_back(Atom{Atom::kCharacter, 0, 0, 0});
            endRun();
            whole = false;
        }
    }
    endRun();
    if (whole)
        form.whole = Anchored(std::move(atoms));
    else
        for (std::vector<Atom>& part : runs)
            form.runs.push_back(Anchored(std::move(part)));
    return form;
}

bool StringSearchPattern::Search(const Form& form, const QString& text)
{
    if (form.regex.isEmpty())
        return false;
    if (!form.whole.atoms.empty())
    {
        const Found found = Find(form.whole, text);
        if (found != Found::kUnsure)
            return found == Found::kYes;
    }
    else
    {
        // Each ASCII run must appear, as long as the text is plain enough to tell.
        for (const Sequence& run : form.runs)
        {
            const Found found = Find(run, text);
            if (found == Found::kNo)
                return false;
            if (found == Found::kUnsure)
                break;
        }
    }
    return qvr::rangeOfRegex(text, form.regex, kQVRegexCaseInsensitive).found();
}
