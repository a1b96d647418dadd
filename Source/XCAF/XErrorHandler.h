// Logging by category, non-fatal assertions, beeps and alerts, and the exception that model
// code throws on input it cannot accept. Nothing here ever stops the process.
#pragma once

#include <atomic>
#include <functional>
#include <string_view>

#include <QString>
#include <QVariant>

#include "Platform/Platform.h"
#include "Platform/QVFormat.h"

class XErrorHandler
{
public:
    // Whether lines of `category` are written now. Guard each log call with it (QVLog does)
    // so that arguments are not computed for a category that is off.
    // Most calls come while nothing is being debugged, from hot loops (every regex call checks
    // "RegEx"): that answer is decided inline, and with a literal category the compiler folds the
    // whole test to one flag read. Everything else, the length assertions included, takes the
    // full rules.
    [[gnu::always_inline]] static inline bool MaybeShouldLog(const char* category)
    {
        if (sNothingDebugged.load(std::memory_order_relaxed) && IsQuietCategory(category))
            return false;
        return MaybeShouldLogByRules(category);
    }
    static bool MaybeShouldLogByRules(const char* category);

    template <typename... Args>
    static void PrivateMaybeLogFormat(const char* category, const char* format, const Args&... args)
    {
        if (MaybeShouldLog(category))
            LogFormatted(category, QVFormat(format, args...));
    }

    // The writer: cleans the text, folds repeats, prefixes the time and queues the line.
    static void PrivateLogMessage(bool echo, const QString& text);

    // Sets the quitting flag and waits for every queued line; later lines are written
    // synchronously.
    static void Quitting();
    static bool IsQuitting();
    static bool IsZany();

    static void Alert(const QString& text);
    template <typename... Args>
    static void Alert(const QString& title, const char* format, const Args&... args)
    {
        AlertText(title, QVFormat(format, args...));
    }

    // Lines that begin with `prefix` are never folded into "Last message repeated": each of them
    // is an event of its own (a macro run, a reload that found no macros). Any thread.
    static void AddNeverFoldedPrefix(const QString& prefix);

    // Reads a value of the program's own preference domain; bound by the preferences
    // facility. Unbound, every preference counts as unset. Returns the hook it replaces.
    static std::function<QVariant(const QString& key)> SetPreferenceHook(
        std::function<QVariant(const QString& key)> hook);
    // Shows the editor's warning panel (title, text); bound by the editor.
    static void SetEditorAlertHook(std::function<void(const QString&, const QString&)> hook);
    // Shows the editor's critical alert (title, text) when the editor is the active
    // application; bound by the editor.
    static void SetEditorCriticalAlertHook(std::function<void(const QString&, const QString&)> hook);

    // Waits until the log queue has written everything queued so far.
    static void Flush();
    // Forgets the once-per-process reads, the folding state and the trim (tests).
    static void ResetForTesting();

    static void LogFormatted(const char* category, const QString& text);
    static void AlertText(const QString& title, const QString& text);
    static QVariant ReadPreference(const QString& key);
    // The AssertBeep preference, read once at the first assertion.
    static bool AssertBeep();
    static void PlayAlertSound();
    static void ShowEditorCriticalAlert(const QString& title, const QString& text);

private:
    // Set once the debug list and the Zany preference are read and neither is on; cleared when
    // they are read again.
    static inline std::atomic<bool> sNothingDebugged{false};

    // A category of valid length that is not logged unless something is being debugged.
    [[gnu::always_inline]] static constexpr bool IsQuietCategory(const char* category)
    {
        const std::string_view name(category);
        if (name.size() < 3 || name.size() >= 100)
            return false;
        return name != "always" && name != "display" && name != "debug";
    }
};

// Queues one line for the log file.
void LogToLogFile(const QString& line);
// The subfolder "Quavrel" of the user's logs folder, created on first use.
QString LogsFolderPath();
// "Engine.log" or "Editor.log" in LogsFolderPath.
QString LogFilePath();

// The one reporter of failed assertions. Call it through the QVAssert macros below, which fill
// in the place; only a bridge that forwards another layer's place calls it directly.
void XErrorHandlerReportAssertion(const char* condition, const char* message, const char* file, long line,
                                  long value);

template <typename... Args>
void XErrorHandlerDebugAssertMessage(const char* format, const Args&... args)
{
    XErrorHandler::PrivateLogMessage(true, QVFormat(format, args...));
    if (XErrorHandler::AssertBeep())
        XErrorHandler::PlayAlertSound();
}

template <typename... Args>
void XErrorBeep(const char* format, const Args&... args)
{
    XErrorHandler::PrivateLogMessage(true, QVFormat(format, args...));
    XErrorHandler::PlayAlertSound();
}

class XException
{
public:
    XException(const QString& message, const char* file, int line);

    const QString& Location() const { return mLocation; }
    const QString& Message() const { return mMessage; }

    void Log(const QString& where) const;
    void WarnUncaught(const QString& where) const;

private:
    QString mLocation;
    QString mMessage;
};

class XObject
{
public:
    virtual ~XObject();
};

// Installs the foundation's reporters into the platform layer. Called from every main().
void InstallFoundationHooks();

#define QVLog(category, format, ...)                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        if (XErrorHandler::MaybeShouldLog(category))                                                         \
            XErrorHandler::LogFormatted(category, QVFormat(format __VA_OPT__(, ) __VA_ARGS__));              \
    } while (0)

#define QVAssert(cond)                                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        if (!(cond))                                                                                         \
            XErrorHandlerReportAssertion(#cond, "", __FILE__, __LINE__, 0);                                  \
    } while (0)

#define QVAssertMessage(cond, message)                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        if (!(cond))                                                                                         \
            XErrorHandlerReportAssertion(#cond, message, __FILE__, __LINE__, 0);                             \
    } while (0)

// Logs `text` in place of the expression: the assertion texts of the log are kept word for word
// (tests and users search for them), and many name the condition differently from the code.
#define QVAssertText(cond, text)                                                                             \
    do                                                                                                       \
    {                                                                                                        \
        if (!(cond))                                                                                         \
            XErrorHandlerReportAssertion(text, "", __FILE__, __LINE__, 0);                                   \
    } while (0)

// For a branch that has already found the condition `text` false and goes on to recover (return
// early, fall back): reports it without testing it a second time.
#define QVAssertFailed(text) XErrorHandlerReportAssertion(text, "", __FILE__, __LINE__, 0)
// The same, reporting the offending value (a length, a count).
#define QVAssertFailedValue(text, value)                                                                     \
    XErrorHandlerReportAssertion(text, "", __FILE__, __LINE__, static_cast<long>(value))

// Code that must run on the main thread.
#define QVAssertMainThread() QVAssertText(Platform::IsMainThread(), "[NSThread isMainThread]")

// For status codes: asserts that `err` is 0 and reports its value otherwise.
#define QVAssertNoErr(err)                                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        const long qvErrValue = static_cast<long>(err);                                                      \
        if (qvErrValue != 0)                                                                                 \
            XErrorHandlerReportAssertion(#err " == 0 ", "", __FILE__, __LINE__, qvErrValue);                 \
    } while (0)

#define QVThrowIfNot(cond)                                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        if (!(cond))                                                                                         \
            throw XException(QStringLiteral(#cond), __FILE__, __LINE__);                                     \
    } while (0)

#define QVThrow(message) throw XException((message), __FILE__, __LINE__)
