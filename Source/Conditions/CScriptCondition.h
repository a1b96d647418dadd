// Runs a script as a child process and tests its exit status or its output (standard error
// merged in). Shell scripts run here, from their text or from a file, by their own interpreter
// line; the other kinds (AppleScript, JavaScript for Automation, Swift, JavaScript in a web
// browser) have no runner on this system and take the error path with a message that says so.
// Asynchronous: the test starts the process, the condition list polls until it has ended, and
// an abort ends it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QStringList>

#include "Actions/Sources/AsyncNSTask.h"
#include "Conditions/CBaseCondition.h"
#include "Conditions/GenericCondition.h"
#include "XCAF/XPlistFields.h"

class CScriptCondition : public CBaseCondition, public AsyncNSTaskInterface
{
public:
    enum SourceKind : int32_t
    {
        kAppleScriptText = 0,
        kAppleScriptFile,
        kShellScriptText,
        kShellScriptFile,
        kSwiftScriptText,
        kSwiftScriptFile,
        kJavaScriptText,
        kJavaScriptFile,
        kJavaScriptBrowserText,
        kJavaScriptBrowserFile,
    };
    // The run status while a run is in progress.
    static constexpr int kRunning = 9999;

    CScriptCondition() = default;
    // The settings only: no process and no output.
    CScriptCondition(const CScriptCondition& other);
    CScriptCondition& operator=(const CScriptCondition&) = delete;
    ~CScriptCondition() override;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CScriptCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::Script; }
    void ConditionTestStart() override;
    bool ConditionTestCompleted() override;
    void ConditionTestAbort() override;
    bool ConditionTrue() override;
    QString GetDescription() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    void FinishedWithData(AsyncNSTask& task, const QByteArray& output, const QByteArray& error) override;

    // The JavaScript kinds.
    bool HasUseModernSyntax() const { return mSourceKind >= kJavaScriptText; }
    // Even kinds are texts, odd kinds files; a kind from a newer version counts as text.
    bool ScriptSourceIsText() const { return mSourceKind >= 10 || mSourceKind % 2 == 0; }
    static bool UsesPath(SourceKind kind) { return (int32_t(kind) & 1) != 0; }
    // The program and arguments that run a script file at `path` for `kind`: tools named by
    // preferences are programs of their own, and the path is an argument, never shell text.
    static QStringList CommandFor(SourceKind kind, const QString& path);

    GenericConditionType mOperator = kGenericConditionReturnsSuccess;
    SourceKind mSourceKind = kAppleScriptText;
    QString mScriptText = QStringLiteral("true");
    QString mPath;
    QString mValue;
    int64_t mTerminationStatus = 0;
    // Empty for a new condition; the include-all list when a file did not say.
    QStringList mIncludedVariables;
    bool mUseModernSyntax = false;

    // The running process (none when idle or finished), for tests that watch it.
    const AsyncNSTask* Task() const { return mTask.get(); }

private:
    static const PlistFields<CScriptCondition>& Fields();
    // The error path: the test completes at once with this output and status 1.
    void FailRun(const QString& output);

    std::unique_ptr<AsyncNSTask> mTask;
    std::optional<QByteArray> mOutput;
    int mRunStatus = kRunning;
};
