// Token expansion: the one scanner that turns the tokens, capture references and backslash
// escapes of a text field into their current values. It keeps no state between calls; each
// call owns its case state, time-saved total and moment. Inserted values are never read again,
// so a value holding "%", "$" or "\" stays as it is.
#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include "Utility/Text/QVRange.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/QVStyledText.h"
#include "XCAF/XPlistFields.h"

enum TokenTextProcessingModeType : int32_t
{
    kNormal = 0,
    kTextTokensOnly = 1,
    kNothing = 2,
};

inline constexpr PlistEnumName<TokenTextProcessingModeType> kTokenTextProcessingModeNames[] = {
    {kNormal, "Normal"},
    {kTextTokensOnly, "TextTokensOnly"},
    {kNothing, "Nothing"},
};
inline constexpr PlistEnum<TokenTextProcessingModeType> kTokenTextProcessingModes{
    kTokenTextProcessingModeNames, kNormal};

enum ConcealPasswords : int32_t
{
    kNo = 0,
    kYes = 1,
};

enum CaseConversionState : int32_t
{
    kCaseNone = 0,
    kCaseUpper = 1,
    kCaseUpperNext = 2,
    kCaseUpperNextThenLower = 3,
    kCaseLower = 4,
    kCaseLowerNext = 5,
    kCaseLowerNextThenUpper = 6,
};

// What "MatchResult" of a context holds: the match, and the names of the pattern's named groups
// (the match itself only knows group numbers).
struct TokenTextRegexResult
{
    QVRegexMatch match;
    std::map<QString, qsizetype> groupNames;
};
Q_DECLARE_METATYPE(TokenTextRegexResult)

namespace TokenText
{

float Process(QVStyledText& text, bool processBackslashes, ConcealPasswords conceal,
              const QVariantMap* context = nullptr);
// kNothing leaves the text and returns 0.
float Process(QVStyledText& text, TokenTextProcessingModeType mode, ConcealPasswords conceal,
              const QVariantMap* context = nullptr);

// How a text is expanded, named where a call differs from the usual: every token, passwords shown,
// no context. `timeSaved` (may be null) receives the seconds of the user's time the expansion saved.
struct GetResultOptions
{
    TokenTextProcessingModeType mode = kNormal;
    ConcealPasswords conceal = kNo;
    float* timeSaved = nullptr;
    const QVariantMap* context = nullptr;
};
// `TokenText::GetResult(text)`, or `GetResult(text, {.conceal = kYes, .timeSaved = &saved})`.
QString GetResult(const QString& text, const GetResultOptions& options = {});

// kNormal is not written; a missing, mistyped or unknown name reads as kNormal.
void SaveProcessingModeToDictionary(QVariantMap& dictionary, TokenTextProcessingModeType mode,
                                    const QString& key = QStringLiteral("ProcessingMode"));
TokenTextProcessingModeType
GetProcessingModeFromDictionary(const QVariantMap& dictionary,
                                const QString& key = QStringLiteral("ProcessingMode"));

// Every "%" doubled and, with `backslashesToo`, every "\" doubled, so that expansion gives the
// text back unchanged.
QString Quote(const QString& text, bool backslashesToo);
// The text made literal for a processing mode: Normal doubles backslashes and "%", TextTokensOnly
// only "%", Nothing leaves it as it is.
QString Quote(const QString& text, TokenTextProcessingModeType mode);

// The token texts the insert menus offer: "%Dictionary[name,key]%", "%NamedClipboard%name%" and
// "%Variable%name%".
QString GetDictionaryToken(const QString& dictionary, const QString& key);
QString GetNamedClipboardToken(const QString& name);
QString GetVariableToken(const QString& name);

// "MatchSource" = source and "MatchResult" = the match with its group names.
QVariantMap ContextForRegexResult(const QString& source, const QVRegexMatch& match,
                                  std::map<QString, qsizetype> groupNames = {});

// Reads the index suffix of the token whose name ends with "[" at range.end() - 1. On success
// the range runs through the suffix's closing "%" and `separator` is never empty.
bool ExpandCommaIndexFor(const QString& text, QVRange& range, const QVariantMap* context, int64_t& index,
                         QString& separator);
// Without a separator the value comes back unchanged; index 0 gives the number of items.
QString ReplaceForStringArrayIndex(const std::optional<QString>& value, int64_t index,
                                   const QString& separator);

// Converts the range as `state` says and returns the position after the converted characters.
qsizetype ProcessCaseConversion(CaseConversionState& state, QVStyledText& text, QVRange range);

// The pattern of a snippet's Ask field, "%Ask\d*(:[^%]*|=[^%]+|)%", not anchored.
const QString& SnippetAskRegex();
// The field's number (0 without digits) and its default: the ":" part expanded, or the value
// of the variable an "=" part names (the "=" text itself when it is no variable name). A text
// that is no field gives 0 and the text itself.
std::pair<int64_t, QString> SnippetAskInfo(const QString& field);

// The moment every date token of an expansion shows: when set, used instead of the clock.
extern std::optional<double> gMockNow;

// Values of the executing macro, which lives in a higher layer: "TriggerValue", "TriggerBase",
// "Trigger", "ActionResult", "ExecutingMacro…", "ExecutingThisMacro…" and the execution
// parameters "LastWindowID", "PromptWithListText", "PromptWithListModifiers",
// "PasteByNameText", "SelectMenuByNameText". Unbound, nothing executes: every value is empty
// and "ActionResult" is "No Action".
using ExecutionValueHook = std::function<std::optional<QString>(const QString& name)>;
void SetExecutionValueHook(ExecutionValueHook hook);

// The words an index argument may be instead of a calculation, compared with the whole argument
// ignoring case.
enum class IndexWords
{
    None,
    Windows,      // Front (0), All
    Screens,      // Main, Second, Third, Internal, External, Front, Back, Back2, Mouse, All
    Applications, // Front (0), All, Background, Foreground
};
constexpr int64_t kIndexAll = -9880;
constexpr int64_t kIndexBackground = -9897;
constexpr int64_t kIndexForeground = -9898;
// Reads the index argument after `range` (up to the first "%" outside round and square brackets
// on that line, trimmed): a word of `words`, or a calculation rounded halves away from zero.
// On success extends `range` over the argument and its "%".
bool GetResultOfCalculation(const QString& text, QVRange& range, const QVariantMap* context, IndexWords words,
                            int64_t& index);

// One token of a family whose values come from a higher layer (the screens, windows and
// applications; other applications' data): its name, the text being expanded and the token's
// range (to extend over arguments read), the expansion's context, its index suffix (applied by
// the family) and its time-saved total.
struct ProvidedToken
{
    const QString& name;
    const QString& text;
    QVRange& range;
    const QVariantMap* context;
    bool suffixed;
    int64_t index;
    const QString& separator;
    float& timeSaved;
};
// nullopt: no value, the token stays as typed.
using ProvidedTokenHook = std::function<std::optional<QString>(ProvidedToken& token)>;
// Unbound, such tokens have no value.
void SetDesktopTokenHook(ProvidedTokenHook hook);
// Questions about macros and executions with an argument: "MacroNameForUUID" (the name of the
// macro, group or smart group with the UID), "ExecutingInstanceName" (the name of the execution
// of an instance, "GROUP:INSTANCE") and "ExecutingInstances" (every executing instance, in the
// executions' order, joined with ","; no argument). Nothing when there is no answer. Unbound,
// there is never an answer.
using ExecutionQueryHook = std::function<std::optional<QString>(const QString& name, const QString& argument)>;
void SetExecutionQueryHook(ExecutionQueryHook hook);

} // namespace TokenText
