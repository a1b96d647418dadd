// Macro variables: the naming rules that decide where a variable lives, the store that keeps
// them, and the record of which variables each execution touched.
//
// Global variables live in "Quavrel Variables.sqlite" in the application-support folder,
// shared by the engine and the editor. Password, Local and Instance variables live only in the
// engine's memory; a password value never reaches a file or a log line. Every access to the
// storage runs on one serial queue: writes are queued and return at once, reads from the main
// thread wait for the queue, so a read sees every write made before it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>

#include "Defines/VariableInstanceInformation.h"

// What each execution group keeps besides its variables, read by tokens.
enum QVVariablesSpecialValues : int
{
    kQVVariablesLastFoundImage = 0,
    kQVVariablesAlertButton = 1,
    kQVVariablesResultButton = 2,
    kQVVariablesHTMLResultButton = 3,
};

class QVVariables
{
public:
    enum class AllowNil : bool
    {
        No = false,
        Yes = true,
    };
    enum class ConcealPasswords : bool
    {
        No = false,
        Yes = true,
    };
    enum class RecordAccess : bool
    {
        No = false,
        Yes = true,
    };
    enum class IncludeLocalVariables : bool
    {
        No = false,
        Yes = true,
    };

    // Writer tags: the row of the changes table a write counts in.
    static inline const QString kFromEngineAction = QStringLiteral("FromEngineAction");
    static inline const QString kFromEngineAppleScript = QStringLiteral("FromEngineAppleScript");
    static inline const QString kFromEngineUnitTest = QStringLiteral("FromEngineUnitTest");
    static inline const QString kFromEditorPreferences = QStringLiteral("FromEditorPreferences");

    // A stored value that reads as no value.
    static inline const QString kDeleteValue = QStringLiteral("%Delete%");
    // What a concealed read of a password variable gives.
    static inline const QString kPasswordNotVisibleValue = QStringLiteral("Password");

    static constexpr const VariableInstanceInformation& kNullInstance = VariableInstanceInformation::kNullInstance;
    static VariableInstanceInformation NullInstance() { return kNullInstance; }

    // MARK: Names (pure; any thread)

    // The name without surrounding whitespace when it is a letter followed by letters, digits,
    // blanks and underscores; nullopt otherwise.
    static std::optional<QString> ValidVariable(const QString& name);
    // The same test without trimming (the database cleaning uses it).
    static bool IsStrictlyValidVariable(const QString& name);
    // Name classes, in precedence order: password (begins or ends with PW or Password), Local
    // (begins with Local), Instance (begins with Instance); false for an invalid name.
    static bool IsPasswordVariable(const QString& name);
    static bool IsLocalVariable(const QString& name);
    static bool IsInstanceVariable(const QString& name);
    // A label for a prompt: the part after the last "__", else the name without a leading
    // "Instance"/"Local" and blanks or underscores; "Unknown" for an invalid name.
    static QString CleanVariableNameForDisplay(const QString& name);
    // The variable name the user last chose in a variable field of the editor, which new
    // actions' variable fields start with ("VarName" until one is chosen). Only a name that
    // ValidVariable accepts is remembered, in its trimmed form. Main thread.
    static void SetLastSelected(const QString& name);
    static QString LastSelected();
    // The write count of each writer tag, read on the store's queue; empty when the query fails.
    static QHash<QString, int64_t> ChangeCounts();
    // A fingerprint of the counts ("name:count:" for each name but `leaveOut`, names in plain
    // order): equal fingerprints mean nothing was written in between.
    static QString ChangeHash(const std::optional<QString>& leaveOut = std::nullopt);

    // The UNOCASE collation of the database: UTF-8 names compared ignoring letter case (any
    // other connection to the file must register the same one).
    static int UnocaseCollation(const char* a, int aLength, const char* b, int bLength);
    // The path of the database file (in the application-support folder).
    static QString DatabasePath();

    // MARK: Store (main thread unless said otherwise)

    // Once per process, before any macro runs: opens the database and queues its cleaning.
    static void Start();
    // At quit: waits for the queue, then closes the database.
    static void Finish();

    // Called on the main thread once the queued write has run: true when the value was stored
    // (or removed) as asked, false when the statement failed or the scope had no place for it.
    using WriteCompletion = std::function<void(bool stored)>;

    // Writes `value`; an empty or null value deletes. False (and nothing queued) for an
    // invalid name.
    static bool Set(const VariableInstanceInformation& scope, const QString& name, const QString& value,
                    const QString& writer, WriteCompletion done = {});
    static bool Remove(const VariableInstanceInformation& scope, const QString& name, const QString& writer,
                       WriteCompletion done = {});
    static bool Append(const VariableInstanceInformation& scope, const QString& name, const QString& text,
                       const QString& writer, WriteCompletion done = {});

    // Reads without concealing, recording the access. nullopt only with AllowNil::Yes.
    static std::optional<QString> GetWithPassword(const VariableInstanceInformation& scope, const QString& name,
                                                  AllowNil allowNil);
    static std::optional<QString> GetEither(const VariableInstanceInformation& scope, const QString& name,
                                            ConcealPasswords conceal, AllowNil allowNil, RecordAccess record);
    // Reads with password variables concealed; missing reads as empty.
    static QString GetConcealPassword(const VariableInstanceInformation& scope, const QString& name);

    // Every variable name the scope can see, sorted for display; values are not returned.
    static QStringList List(const VariableInstanceInformation& scope, IncludeLocalVariables includeLocal);
    // The same names in no particular order, for callers that keep a few of them and sort those.
    static QStringList ListUnsorted(const VariableInstanceInformation& scope, IncludeLocalVariables includeLocal);
    // Names put in the order List gives them.
    static void SortForDisplay(QStringList& names);

    static void SetExecutionGroupSpecialValue(const VariableInstanceInformation& scope, QVVariablesSpecialValues kind,
                                              const std::optional<QString>& value);
    static QString GetExecutionGroupSpecialValue(const VariableInstanceInformation& scope,
                                                 QVVariablesSpecialValues kind);

    // Any thread: while a name has listeners, each write of it posts QV_VariableChanged.
    static void ListenForChanges(const QString& name);
    static void UnlistenForChanges(const QString& name);

    static void ExecutionAllFinished();
    static void ExecutionGroupFinished(const QUuid& executionGroup);
    static void ExecutionMacroInstanceFinished(const QUuid& executionGroup, const QUuid& macroInstance);

    // MARK: Access report (main thread)

    struct AccessReportEntry
    {
        QUuid executionGroup;
        QUuid macroInstance; // set only for Local variables
        QString name;
        bool operator==(const AccessReportEntry& other) const = default;
    };

    // Notes that `name` (valid) was read or written in `scope`; nothing outside an execution.
    static void RecordVariableAccess(const VariableInstanceInformation& scope, const QString& name);
    // Appends the group's accessed variables, most recent access first.
    static void AccessReportForExecutionGroup(const QUuid& executionGroup, std::vector<AccessReportEntry>& out);

    // Whether the macro debugger window is open; bound by the debugger. Unbound: never.
    static void SetIsDebuggingHook(std::function<bool()> hook);
    // Tells an open macro debugger that a variable was accessed; bound by the debugger.
    static void SetNoteVariableAccessedHook(std::function<void()> hook);
};
