#include "Utility/Text/Completions.h"

#include <algorithm>

#include <QDirIterator>
#include <QFileInfo>

#include "Defines/QVVariables.h"
#include "Platform/Clock.h"
#include "Utility/Files/FileReference.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVCaseFolding.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Tokens/FunctionEntry.h"
#include "Utility/Tokens/TokenEntry.h"
#include "XCAF/XErrorHandler.h"

namespace Completions
{
namespace
{
constexpr char kCategory[] = "Completions";
const QString kInsideCalculation = QStringLiteral("%(Calculate|PastClipboard)%[^%]*\\z");
const QString kVariablePrefix = QStringLiteral("%Variable%");

Sources& CurrentSources()
{
    static Sources sources;
    return sources;
}

QStringList Variables()
{
    if (const auto& source = CurrentSources().variables)
        return source();
    return QVVariables::List(QVVariables::NullInstance(), QVVariables::IncludeLocalVariables::Yes);
}

// For lists that keep some names and sort those themselves: sorting every name of a large store
// first would cost more than all the rest.
QStringList VariablesInAnyOrder()
{
    if (const auto& source = CurrentSources().variables)
        return source();
    return QVVariables::ListUnsorted(QVVariables::NullInstance(), QVVariables::IncludeLocalVariables::Yes);
}

// The names `keep` accepts, in the order Variables() gives them: only those are sorted.
template <typename Keep> QStringList VariablesKept(Keep keep)
{
    QStringList kept;
    if (const auto& source = CurrentSources().variables)
    {
        for (const QString& name : source())
            if (keep(name))
                kept.append(name);
        return kept;
    }
    for (const QString& name :
         QVVariables::ListUnsorted(QVVariables::NullInstance(), QVVariables::IncludeLocalVariables::Yes))
        if (keep(name))
            kept.append(name);
    QVVariables::SortForDisplay(kept);
    return kept;
}

QStringList Tokens()
{
    if (const auto& source = CurrentSources().tokens)
        return source();
    QStringList result;
    if (const auto entries = TokenEntry::tokens())
        for (const TokenEntry& entry : *entries)
            result.append(entry.token());
    result.append(TokenEntry::variableTokenEntry().token());
    result.append(TokenEntry::dictionaryTokenEntry().token());
    return result;
}

QStringList Functions()
{
    if (const auto& source = CurrentSources().functions)
        return source();
    QStringList result;
    if (const auto entries = FunctionEntry::functions())
        for (const FunctionEntry& entry : *entries)
            result.append(entry.function());
    return result;
}

// No built-in list yet: the insert-function menus that own the coordinate suffixes and the
// searches that own the search terms install theirs.
QStringList CoordinateSuffixes()
{
    if (const auto& source = CurrentSources().coordinateSuffixes)
        return source();
    return {};
}

QStringList SearchTerms()
{
    if (const auto& source = CurrentSources().searchTerms)
        return source();
    return {};
}

bool Matches(const QString& text, const QString& pattern, bool caseInsensitive = false)
{
    return qvr::isMatchedByRegex(text, pattern, caseInsensitive ? kQVRegexCaseInsensitive : kQVRegexNoOptions);
}

QVRange Match(const QString& text, const QString& pattern, bool caseInsensitive = false)
{
    return qvr::rangeOfRegex(text, pattern, caseInsensitive ? kQVRegexCaseInsensitive : kQVRegexNoOptions);
}

// An empty prefix is a prefix of everything here (the string helper finds no empty argument).
bool HasPrefixIgnoringCase(const QString& text, const QString& prefix)
{
    return prefix.isEmpty() || qvr::qvr_caseInsensitiveHasPrefix(text, prefix);
}

bool EqualIgnoringCase(const QString& a, const QString& b)
{
    return QVCaseInsensitiveEqual(a, b);
}

void SortCaseInsensitively(QStringList& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const QString& a, const QString& b) { return QVCaseInsensitiveCompare(a, b) < 0; });
}

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

QString Before(const QString& text, QVRange range)
{
    return text.left(std::min(range.location, text.size()));
}

bool ValidPath(const QString& text, QVRange range)
{
    if (!range.found() || range.end() != text.size())
        return false;
    if (text.contains(u'%') || !text.contains(u'/'))
        return false;
    const QString word = text.mid(range.location, range.length);
    return !word.contains(u'/') || Matches(word, QStringLiteral("\\A[^/]*/\\z"));
}

QVRange LastComponentRange(const QString& text)
{
    const QVRange slash = Match(text, QStringLiteral("/[^/]*\\z"));
    if (!slash.found())
        return {text.size(), 0};
    return {slash.location + 1, text.size() - slash.location - 1};
}

QVRange CalculationRange(const QString& text, QVRange proposed)
{
    if (proposed.length == 0)
        return proposed;
    const QString before = Before(text, proposed);
    const QVRange name = Match(before, QStringLiteral("\\b\\p{Alpha}[\\p{alnum}_ ]+ \\z"));
    if (!name.found())
        return proposed;
    return {name.location, proposed.end() - name.location};
}

QVRange Extended(QVRange proposed, qsizetype by)
{
    return {proposed.location - by, proposed.length + by};
}

QVRange TokenRange(FieldKind kind, const QString& text, QVRange proposed)
{
    const QString before = Before(text, proposed);
    if (Matches(before, QStringLiteral("%Variable%Variable%\\z"), true))
        return proposed;
    if (Matches(before, QStringLiteral("%(Variable)%\\z"), true))
        return Extended(proposed, kVariablePrefix.size());
    if (before.endsWith(u'%'))
        return Extended(proposed, 1);
    if (kind == kFieldKindTokenPath && ValidPath(text, proposed))
        return LastComponentRange(text);
    return proposed;
}

std::optional<QStringList> CalculationList(const QString& before, const QString& word)
{
    if (Matches(word, QStringLiteral("\\A[A-Z]{2,}[(]?")))
    {
        QStringList found;
        for (const QString& function : Functions())
        {
            const QString bare = qvr::stringByReplacingOccurrencesOfRegex(function, QStringLiteral("[|][A-Za-z|]+"),
                                                                          QString());
            if (bare.startsWith(word))
                found.append(bare);
        }
        if (!found.isEmpty())
        {
            SortCaseInsensitively(found);
            QVLog(kCategory, "Resulting Functions are %@", found.join(u", "));
            return found;
        }
    }
    if (Matches(before, QStringLiteral("(^|\\b)\\p{Alpha}[\\p{alnum}\\s]+\\s*\\.\\s*\\z")))
    {
        QStringList found;
        for (const QString& suffix : CoordinateSuffixes())
            if (HasPrefixIgnoringCase(suffix, word))
                found.append(suffix);
        return found;
    }
    if (Matches(word, QStringLiteral("\\A[A-Za-z]")) && QVVariables::ValidVariable(word))
    {
        QStringList found;
        for (const QString& name : VariablesInAnyOrder())
            if (HasPrefixIgnoringCase(name, word))
                found.append(name);
        if (found.isEmpty())
            return std::nullopt;
        SortCaseInsensitively(found);
        QVLog(kCategory, "Resulting Variables are %@", found.join(u", "));
        return found;
    }
    return std::nullopt;
}

std::optional<QStringList> PathList(const QString& text, QVRange range)
{
    if (!ValidPath(text, range) || range.location == 0 || text.at(range.location - 1) != u'/')
        return std::nullopt;
    QString folder = text.left(range.location - 1);
    if (folder.isEmpty())
        folder = QStringLiteral("/");
    const auto actual = FileReference::PathToActualPath(folder);
    if (!actual)
        return std::nullopt;
    const QString rest = text.mid(range.location).toUpper();
    Platform::Clock& clock = Platform::Clock::Get();
    const double deadline = clock.EventTime() + kFolderListingTimeLimit;
    QStringList found;
    // Hidden entries, the inside of packages and deeper levels are never offered.
    QDirIterator children(*actual, QDir::AllEntries | QDir::NoDotAndDotDot);
    while (children.hasNext() && found.size() < kMaximumCompletions)
    {
        children.next();
        const QString name = children.fileName();
        if (rest.isEmpty() || name.toUpper().startsWith(rest))
            found.append(children.fileInfo().isDir() ? name + u'/' : name);
        if (clock.EventTime() >= deadline)
            break;
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const QString& a, const QString& b) { return QVLocalizedStandardCompare(a, b) < 0; });
    return found;
}

std::optional<QStringList> TokenList(FieldKind kind, const QString& text, QVRange range, const QString& word)
{
    if (EqualIgnoringCase(word, kVariablePrefix))
    {
        QStringList found;
        for (const QString& name : Variables())
            found.append(kVariablePrefix + name + u'%');
        return found;
    }
    if (HasPrefixIgnoringCase(word, kVariablePrefix))
    {
        const QString rest = word.mid(kVariablePrefix.size());
        QStringList found;
        const auto begins = [&](const QString& name) { return HasPrefixIgnoringCase(name, rest); };
        for (const QString& name : VariablesKept(begins))
            found.append(kVariablePrefix + name + u'%');
        return found;
    }
    if (word.startsWith(u'%'))
    {
        QVLog(kCategory, "Return Text Tokens");
        QStringList found;
        for (const QString& token : Tokens())
            if (HasPrefixIgnoringCase(token, word))
                found.append(token.startsWith(QStringLiteral("%Calculate%")) ? QStringLiteral("%Calculate%1%") : token);
        SortCaseInsensitively(found);
        QVLog(kCategory, "Resulting Tokens are %@", found.join(u", "));
        return found;
    }
    if (kind == kFieldKindTokenPath)
    {
        QVLog(kCategory, "Return Path");
        return PathList(text, range);
    }
    return std::nullopt;
}

std::optional<QStringList> List(FieldKind kind, const QString& text, QVRange range)
{
    const QString word = text.mid(range.location, range.length);
    const QString before = Before(text, range);
    switch (kind)
    {
    case kFieldKindUnset:
    case kFieldKindToken:
        if (Matches(before, kInsideCalculation, true))
        {
            QVLog(kCategory, "Return Functions");
            return CalculationList(before, word);
        }
        return TokenList(kind, text, range, word);
    case kFieldKindCalculation:
        QVLog(kCategory, "Return Functions");
        return CalculationList(before, word);
    case kFieldKindTokenPath:
        return TokenList(kind, text, range, word);
    case kFieldKindPath:
        QVLog(kCategory, "Return Just Path");
        return PathList(text, range);
    case kFieldKindVariable:
    {
        if (IsBlank(text))
        {
            QVLog(kCategory, "Return All variables");
            QStringList all = VariablesInAnyOrder();
            SortCaseInsensitively(all);
            return all;
        }
        QVLog(kCategory, "Return Some Variables");
        const auto valid = QVVariables::ValidVariable(text);
        if (!valid)
            return std::nullopt;
        QStringList found;
        for (const QString& name : VariablesInAnyOrder())
            if (HasPrefixIgnoringCase(name, *valid) && !EqualIgnoringCase(name, *valid))
                found.append(name);
        SortCaseInsensitively(found);
        QVLog(kCategory, "Resulting Variables are %@", found.join(u", "));
        return found;
    }
    case kFieldKindSearch:
    {
        QStringList found;
        for (const QString& term : SearchTerms())
            if (IsBlank(word) || (HasPrefixIgnoringCase(term, word) && !EqualIgnoringCase(term, word)))
                found.append(term);
        SortCaseInsensitively(found);
        QVLog(kCategory, "Resulting Searches are %@", found.join(u", "));
        return found;
    }
    case kFieldKindNone:
    default:
        return std::nullopt;
    }
}
} // namespace

FieldKind StringToKind(const QString& text)
{
    if (text.isEmpty())
        return kFieldKindUnset;
    const QString upper = text.toUpper();
    static const std::pair<const char*, FieldKind> kPrefixes[] = {
        {"U", kFieldKindUnset},    {"N", kFieldKindNone},  {"C", kFieldKindCalculation}, {"TOKENP", kFieldKindTokenPath},
        {"P", kFieldKindPath},     {"T", kFieldKindToken}, {"V", kFieldKindVariable},    {"S", kFieldKindSearch},
    };
    for (const auto& [prefix, kind] : kPrefixes)
        if (upper.startsWith(QLatin1String(prefix)))
            return kind;
    QVAssertFailed("false");
    return kFieldKindUnset;
}

QString KindToString(int32_t kind)
{
    static const char* const kNames[] = {"", "None", "Calculation", "Token", "TokenPath", "Path", "Variable", "Search"};
    if (kind < 1 || kind > 7)
        return QString();
    return QString::fromLatin1(kNames[kind]);
}

QVRange PartialWordRange(const QString& text, qsizetype caret)
{
    caret = std::clamp<qsizetype>(caret, 0, text.size());
    qsizetype start = caret;
    while (start > 0 && (text.at(start - 1).isLetterOrNumber() || text.at(start - 1) == u'_'))
        --start;
    return {start, caret - start};
}

QVRange RangeForCompletion(FieldKind kind, const QString& text, QVRange proposed)
{
    if (!proposed.found())
        return proposed;
    switch (kind)
    {
    case kFieldKindUnset:
    case kFieldKindToken:
        if (Matches(Before(text, proposed), kInsideCalculation, true))
            return CalculationRange(text, proposed);
        return TokenRange(kind, text, proposed);
    case kFieldKindNone:
        return {kQVNotFound, 0};
    case kFieldKindCalculation:
        return CalculationRange(text, proposed);
    case kFieldKindTokenPath:
        return TokenRange(kind, text, proposed);
    case kFieldKindPath:
        return ValidPath(text, proposed) ? LastComponentRange(text) : proposed;
    case kFieldKindVariable:
        return {0, text.size()};
    case kFieldKindSearch:
    {
        if (proposed.length == 0)
            return proposed;
        const QVRange glyphs = Match(Before(text, proposed), QStringLiteral("[⇧⌥⌘⌃:]+\\z"));
        if (!glyphs.found())
            return proposed;
        return {glyphs.location, proposed.end() - glyphs.location};
    }
    default:
        return proposed;
    }
}

std::optional<QStringList> ForTextView(FieldKind kind, const QString& text, QVRange range)
{
    if (!range.found() || range.end() > text.size())
        return std::nullopt;
    const QString word = text.mid(range.location, range.length);
    QVLog(kCategory, "Completions for %@ at %@", word, QVRangeText(range));
    auto result = List(kind, text, range);
    if (!result)
        return std::nullopt;
    if (result->size() == 1)
    {
        QVAssertText(!result->first().isEmpty(), "r.length > 0");
        if (result->first() == word)
            return std::nullopt;
    }
    if (result->size() > kMaximumCompletions)
        result->resize(kMaximumCompletions);
    return result;
}

Sources SetSources(Sources sources)
{
    std::swap(CurrentSources(), sources);
    return sources;
}

} // namespace Completions
