// The engine's own AppleScript evaluations (token values, browser and player control, system
// actions and the like). A script never runs inside the engine: each evaluation starts the
// compile filter, the program "scrivlet" beside the engine, with the result kind as its one
// argument and the source as UTF-8 on standard input, and reads back one result as a binary
// property list (or a text beginning "QVERROR:"). This system has no AppleScript; until the
// filter is installed the client answers every evaluation as the filter here will: the error
// "QVERROR:AppleScript is not available on this system" (logged once).
//
// Three ways of waiting: blocking (on the "SyncAppleScript" queue, at most the TokenTimeout
// preference, after which the filter is killed and its late output dropped; on the calling
// thread without a limit when ForceSynchronousTokens is on), a callback on the main thread, or a
// token the polling action reads. Sources are built only through the quoting functions below.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "Utility/Scheduling/ThreadFinished.h"

namespace QVAppleScript
{
enum class Kind
{
    Compile,
    CompileJS,
    String,
    ArrayOfStrings,
    Date,
    Integer,
    Nothing,
};
// The word the filter is given: "compile", "compilejs", "string", "arrayOfStrings", "date",
// "integer", "nothing".
QString KindWord(Kind kind);

// The filter program; tests name their own (nullopt: the default again).
QString FilterPath();
void SetFilterPathForTesting(const std::optional<QString>& path);
// Reads TokenTimeout and ForceSynchronousTokens again at the next evaluation (tests).
void ResetSettingsForTesting();

// The result the filter's output gives for `kind`: invalid (none) for empty output, output that
// is not a result, or a result of another class; a QString, QVariantList, QDateTime (from an
// AppleScript long date-time, seconds since 1904), qint64, or true for "nothing". A leading
// "QVERROR:" text is a string result.
QVariant ConvertOutput(Kind kind, const QByteArray& output);
// What the callback forms give in place of none.
QVariant DefaultResult(Kind kind);

// Blocking, any thread.
QVariant Evaluate(Kind kind, const QString& source, double timeLimit);
std::optional<QString> stringByExecutingWithSource(const QString& source);
std::optional<QVariantList> arrayOfStringsByExecutingWithSource(const QString& source);
qint64 integerByExecutingWithSource(const QString& source);
std::optional<QDateTime> dateByExecutingWithSource(const QString& source);
void nothingByExecutingWithSource(const QString& source);

// Main thread; the callback runs on the main thread with the result (the kind's default when
// none came back) and the filter's error text, if any.
using Callback = std::function<void(const QVariant& result, const std::optional<QString>& error)>;
void async(Kind kind, const QString& source, Callback callback);
void asyncStringByExecutingWithSource(const QString& source, Callback callback);
void asyncArrayOfStringsByExecutingWithSource(const QString& source, Callback callback);
void asyncIntegerByExecutingWithSource(const QString& source, Callback callback);
void asyncDateByExecutingWithSource(const QString& source, Callback callback);
void asyncNothingByExecutingWithSource(const QString& source, Callback callback);

// Main thread; the result arrives under the ThreadDataHolder token. A "string" result beginning
// "QVERROR:" with no other error reports the rest as the error.
void async(Kind kind, const QString& source, unsigned long long resultThreadData);
void asyncStringByExecutingWithSource(const QString& source, unsigned long long resultThreadData);
void asyncArrayOfStringsByExecutingWithSource(const QString& source, unsigned long long resultThreadData);
void asyncIntegerByExecutingWithSource(const QString& source, unsigned long long resultThreadData);
void asyncDateByExecutingWithSource(const QString& source, unsigned long long resultThreadData);
void asyncNothingByExecutingWithSource(const QString& source, unsigned long long resultThreadData);

// Main thread: starts the script and returns at once with a token that is finished when the
// script has ended, whether or not it succeeded.
ThreadFinishedActionToken mainAsyncExecuteWithSource(const QString& source);

// Compiling, blocking for at most 5 seconds: the filter's raw result, or none.
std::optional<QByteArray> archiveObjectByCompiling(Kind kind, const QString& source);
std::optional<QByteArray> archiveObjectByCompilingAppleScriptSource(const QString& source);
std::optional<QByteArray> archiveObjectByCompilingJavaScriptSource(const QString& source);
// The compiled source's text (its styles do not travel in a property list).
std::optional<QString> attributedStringByCompiling(Kind kind, const QString& source);
std::optional<QString> attributedStringByCompilingAppleScriptSource(const QString& source);
std::optional<QString> attributedStringByCompilingJavaScriptSource(const QString& source);

// The text as an AppleScript, or JavaScript, string literal.
QString quotedArgument(const QString& text);
QString javascriptQuotedArgument(const QString& text);
// `format` with its "%@" placeholders filled, in order, by the parameters as AppleScript string
// literals; a missing parameter stays missing, and without the first `format` comes back as it is.
QString sourceWithParam1(const QString& format, const std::optional<QString>& param1,
                         const std::optional<QString>& param2 = std::nullopt,
                         const std::optional<QString>& param3 = std::nullopt);
QString sourceWithParam(const QString& format, const std::optional<QString>& param);
// `format`'s one numeric placeholder ("%u", "%d", "%lu", "%ld") filled with the number.
QString sourceWithNumericParam(const QString& format, uint32_t number);
} // namespace QVAppleScript
