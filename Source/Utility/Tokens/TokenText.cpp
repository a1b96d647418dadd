#include "Utility/Tokens/TokenText.h"

#include <array>
#include <cctype>
#include <cmath>
#include <mutex>
#include <span>

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Defines/XSystemVersion.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/SystemInfo.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Tokens/BracketedStrings.h"
#include "Utility/Tokens/ClipboardTokens.h"
#include "Utility/Tokens/CachedLazyCleanLocale.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/CheckedInteger.h"
#include "Utility/Tokens/ICUDateTimeTokens.h"
#include "Utility/Tokens/QVDictionary.h"
#include "Utility/Tokens/QVJSON.h"
#include "Utility/Tokens/TokenArguments.h"
#include "Utility/Tokens/OtherApplicationTokens.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

std::optional<double> TokenText::gMockNow;

namespace
{

TokenText::ExecutionValueHook& ExecutionHook()
{
    static TokenText::ExecutionValueHook hook;
    return hook;
}

TokenText::ExecutionQueryHook& QueryHook()
{
    static TokenText::ExecutionQueryHook hook;
    return hook;
}

// A value replaces the token's range; styled values keep their own attributes.
struct TokenValue
{
    QString plain;
    std::optional<QVStyledText> styled;

    TokenValue(QString text) : plain(std::move(text)) {}
    TokenValue(QVStyledText text) : styled(std::move(text)) {}
};
using MaybeValue = std::optional<TokenValue>;

// The state of one expansion. The text is read as it was given, and the result built beside it
// once: replacing each token in place would copy the rest of the text every time.
struct Expansion
{
    Expansion(const QVStyledText& given, ConcealPasswords concealPasswords, const QVariantMap* contextGiven,
              double now)
        : text(given), conceal(concealPasswords), context(contextGiven), moment(now)
    {
    }

    const QVStyledText& text;
    ConcealPasswords conceal;
    const QVariantMap* context;
    // Every date token of one expansion shows this one instant (seconds since 2001).
    double moment = 0;
    QVStyledText result;
    const TokenTextRegexResult* regex = nullptr;
    QString matchSource;
    CaseConversionState caseState = kCaseNone;
    float timeSaved = 0;
    std::optional<VariableInstanceInformation> instance;
    // The index suffix of the token being read, for handlers that apply it themselves.
    bool suffixed = false;
    int64_t index = 0;
    QString separator;
    // The style tokens follow the user's own formats; patterns alone decide the pattern tokens.
    CachedLazyCleanLocale styleLocale{false};
    CachedLazyCleanLocale patternLocale{true};

    const VariableInstanceInformation& Instance()
    {
        if (!instance)
            instance = VariableInstanceInformation::FromCurrent();
        return *instance;
    }
};

enum class Accept
{
    Exact,
    Stem,
    Pattern,
};
enum class Index
{
    Applied,
    Ignored,
    None,
    Own,
};
enum class ReadsPlatform
{
    Yes,
    No,
};

using Handler = MaybeValue (*)(Expansion&, const QString& name, QVRange& range);

struct CatalogueEntry
{
    Handler handler;
    Accept accept;
    Index index;
    ReadsPlatform platform;
    std::vector<QString> names;
    QRegularExpression pattern;

    bool Accepts(const QString& name) const
    {
        switch (accept)
        {
        case Accept::Exact:
            for (const QString& candidate : names)
                if (candidate == name)
                    return true;
            return false;
        case Accept::Stem:
        {
            if (!name.startsWith(names.front()))
                return false;
            const QStringView rest = QStringView(name).mid(names.front().size());
            return rest.isEmpty() || rest == u"Name" || rest == u"BundleID" || rest == u"Path" ||
                   rest == u"Version" || rest == u"LongVersion";
        }
        case Accept::Pattern:
            return pattern.match(name).hasMatch();
        }
        return false;
    }
};

// ---- Handlers

MaybeValue Later(Expansion&, const QString&, QVRange&)
{
    return std::nullopt;
}

// Values other programs hold (contacts, music, mail, browsers, the file manager) and the
// machine's addresses.
MaybeValue OtherApplication(Expansion& e, const QString& name, QVRange& range)
{
    if (std::optional<QString> value = OtherApplicationTokens::Value(name, e.text.String(), range, e.timeSaved))
        return TokenValue(std::move(*value));
    return std::nullopt;
}

MaybeValue Percent(Expansion&, const QString&, QVRange&)
{
    return TokenValue(QStringLiteral("%"));
}

MaybeValue InsertionPoint(Expansion&, const QString&, QVRange&)
{
    return TokenValue(QString());
}

long RoundHalfAway(double value)
{
    return long(std::round(value));
}

MaybeValue FrontWindow(Expansion&, const QString& name, QVRange&)
{
    QRectF frame;
    auto windows = Platform::XDesktop::Current().Windows();
    if (windows)
    {
        // Front to back: the first window of the front application.
        auto applications = Platform::XDesktop::Current().RunningApplications();
        const qint64 front =
            applications && !applications->empty() ? applications->front().processIdentifier : -1;
        for (const Platform::DesktopWindow& window : *windows)
            if (window.processIdentifier == front)
            {
                frame = window.frame;
                break;
            }
    }
    const long left = RoundHalfAway(frame.x()), top = RoundHalfAway(frame.y());
    const long width = RoundHalfAway(frame.width()), height = RoundHalfAway(frame.height());
    if (name == u"FrontWindowPosition")
        return TokenValue(QStringLiteral("%1,%2").arg(left).arg(top));
    if (name == u"FrontWindowSize")
        return TokenValue(QStringLiteral("%1,%2").arg(width).arg(height));
    return TokenValue(QStringLiteral("%1,%2,%3,%4").arg(left).arg(top).arg(width).arg(height));
}

MaybeValue CurrentMouse(Expansion&, const QString&, QVRange&)
{
    const auto mouse = Platform::XDesktop::Current().MouseLocation();
    const QPointF point = mouse ? *mouse : QPointF();
    return TokenValue(QStringLiteral("%1,%2").arg(RoundHalfAway(point.x())).arg(RoundHalfAway(point.y())));
}

MaybeValue Execution(Expansion&, const QString& name, QVRange&)
{
    if (const auto& hook = ExecutionHook())
        if (auto value = hook(name))
            return TokenValue(*value);
    return TokenValue(name == u"ActionResult" ? QStringLiteral("No Action") : QString());
}

MaybeValue FoundImage(Expansion& e, const QString&, QVRange&)
{
    return TokenValue(QVVariables::GetExecutionGroupSpecialValue(e.Instance(), kQVVariablesLastFoundImage));
}

MaybeValue Executing(Expansion& e, const QString& name, QVRange& range)
{
    if (name == u"ExecutingInstance")
        return TokenValue(e.Instance().Export());
    if (name == u"AlertButton")
        return TokenValue(QVVariables::GetExecutionGroupSpecialValue(e.Instance(), kQVVariablesAlertButton));
    if (name == u"PromptButton")
        return TokenValue(QVVariables::GetExecutionGroupSpecialValue(e.Instance(), kQVVariablesResultButton));
    if (name == u"HTMLResult")
        return TokenValue(
            QVVariables::GetExecutionGroupSpecialValue(e.Instance(), kQVVariablesHTMLResultButton));
    if (name == u"LastAbortedActionID")
    {
        const quint64 id = quint64(QVPreferences::Get(QVPreferences::kLastAbortedActionID));
        return TokenValue(id == 0 ? QString() : QString::number(id));
    }
    return Execution(e, name, range);
}

MaybeValue User(Expansion&, const QString& name, QVRange&)
{
    Platform::SystemInfo& system = Platform::SystemInfo::Current();
    if (name == u"MacName")
        return TokenValue(system.ComputerName().value_or(QStringLiteral("Unknown Mac")));
    const std::optional<QString> value = name == u"UserLoginID" ? system.UserLoginID() : system.UserName();
    return TokenValue(value.value_or(QString()));
}

MaybeValue Identity(Expansion&, const QString& name, QVRange&)
{
    if (name == u"MacUUID")
        return TokenValue(QVPreferences::MacUUID());
    if (name == u"UserHome")
        return TokenValue(Platform::SystemInfo::Current().UserHome());
    if (name == u"RandomUUID")
        return TokenValue(QVUUIDString());
    if (name == u"QuavrelVersion" || name == u"QuavrelLongVersion")
    {
        const QString version = QCoreApplication::applicationVersion();
        if (version.isEmpty())
            return std::nullopt;
        return TokenValue(name == u"QuavrelVersion" ? version
                                                    : QCoreApplication::applicationName() + u' ' + version);
    }
    if (name == u"SystemVersion")
    {
        int32_t major = 0, minor = 0, patch = 0;
        XSystemVersion::Get(&major, &minor, &patch);
        return TokenValue(patch == 0 ? QStringLiteral("%1.%2").arg(major).arg(minor)
                                     : QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch));
    }
    // SystemLongVersion, LongSystemVersion
    return TokenValue(Platform::SystemInfo::Current().SystemLongVersion().value_or(QString()));
}

MaybeValue Character(Expansion&, const QString& name, QVRange&)
{
    if (name == u"Tab")
        return TokenValue(QStringLiteral("\t"));
    if (name == u"Space")
        return TokenValue(QStringLiteral(" "));
    if (name == u"LineFeed")
        return TokenValue(QStringLiteral("\n"));
    if (name == u"Return")
        return TokenValue(QStringLiteral("\r"));
    if (name == u"OptionReturn")
        return TokenValue(QString(QChar(0x4DD7)));
    return TokenValue(QStringLiteral("%Delete%"));
}

MaybeValue Clipboard(Expansion& e, const QString& name, QVRange& range)
{
    const bool flavours = name.endsWith(u"Flavors");
    ClipboardReturn fetched;
    if (name.startsWith(u"PastClipboard"))
    {
        int64_t n = 0;
        if (!TokenText::GetResultOfCalculation(e.text.String(), range, e.context, TokenText::IndexWords::None, n))
            return std::nullopt;
        fetched = ClipboardTokens::GetPastClipboard(n);
    }
    else if (name.startsWith(u"TriggerClipboard"))
        fetched = ClipboardTokens::GetTriggerClipboard();
    else if (name.startsWith(u"NamedClipboard"))
        fetched = ClipboardTokens::GetNamedClipboard(e.text.String(), range);
    else
        fetched = ClipboardTokens::GetPastClipboard(0);
    std::optional<QVStyledText> result = ClipboardTokens::ResultForTokenWithClipboard(
        fetched, flavours, e.text.onlyWantPlainText(), e.index, e.separator, e.timeSaved);
    if (!result)
        return std::nullopt;
    if (result->wasPlainText())
        return TokenValue(result->String());
    return TokenValue(std::move(*result));
}

TokenText::ProvidedTokenHook& DesktopHook()
{
    static TokenText::ProvidedTokenHook hook;
    return hook;
}

// Screens, windows and applications, read by the layer that knows them.
MaybeValue Desktop(Expansion& e, const QString& name, QVRange& range)
{
    const auto& hook = DesktopHook();
    if (!hook)
        return std::nullopt;
    TokenText::ProvidedToken token{name, e.text.String(), range, e.context, e.suffixed, e.index, e.separator, e.timeSaved};
    if (auto value = hook(token))
        return TokenValue(std::move(*value));
    return std::nullopt;
}

MaybeValue DateStyle(Expansion& e, const QString& name, QVRange&)
{
    if (std::optional<QString> value = ICUDateTimeTokens::Style(name, e.moment, e.styleLocale, e.timeSaved))
        return TokenValue(std::move(*value));
    return std::nullopt;
}

MaybeValue DatePattern(Expansion& e, const QString& name, QVRange& range)
{
    if (std::optional<QString> value = ICUDateTimeTokens::Pattern(name, e.text.String(), range, e.moment,
                                                                  e.patternLocale, e.context, e.timeSaved))
        return TokenValue(std::move(*value));
    return std::nullopt;
}

MaybeValue Ask(Expansion&, const QString& name, QVRange&)
{
    return TokenValue(u'%' + name + u'%');
}

// ---- Variables, dictionaries, JSON, calculations and executions

// Reads an argument with `reader` after the token's range and extends the range over it.
template <typename Reader>
bool ReadArgument(Expansion& e, QVRange& range, Reader reader, QString& argument)
{
    const qsizetype end = reader(e.text.String(), range.end(), argument);
    if (end < 0)
        return false;
    range = QVRange{range.location, end - range.location};
    return true;
}

MaybeValue Variable(Expansion& e, const QString&, QVRange& range)
{
    const QString& s = e.text.String();
    qsizetype end = range.end();
    while (end < s.size() && s.at(end) != u'[' && s.at(end) != u'%')
        ++end;
    if (end >= s.size())
        return std::nullopt;
    const std::optional<QString> name = QVVariables::ValidVariable(s.mid(range.end(), end - range.end()));
    if (!name)
        return std::nullopt;
    QVRange extent{range.location, end + 1 - range.location};
    int64_t index = 0;
    QString separator;
    if (s.at(end) == u'[' && !TokenText::ExpandCommaIndexFor(s, extent, e.context, index, separator))
        return std::nullopt;
    range = extent;
    const std::optional<QString> value =
        QVVariables::GetEither(e.Instance(), *name, QVVariables::ConcealPasswords(e.conceal == kYes),
                               QVVariables::AllowNil::No, QVVariables::RecordAccess::Yes);
    e.timeSaved += 1;
    return TokenValue(TokenText::ReplaceForStringArrayIndex(value, index, separator));
}

MaybeValue JSON(Expansion& e, const QString& name, QVRange& range)
{
    static const QString kFromVariables = QStringLiteral("JSONFromVariables");
    static const QString kFromDictionary = QStringLiteral("JSONFromDictionary");
    static const QString kValue = QStringLiteral("JSONValue");
    const QString& stem = name.startsWith(kFromVariables)    ? kFromVariables
                          : name.startsWith(kFromDictionary) ? kFromDictionary
                                                             : kValue;
    const QStringView suffix = QStringView(name).mid(stem.size());
    int32_t format = QVJSON::kCompact;
    if (suffix.contains(u"Pretty") ||
        (!suffix.contains(u"Compact") && QVPreferences::Get(QVPreferences::kDefaultToJSONPrettyID)))
        format |= QVJSON::kPrettyBit;
    if (suffix.contains(u"Strict"))
        format |= QVJSON::kStrictBit;
    QString argument;
    if (!ReadArgument(e, range, &stem == &kValue ? TokenArguments::JSONPath : TokenArguments::ToNextPercent,
                      argument))
        return std::nullopt;
    e.timeSaved += 1;
    const auto output = QVJSON::OutputFormat(format);
    if (&stem == &kFromVariables)
        return TokenValue(QVJSON::FromVariables(e.conceal, argument, output));
    if (&stem == &kFromDictionary)
        return TokenValue(QVJSON::FromDictionary(argument, output));
    return TokenValue(QVJSON::Value(argument, e.conceal, e.context, output));
}

MaybeValue Dictionary(Expansion& e, const QString&, QVRange& range)
{
    const QString& s = e.text.String();
    const QChar opening = s.at(range.end() - 1);
    qsizetype innerEnd = -1, end = -1;
    if (opening == u'%')
    {
        innerEnd = s.indexOf(u'%', range.end());
        end = innerEnd + 1;
    }
    else
    {
        const QChar closing = BracketedStrings::OpenToClosingBracket(opening);
        for (qsizetype i = range.end(); i + 1 < s.size(); ++i)
            if (s.at(i) == closing && s.at(i + 1) == u'%')
            {
                innerEnd = i;
                end = i + 2;
                break;
            }
    }
    if (innerEnd < 0)
        return std::nullopt;
    float saved = 0;
    const QString inner = TokenText::GetResult(
        s.mid(range.end(), innerEnd - range.end()),
        {.mode = kTextTokensOnly, .conceal = e.conceal, .timeSaved = &saved, .context = e.context});
    const qsizetype comma = inner.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const std::optional<QString> dictionary = QVDictionary::ValidDictionaryName(inner.left(comma));
    if (!dictionary)
        return std::nullopt;
    const QString key = inner.mid(comma + 1);
    std::optional<QString> value = QVDictionary::Value(*dictionary, key);
    if (!value)
        value = QVDictionary::Value(*dictionary, key.trimmed());
    if (!value && key.isEmpty())
        return std::nullopt;
    range = QVRange{range.location, end - range.location};
    e.timeSaved += 1 + saved;
    return TokenValue(value.value_or(QString()));
}

MaybeValue CalculateToken(Expansion& e, const QString& name, QVRange& range)
{
    QString expression;
    if (!ReadArgument(e, range, TokenArguments::Calculation, expression))
        return std::nullopt;
    if (name == u"Calculate")
    {
        e.timeSaved += 3;
        return TokenValue(Calculate::Calculate(expression, e.context));
    }
    QString format;
    QVRange extended = range;
    if (!ReadArgument(e, extended, TokenArguments::ToNextPercentOnLine, format))
        return std::nullopt;
    double value = 0;
    if (!Calculate::CalculateValue(expression, value, e.context))
        value = 0;
    const std::optional<QString> text = TokenArguments::FormatNumber(value, format);
    if (!text)
        return std::nullopt;
    range = extended;
    e.timeSaved += 3;
    return TokenValue(*text);
}

MaybeValue Base(Expansion& e, const QString& name, QVRange& range)
{
    const int base = name.startsWith(u"Hex")   ? 16
                     : name.startsWith(u"Dec") ? 10
                     : name.startsWith(u"Oct") ? 8
                                               : 2;
    bool ok = false;
    const int width = name.mid(3).toInt(&ok);
    if (!ok || width > TokenArguments::kMaxBaseWidth)
        return std::nullopt;
    QString expression;
    if (!ReadArgument(e, range, TokenArguments::Calculation, expression))
        return std::nullopt;
    double value = 0;
    if (!Calculate::CalculateValue(expression, value, e.context))
        value = 0;
    e.timeSaved += 3;
    return TokenValue(TokenArguments::BaseText(value, base, width));
}

MaybeValue Param(Expansion& e, const QString&, QVRange& range)
{
    QString name;
    if (!ReadArgument(e, range, TokenArguments::ToNextPercentOnLine, name))
        return std::nullopt;
    QString value;
    if (e.context)
    {
        const QVariant parameters = e.context->value(QStringLiteral("Parameters"));
        if (parameters.typeId() == QMetaType::QVariantMap)
        {
            const QVariant entry = static_cast<const QVariantMap*>(parameters.constData())->value(name);
            if (entry.typeId() == QMetaType::QString)
                value = entry.toString();
        }
    }
    e.timeSaved += std::max(10.0f, std::floor(0.2f * float(value.size())));
    return TokenValue(value);
}

MaybeValue Macros(Expansion& e, const QString& name, QVRange& range)
{
    const auto& hook = QueryHook();
    if (name == u"AccessedVariables")
    {
        const VariableInstanceInformation& instance = e.Instance();
        if (!instance.HasExecutionGroup())
            return TokenValue(qvr::localized(QStringLiteral("kAvailableFromMacroOnly")));
        std::vector<QVVariables::AccessReportEntry> report;
        QVVariables::AccessReportForExecutionGroup(instance.GetThisExecutionInstance(), report);
        QStringList names;
        for (auto entry = report.rbegin(); entry != report.rend(); ++entry)
            names.append(entry->name);
        return TokenValue(names.join(u','));
    }
    if (name == u"ExecutingInstances")
        return TokenValue(hook ? hook(name, QString()).value_or(QString()) : QString());
    QString argument;
    if (!ReadArgument(e, range, TokenArguments::ToNextPercent, argument))
        return std::nullopt;
    if (name == u"ExecutingInstanceName")
    {
        if (argument.isEmpty() || argument == u"THIS")
            argument = e.Instance().Export();
        if (QVVariables::ValidVariable(argument))
            argument = QVVariables::GetEither(e.Instance(), argument,
                                              QVVariables::ConcealPasswords(e.conceal == kYes),
                                              QVVariables::AllowNil::No, QVVariables::RecordAccess::Yes)
                           .value_or(QString());
    }
    e.timeSaved += 1;
    const std::optional<QString> answer = hook ? hook(name, argument) : std::nullopt;
    return TokenValue(answer.value_or(QStringLiteral("Not Found")));
}

const std::vector<CatalogueEntry>& Catalogue()
{
    static const std::vector<CatalogueEntry> catalogue = []
    {
        std::vector<CatalogueEntry> entries;
#define QV_TOKEN(handler, accept, index, platform, ...)                                                      \
    entries.push_back(CatalogueEntry{&handler,                                                               \
                                     Accept::accept,                                                         \
                                     Index::index,                                                           \
                                     ReadsPlatform::platform,                                                    \
                                     std::vector<QString>{__VA_ARGS__},                                      \
                                     {}});
#include "Utility/Tokens/TokenCatalogue.def"
#undef QV_TOKEN
        for (CatalogueEntry& entry : entries)
            if (entry.accept == Accept::Pattern)
            {
                entry.pattern = QRegularExpression(entry.names.front());
                entry.pattern.optimize();
            }
        return entries;
    }();
    return catalogue;
}

// The first entry that accepts the name, or null. The catalogue never changes, so the answer
// for a name is kept; a variable name would otherwise be compared with every entry, patterns
// included, at each expansion.
const CatalogueEntry* EntryFor(const QString& name)
{
    thread_local QHash<QString, const CatalogueEntry*> answers;
    if (const auto found = answers.constFind(name); found != answers.constEnd())
        return *found;
    const CatalogueEntry* answer = nullptr;
    for (const CatalogueEntry& entry : Catalogue())
        if (entry.Accepts(name))
        {
            answer = &entry;
            break;
        }
    if (answers.size() >= 4096)
        answers.clear();
    answers.insert(name, answer);
    return answer;
}

constexpr int kCatalogueSize = 0
#define QV_TOKEN(...) +1
#include "Utility/Tokens/TokenCatalogue.def"
#undef QV_TOKEN
    ;
static_assert(kCatalogueSize == 57, "the catalogue lists 57 entries");

// ---- Scanning helpers

// The amount a replacement of `length` characters counts: at least 5.
float Amount(double length)
{
    const double truncated = std::trunc(length);
    return truncated < 6 ? 5.0f : float(truncated);
}

bool IsAsciiAlnum(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The code point at i and its length in code units.
char32_t CodePointAt(const QString& s, qsizetype i, int& units)
{
    const QChar c = s.at(i);
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
    {
        units = 2;
        return QChar::surrogateToUcs4(c, s.at(i + 1));
    }
    units = 1;
    return c.unicode();
}

// Matches the token start at c (a "%"): an Ask field, "%Dictionary" with an opening bracket,
// or "%" name ("[" or "%"). Returns the length matched, 0 for none.
qsizetype MatchTokenStart(const QString& s, qsizetype c)
{
    const qsizetype n = s.size();
    // An Ask field: %Ask\d*(:[^%]*|=[^%]+|)%
    if (QStringView(s).mid(c + 1, 3) == u"Ask")
    {
        qsizetype i = c + 4;
        while (i < n && s.at(i).isDigit() && s.at(i).unicode() < 128)
            ++i;
        qsizetype end = -1;
        if (i < n && s.at(i) == u'%')
            end = i;
        else if (i < n && (s.at(i) == u':' || s.at(i) == u'='))
        {
            const qsizetype close = s.indexOf(u'%', i + 1);
            if (close > 0 && (s.at(i) == u':' || close > i + 1))
                end = close;
        }
        if (end >= 0)
            return end - c + 1;
    }
    if (QStringView(s).mid(c + 1, 10) == u"Dictionary" && c + 11 < n)
    {
        const char16_t b = s.at(c + 11).unicode();
        if (b == u'{' || b == u'(' || b == u'[' || b == u'<' || b == u'\u00AB')
            return 12;
    }
    auto endsName = [&](qsizetype i) { return i < n && (s.at(i) == u'%' || s.at(i) == u'['); };
    qsizetype i = c + 1;
    while (i < n && IsAsciiAlnum(s.at(i).unicode()))
        ++i;
    if (endsName(i))
        return i - c + 1;
    i = c + 1;
    if (i < n)
    {
        int units = 1;
        if (QChar::isLetter(CodePointAt(s, i, units)))
        {
            i += units;
            while (i < n)
            {
                const char32_t cp = CodePointAt(s, i, units);
                if (!(QChar::isLetter(cp) || QChar::isNumber(cp) || cp == U' ' || cp == U'_'))
                    break;
                i += units;
            }
            if (endsName(i))
                return i - c + 1;
        }
    }
    if (c + 2 < n && s.at(c + 1) == u'|' && (s.at(c + 2) == u'%' || s.at(c + 2) == u'['))
        return 3;
    return 0;
}

std::optional<QString> GroupText(const Expansion& e, qsizetype group)
{
    if (!e.regex || group < 0 || group >= e.regex->match.numberOfRanges())
        return std::nullopt;
    const QVRange range = e.regex->match.rangeAt(group);
    if (range.location == kQVNotFound || range.length == 0 || range.end() > e.matchSource.size())
        return QString();
    return e.matchSource.mid(range.location, range.length);
}

// A capture reference at c; `range` receives its extent.
MaybeValue CaptureReference(Expansion& e, qsizetype c, QVRange& range)
{
    const QString& s = e.text.String();
    const qsizetype n = s.size();
    qsizetype i = c + 1;
    if (i < n && s.at(i).unicode() >= u'0' && s.at(i).unicode() <= u'9')
    {
        qsizetype end = i;
        while (end < n && s.at(end).unicode() >= u'0' && s.at(end).unicode() <= u'9')
            ++end;
        // Drop trailing digits until the number names a group.
        for (qsizetype last = end; last > i; --last)
        {
            bool ok = false;
            const qlonglong group = QStringView(s).mid(i, last - i).toLongLong(&ok);
            if (ok && group < e.regex->match.numberOfRanges())
            {
                range = QVRange{c, last - c};
                return TokenValue(*GroupText(e, group));
            }
        }
        return std::nullopt;
    }
    if (i < n && s.at(i) == u'{')
    {
        const qsizetype close = s.indexOf(u'}', i + 1);
        if (close < 0 || close == i + 1)
            return std::nullopt;
        const QStringView inner = QStringView(s).mid(i + 1, close - i - 1);
        bool digits = true;
        for (QChar ch : inner)
            digits = digits && ch.unicode() >= u'0' && ch.unicode() <= u'9';
        if (digits)
        {
            bool ok = false;
            const qlonglong group = inner.toLongLong(&ok);
            if (!ok || group >= e.regex->match.numberOfRanges())
                return std::nullopt;
            range = QVRange{c, close - c + 1};
            return TokenValue(*GroupText(e, group));
        }
        if (!(inner.front().unicode() < 128 && inner.front().isLetter()))
            return std::nullopt;
        for (QChar ch : inner)
            if (!IsAsciiAlnum(ch.unicode()))
                return std::nullopt;
        range = QVRange{c, close - c + 1};
        const auto found = e.regex->groupNames.find(inner.toString());
        if (found == e.regex->groupNames.end())
            return std::nullopt;
        return TokenValue(GroupText(e, found->second).value_or(QString()));
    }
    if (i < n && s.at(i) == u'$')
    {
        range = QVRange{c, 2};
        return TokenValue(QStringLiteral("$"));
    }
    return std::nullopt;
}

constexpr std::array<std::array<CaseConversionState, 5>, 7> kCaseTransitions = {{
    //  \u  \l  \U  \L  \E
    {{kCaseUpperNext, kCaseLowerNext, kCaseUpper, kCaseLower, kCaseNone}},
    {{kCaseUpper, kCaseLowerNextThenUpper, kCaseUpper, kCaseLower, kCaseNone}},
    {{kCaseUpperNext, kCaseLowerNext, kCaseUpper, kCaseUpperNextThenLower, kCaseNone}},
    {{kCaseUpperNextThenLower, kCaseLower, kCaseUpper, kCaseUpperNextThenLower, kCaseNone}},
    {{kCaseUpperNextThenLower, kCaseLower, kCaseUpper, kCaseLower, kCaseNone}},
    {{kCaseUpperNext, kCaseLowerNext, kCaseLowerNextThenUpper, kCaseLower, kCaseNone}},
    {{kCaseUpper, kCaseLowerNextThenUpper, kCaseLowerNextThenUpper, kCaseLower, kCaseNone}},
}};

MaybeValue Escape(Expansion& e, qsizetype c, QVRange& range)
{
    const QString& s = e.text.String();
    if (c + 1 >= s.size())
        return std::nullopt;
    const char16_t next = s.at(c + 1).unicode();
    range = QVRange{c, 2};
    switch (next)
    {
    case u'\\':
        return TokenValue(QStringLiteral("\\"));
    case u'a':
        return TokenValue(QStringLiteral("\a"));
    case u'b':
        return TokenValue(QStringLiteral("\b"));
    case u'e':
        return TokenValue(QString(QChar(0x1B)));
    case u'f':
        return TokenValue(QStringLiteral("\f"));
    case u'n':
        return TokenValue(QStringLiteral("\n"));
    case u'r':
        return TokenValue(QStringLiteral("\r"));
    case u't':
        return TokenValue(QStringLiteral("\t"));
    case u'v':
        return TokenValue(QStringLiteral("\v"));
    case u'$':
        return TokenValue(QStringLiteral("$"));
    case u'%':
        return TokenValue(QStringLiteral("%"));
    case u'u':
    case u'l':
    case u'U':
    case u'L':
    case u'E':
    {
        const int column = next == u'u' ? 0 : next == u'l' ? 1 : next == u'U' ? 2 : next == u'L' ? 3 : 4;
        e.caseState = kCaseTransitions[size_t(e.caseState)][size_t(column)];
        return TokenValue(QString());
    }
    default:
        break;
    }
    if (next >= u'0' && next <= u'9')
    {
        if (auto text = GroupText(e, next - u'0'))
            return TokenValue(*text);
    }
    return std::nullopt;
}

// Two or four hexadecimal digits, or a "0" and five to eight more.
bool IsCharacterTokenName(const QString& name)
{
    const qsizetype n = name.size();
    if (!(n == 2 || n == 4 || (n >= 6 && n <= 9 && name.front() == u'0')))
        return false;
    for (QChar ch : name)
        if (ch.unicode() >= 128 || !isxdigit(ch.unicode()))
            return false;
    return true;
}

// Nothing for a number that is no Unicode scalar value.
MaybeValue CharacterToken(const QString& name)
{
    bool ok = false;
    const char32_t codePoint = char32_t(name.toULongLong(&ok, 16) & 0xFFFFFFFFu);
    if (!ok || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return std::nullopt;
    return TokenValue(QString::fromUcs4(&codePoint, 1));
}

MaybeValue VariableFallback(Expansion& e, const QString& name)
{
    const std::optional<QString> value =
        QVVariables::GetEither(e.Instance(), name, QVVariables::ConcealPasswords(e.conceal == kYes),
                               QVVariables::AllowNil::No, QVVariables::RecordAccess::Yes);
    const QString text = value.value_or(QString());
    if (text.isEmpty() && !QVVariables::IsLocalVariable(name) && !QVVariables::IsInstanceVariable(name))
        return std::nullopt;
    return TokenValue(text);
}

MaybeValue Token(Expansion& e, qsizetype c, QVRange& range)
{
    const QString& s = e.text.String();
    const qsizetype matched = MatchTokenStart(s, c);
    if (matched == 0)
        return std::nullopt;
    range = QVRange{c, matched};
    const QString name = s.mid(c + 1, matched - 2);
    bool suffixed = false;
    int64_t index = 0;
    QString separator;
    if (name != u"Dictionary" && s.at(c + matched - 1) == u'[')
    {
        if (!TokenText::ExpandCommaIndexFor(s, range, e.context, index, separator))
            return std::nullopt;
        suffixed = true;
    }
    if (const CatalogueEntry* entry = EntryFor(name))
    {
        if (suffixed && entry->index == Index::None)
            return std::nullopt;
        e.suffixed = suffixed;
        e.index = index;
        e.separator = separator;
        MaybeValue value = entry->handler(e, name, range);
        if (value && suffixed && entry->index == Index::Applied)
        {
            const QString plain = value->styled ? value->styled->String() : value->plain;
            return TokenValue(TokenText::ReplaceForStringArrayIndex(plain, index, separator));
        }
        return value;
    }
    if (suffixed)
        return std::nullopt;
    if (IsCharacterTokenName(name))
        return CharacterToken(name);
    return VariableFallback(e, name);
}

// Characters that can start something to expand, by whether "$" and "\" take part.
struct Interesting
{
    bool dollar;
    bool backslash;
    bool operator()(char16_t c) const
    {
        return c == u'%' || (dollar && c == u'$') || (backslash && c == u'\\');
    }
};

qsizetype FindInteresting(const QString& s, qsizetype from, Interesting interesting)
{
    if (!interesting.dollar && !interesting.backslash)
        return s.indexOf(u'%', from);
    const char16_t* data = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    for (qsizetype i = from; i < n; ++i)
        if (interesting(data[i]))
            return i;
    return -1;
}

void ConvertCase(QVStyledText& text, QVRange range, bool upper, QVRange* updated)
{
    const QString original = text.String().mid(range.location, range.length);
    const QString converted = upper ? original.toUpper() : original.toLower();
    *updated = QVRange{range.location, converted.size()};
    if (converted == original)
        return;
    if (converted.size() == original.size())
    {
        // Same length: each run keeps its attributes over its own characters.
        std::vector<QVTextRun> pieces;
        for (const QVTextRun& run : text.Runs())
        {
            const qsizetype from = std::max(run.location, range.location);
            const qsizetype to = std::min(run.location + run.length, range.end());
            if (from < to)
                pieces.push_back(QVTextRun{from, to - from, run.attributes});
        }
        for (const QVTextRun& piece : pieces)
            text.Replace(QVRange{piece.location, piece.length},
                         converted.mid(piece.location - range.location, piece.length), piece.attributes);
        return;
    }
    text.Replace(range, converted, text.AttributesAt(range.location));
}

// Adds a piece to the result: literal text and values alike pass through the case conversion in
// text order, so a conversion carries across tokens.
void Emit(Expansion& e, QVStyledText piece)
{
    if (piece.IsEmpty())
        return;
    if (e.caseState != kCaseNone)
        TokenText::ProcessCaseConversion(e.caseState, piece, QVRange{0, piece.Length()});
    e.result.Append(piece);
}

void EmitPlain(Expansion& e, const QString& value, const QVTextAttributes& attributes)
{
    if (e.caseState != kCaseNone)
        Emit(e, QVStyledText(value, attributes));
    else
        e.result.Append(value, attributes);
}

// The text given from `from` to `to`, with its styles.
void EmitGiven(Expansion& e, qsizetype from, qsizetype to)
{
    if (from < to)
        Emit(e, e.text.Substring(QVRange{from, to - from}));
}

} // namespace

namespace TokenText
{

void SetDesktopTokenHook(ProvidedTokenHook hook)
{
    DesktopHook() = std::move(hook);
}

bool GetResultOfCalculation(const QString& text, QVRange& range, const QVariantMap* context, IndexWords words,
                            int64_t& index)
{
    const QVRange argument =
        BracketedStrings::GetBracketedRange(text, range.end(), u'%', BracketedStrings::CalculationBrackets());
    if (argument.location == kQVNotFound)
        return false;
    const QString value = text.mid(argument.location, argument.length - 1).trimmed();
    if (value.isEmpty())
        return false;
    struct Word
    {
        const char16_t* word;
        int64_t index;
    };
    static const Word kWindows[] = {{u"Front", 0}, {u"All", kIndexAll}};
    static const Word kScreens[] = {{u"Main", -9899},     {u"Second", -9898}, {u"Third", -9897}, {u"Internal", -9896},
                                    {u"External", -9895}, {u"Front", -9894},  {u"Back", -9893},  {u"Back2", -9892},
                                    {u"Mouse", -9891},    {u"All", kIndexAll}};
    static const Word kApplications[] = {
        {u"Front", 0}, {u"All", kIndexAll}, {u"Background", kIndexBackground}, {u"Foreground", kIndexForeground}};
    std::span<const Word> table;
    if (words == IndexWords::Windows)
        table = kWindows;
    else if (words == IndexWords::Screens)
        table = kScreens;
    else if (words == IndexWords::Applications)
        table = kApplications;
    bool found = false;
    for (const Word& word : table)
        if (value.compare(QStringView(word.word), Qt::CaseInsensitive) == 0)
        {
            index = word.index;
            found = true;
            break;
        }
    if (!found)
    {
        double number = 0;
        if (!Calculate::CalculateValue(value, number, context) || !std::isfinite(number))
            return false;
        index = int64_t(std::clamp(std::round(number), -9.0e18, 9.0e18));
    }
    range.length = argument.end() - range.location;
    return true;
}

void SetExecutionValueHook(ExecutionValueHook hook)
{
    ExecutionHook() = std::move(hook);
}

void SetExecutionQueryHook(ExecutionQueryHook hook)
{
    QueryHook() = std::move(hook);
}

qsizetype ProcessCaseConversion(CaseConversionState& state, QVStyledText& text, QVRange range)
{
    if (range.length <= 0)
        return range.location;
    if (range.location < 0 || range.end() > text.Length())
    {
        QVAssertMessage(false, "case conversion range beyond the text");
        return std::min(range.end(), text.Length());
    }
    QVRange updated = range;
    switch (state)
    {
    case kCaseNone:
        return range.end();
    case kCaseUpper:
    case kCaseLower:
        ConvertCase(text, range, state == kCaseUpper, &updated);
        return updated.end();
    default:
        break;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme,
                               text.String().mid(range.location, range.length));
    qsizetype first = finder.toNextBoundary();
    if (first <= 0)
        first = range.length;
    const bool upperFirst = state == kCaseUpperNext || state == kCaseUpperNextThenLower;
    QVRange firstUpdated;
    ConvertCase(text, QVRange{range.location, first}, upperFirst, &firstUpdated);
    qsizetype end = firstUpdated.end();
    const QVRange rest{end, range.end() - range.location - first};
    if (state == kCaseUpperNextThenLower || state == kCaseLowerNextThenUpper)
    {
        QVRange restUpdated = rest;
        if (rest.length > 0)
            ConvertCase(text, rest, state == kCaseLowerNextThenUpper, &restUpdated);
        end = restUpdated.end();
        state = state == kCaseUpperNextThenLower ? kCaseLower : kCaseUpper;
    }
    else
    {
        end = rest.end();
        state = kCaseNone;
    }
    return end;
}

float Process(QVStyledText& text, bool processBackslashes, ConcealPasswords conceal,
              const QVariantMap* context)
{
    text.setSelectionPoint(kQVNotFound);
    const TokenTextRegexResult* regex = nullptr;
    if (context)
    {
        // Read in place: the context outlives the expansion, a copy of the value might not.
        const auto match = context->constFind(QStringLiteral("MatchResult"));
        if (match != context->constEnd() && match->metaType() == QMetaType::fromType<TokenTextRegexResult>())
            regex = static_cast<const TokenTextRegexResult*>(match->constData());
    }
    const Interesting interesting{regex != nullptr, processBackslashes};
    qsizetype found = FindInteresting(text.String(), 0, interesting);
    // Nothing to expand, and no case state yet: the text stays as it is.
    if (found < 0)
        return 0;

    // The text as given, marks included, for the handlers that read a token's arguments.
    const QVStyledText given = text;
    Expansion e(given, conceal, context, gMockNow ? *gMockNow : Platform::Clock::Get().AbsoluteTime());
    e.regex = regex;
    if (regex)
    {
        const QVariant source = context->value(QStringLiteral("MatchSource"));
        if (source.typeId() == QMetaType::QString)
            e.matchSource = source.toString();
    }
    qsizetype selectionPoint = kQVNotFound;
    const qsizetype length = given.Length();
    qsizetype p = 0;
    while (found >= 0)
    {
        EmitGiven(e, p, found);
        const qsizetype c = found;
        QVRange range{c, 1};
        MaybeValue value;
        bool insertionPoint = false;
        switch (given.String().at(c).unicode())
        {
        case u'$':
            value = CaptureReference(e, c, range);
            break;
        case u'\\':
            value = Escape(e, c, range);
            break;
        default:
            value = Token(e, c, range);
            insertionPoint = value && range.length == 3 && given.String().at(c + 1) == u'|';
            break;
        }
        if (!value)
        {
            // Only the interesting character is passed over.
            EmitGiven(e, c, c + 1);
            p = c + 1;
        }
        else
        {
            if (insertionPoint)
                selectionPoint = e.result.Length();
            if (value->styled)
            {
                e.timeSaved += Amount(value->styled->Length() * 0.2);
                Emit(e, std::move(*value->styled));
            }
            else
            {
                e.timeSaved += Amount(value->plain.size() * 0.1);
                EmitPlain(e, value->plain, given.AttributesAt(range.location));
            }
            p = range.end();
        }
        found = p < length ? FindInteresting(given.String(), p, interesting) : -1;
    }
    EmitGiven(e, p, length);
    e.result.setWasPlainText(given.wasPlainText());
    e.result.setOnlyWantPlainText(given.onlyWantPlainText());
    e.result.setSelectionPoint(selectionPoint);
    text = std::move(e.result);
    return e.timeSaved;
}

float Process(QVStyledText& text, TokenTextProcessingModeType mode, ConcealPasswords conceal,
              const QVariantMap* context)
{
    if (mode == kNothing)
        return 0;
    return Process(text, mode == kNormal, conceal, context);
}

QString GetResult(const QString& text, const GetResultOptions& options)
{
    if (options.mode == kNothing)
    {
        if (options.timeSaved)
            *options.timeSaved = 0;
        return text;
    }
    QVStyledText styled = QVStyledText::FromPlain(text);
    styled.setOnlyWantPlainText(true);
    const float saved = Process(styled, options.mode == kNormal, options.conceal, options.context);
    if (options.timeSaved)
        *options.timeSaved = saved;
    return styled.String();
}

const QString& SnippetAskRegex()
{
    static const QString pattern = QStringLiteral("%Ask\\d*(:[^%]*|=[^%]+|)%");
    return pattern;
}

std::pair<int64_t, QString> SnippetAskInfo(const QString& field)
{
    static const QRegularExpression anywhere(SnippetAskRegex());
    static const QRegularExpression whole(QStringLiteral("\\A%Ask(\\d*)((:([^%]*))|(=([^%]+))|)%\\z"));
    if (!anywhere.match(field).hasMatch())
    {
        QVAssertMessage(false, "[token isMatchedByRegex:TokenText::SnippetAskRegex()]");
        return {0, field};
    }
    const QRegularExpressionMatch match = whole.match(field);
    if (!match.hasMatch() || match.lastCapturedIndex() + 1 > 7)
    {
        QVAssertMessage(false, "captures.count == 7");
        return {0, field};
    }
    const int64_t number = match.captured(1).isEmpty() ? 0 : match.captured(1).toLongLong();
    QString defaultValue;
    if (match.capturedStart(3) >= 0)
        defaultValue = GetResult(match.captured(4));
    if (match.capturedStart(5) >= 0)
    {
        const QString text = match.captured(6);
        if (QVVariables::ValidVariable(text))
            defaultValue = QVVariables::GetEither(VariableInstanceInformation::FromCurrent(), text,
                                                  QVVariables::ConcealPasswords::Yes, QVVariables::AllowNil::No,
                                                  QVVariables::RecordAccess::Yes)
                               .value_or(QString());
        else
            defaultValue = text;
    }
    return {number, defaultValue};
}

QVariantMap ContextForRegexResult(const QString& source, const QVRegexMatch& match,
                                  std::map<QString, qsizetype> groupNames)
{
    return QVariantMap{{QStringLiteral("MatchSource"), source},
                       {QStringLiteral("MatchResult"),
                        QVariant::fromValue(TokenTextRegexResult{match, std::move(groupNames)})}};
}

bool ExpandCommaIndexFor(const QString& text, QVRange& range, const QVariantMap* context, int64_t& index,
                         QString& separator)
{
    const qsizetype open = range.end() - 1;
    if (open < 0 || open >= text.size() || text.at(open) != u'[')
        return false;
    const QVRange extent = BracketedStrings::GetBracketedRange(text, open, QLatin1Char('%'),
                                                               BracketedStrings::CalculationBrackets());
    if (extent.location == kQVNotFound || extent.length <= 0)
        return false;
    const QStringView suffix = QStringView(text).mid(open, extent.end() - 1 - open);
    const qsizetype last = suffix.lastIndexOf(u']');
    if (last < 0)
        return false;
    const QString expression = suffix.mid(1, last - 1).toString();
    double value = 0;
    if (!Calculate::CalculateValue(expression, value, context))
    {
        QVLog("display", "Failed to get index expression for [ %@ ]", expression);
        return false;
    }
    index = CheckedInteger::FromDouble(value);
    separator = suffix.mid(last + 1).toString();
    if (separator.isEmpty())
        separator = QStringLiteral(",");
    else if (separator.contains(u'\\'))
        separator = GetResult(separator);
    range = QVRange{range.location, extent.end() - range.location};
    return true;
}

QString ReplaceForStringArrayIndex(const std::optional<QString>& value, int64_t index,
                                   const QString& separator)
{
    if (separator.isEmpty())
        return value.value_or(QString());
    const QStringList items = value.value_or(QString()).split(separator);
    const int64_t count = items.size();
    if (index == 0)
        return QString::number(count);
    if (index > 0)
        return index <= count ? items.at(qsizetype(index - 1)) : QString();
    return -index <= count ? items.at(qsizetype(count + index)) : QString();
}

void SaveProcessingModeToDictionary(QVariantMap& dictionary, TokenTextProcessingModeType mode,
                                    const QString& key)
{
    if (mode == kNormal)
        return;
    const QString name = kTokenTextProcessingModes.StoredName(mode);
    if (name.isNull())
    {
        QVAssertMessage(false, "unknown processing mode");
        return;
    }
    dictionary.insert(key, name);
}

TokenTextProcessingModeType GetProcessingModeFromDictionary(const QVariantMap& dictionary, const QString& key)
{
    return kTokenTextProcessingModes.Read(dictionary.value(key));
}

QString Quote(const QString& text, bool backslashesToo)
{
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar c : text)
    {
        result.append(c);
        if (c == QLatin1Char('%') || (backslashesToo && c == QLatin1Char('\\')))
            result.append(c);
    }
    return result;
}

QString Quote(const QString& text, TokenTextProcessingModeType mode)
{
    switch (mode)
    {
    case kNormal:
        return Quote(text, true);
    case kTextTokensOnly:
        return Quote(text, false);
    default:
        return text;
    }
}

QString GetDictionaryToken(const QString& dictionary, const QString& key)
{
    return QStringLiteral("%Dictionary[") + dictionary + u',' + key + QStringLiteral("]%");
}

QString GetNamedClipboardToken(const QString& name)
{
    return QStringLiteral("%NamedClipboard%") + name + u'%';
}

QString GetVariableToken(const QString& name)
{
    return QStringLiteral("%Variable%") + name + u'%';
}

} // namespace TokenText
