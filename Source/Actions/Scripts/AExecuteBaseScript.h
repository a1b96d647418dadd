// The script actions that run typed text or a file: the source, where the results go, trimming,
// merging standard error, standard input and the variables the script sees.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "Actions/Scripts/AExecuteRootScript.h"
#include "Actions/Sources/ActionTextSource.h"

enum JavaScriptModernSyntax : int32_t
{
    kJavaScriptClassicSyntax = 0,
    kJavaScriptModernSyntax = 1,
};

class AExecuteBaseScript : public AExecuteRootScript
{
public:
    QString InternalGetActionDescriptionString() const override;
    // The script file's own icon while the file exists (whether or not the text is run), else
    // the type's.
    XIcon GetActionDescriptionXIcon() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    using HBaseAction::SaveToDictionary;

    QString GetScriptTypeName() const override;
    QString GetLongScriptDisplayName() const override;
    std::unique_ptr<TempScriptHolder> GetTempScriptHolder() override;
    QString CleanScriptErrorOfTempPath(const QString& error) const override;
    bool TrimResults() const override { return mTrimResults; }
    bool IncludeStdErr() const override { return mIncludeStdErr; }
    const ::DisplayResults::Data& DisplayData() const override { return mDisplay; }
    std::optional<QString> GetExecutionStdinText() const override;
    QStringList GetIncludedVariables() const override { return mIncludedVariables; }

    virtual QString ShellCommandForTempScriptHolder(const TempScriptHolder& holder) const = 0;
    virtual std::unique_ptr<TempScriptHolder> GetTempScriptHolderForText(const QString& text) const;
    virtual std::unique_ptr<TempScriptHolder> GetTempScriptHolderForPath(const QString& path) const;
    // The localization key of the kind's name.
    virtual const char* ScriptTypeNameKey() const = 0;
    virtual bool CanUseInputSource() const { return false; }
    virtual bool HasUseModernSyntax() const { return false; }

    bool UseScriptText() const { return mUseText; }
    void SetUseScriptText(bool use) { mUseText = use; }
    const QString& GetScriptText() const { return mText; }
    // Also switches the action to its text.
    void SetScriptText(const QString& text);
    const QString& GetPath() const { return mPath; }
    void SetPath(const QString& path) { mPath = path; }
    bool GetTrimResults() const { return mTrimResults; }
    void SetTrimResults(bool trim) { mTrimResults = trim; }
    bool GetIncludeStdErr() const { return mIncludeStdErr; }
    void SetIncludeStdErr(bool include) { mIncludeStdErr = include; }
    DisplayResultsKind GetDisplayKind() const { return mDisplay.GetKind(); }
    void SetDisplayKind(DisplayResultsKind kind) { mDisplay.SetKind(kind); }
    QString GetVariable() const { return mDisplay.GetVariable(); }
    void SetVariable(const QString& name) { mDisplay.SetVariable(name); }
    const QString& GetSaveToPath() const { return mDisplay.GetSaveToPath(); }
    void SetSaveToPath(const QString& path) { mDisplay.SetSaveToPath(path); }
    void SetIncludedVariables(const QStringList& variables) { mIncludedVariables = variables; }
    JavaScriptModernSyntax GetUseModernSyntax() const { return mModernSyntax; }
    void SetUseModernSyntax(JavaScriptModernSyntax syntax) { mModernSyntax = syntax; }
    ActionTextSource& InputSource() { return mInputSource; }
    const ActionTextSource& InputSource() const { return mInputSource; }
    // The settings of where the result goes, as saved (not those of a run).
    const ::DisplayResults::Data& GetDisplayData() const { return mDisplay; }
    void UpdateToDefaultValues(bool forNewAction) override;

protected:
    explicit AExecuteBaseScript(DisplayResultsKind defaultKind) : mDisplay(defaultKind) {}
    AExecuteBaseScript(const AExecuteBaseScript& other) = default;

    ActionTextSource mInputSource{ActionTextSourceType::kNothing};
    QString mText;
    QString mPath;
    ::DisplayResults::Data mDisplay;
    QStringList mIncludedVariables = AsyncNSTask::IncludeAllVariables();
    // The small settings together, where they take no padding of their own.
    JavaScriptModernSyntax mModernSyntax = kJavaScriptModernSyntax;
    bool mUseText = true;
    bool mTrimResults = true;
    bool mIncludeStdErr = false;
    void SetScriptDisplayName(const QString& name);

    // What the last run named: its script's display name and a text script's temporary file.
    // Only an action that ran has them, so they live apart, shared by copies as values would be.
    struct RunNames
    {
        std::optional<QString> scriptDisplayName;
        std::optional<QString> temporaryPath;
    };
    std::shared_ptr<const RunNames> mRunNames;
};

// The type, and a clone that copies every setting, for each concrete kind.
template <typename C, HActionType Type> class AExecuteScriptOf : public AExecuteBaseScript
{
public:
    static constexpr HActionType kActionType = Type;
    HActionType GetActionType() const override { return Type; }
    std::unique_ptr<HBaseAction> Clone() const override
    {
        return std::make_unique<C>(static_cast<const C&>(*this));
    }

protected:
    using AExecuteBaseScript::AExecuteBaseScript;
};

class AExecuteShellScript : public AExecuteScriptOf<AExecuteShellScript, HActionType::ExecuteShellScript>
{
public:
    AExecuteShellScript() : AExecuteScriptOf(kDisplayResultsWindow) {}
    AExecuteShellScript(const AExecuteShellScript&) = default;
    QString ShellCommandForTempScriptHolder(const TempScriptHolder& holder) const override;
    std::unique_ptr<TempScriptHolder> GetTempScriptHolderForText(const QString& text) const override;
    const char* ScriptTypeNameKey() const override { return "qvExecuteShellScriptType"; }
    bool CanUseInputSource() const override { return true; }
};

class AExecuteAppleScript : public AExecuteScriptOf<AExecuteAppleScript, HActionType::ExecuteAppleScript>
{
public:
    AExecuteAppleScript() : AExecuteScriptOf(kDisplayResultsNone) {}
    AExecuteAppleScript(const AExecuteAppleScript&) = default;
    QString ShellCommandForTempScriptHolder(const TempScriptHolder& holder) const override;
    const char* ScriptTypeNameKey() const override { return "qvExecuteAppleScriptType"; }
    bool StripTrailingLineFeed() const override { return true; }
    const char* UnavailableRunner() const override { return "AppleScript"; }
};

class AExecuteSwiftScript : public AExecuteScriptOf<AExecuteSwiftScript, HActionType::ExecuteSwift>
{
public:
    AExecuteSwiftScript() : AExecuteScriptOf(kDisplayResultsWindow) {}
    AExecuteSwiftScript(const AExecuteSwiftScript&) = default;
    QString ShellCommandForTempScriptHolder(const TempScriptHolder& holder) const override;
    const char* ScriptTypeNameKey() const override { return "qvExecuteSwiftScriptType"; }
    const char* UnavailableRunner() const override { return "Swift"; }
};

class AExecuteJavaScriptForAutomation
    : public AExecuteScriptOf<AExecuteJavaScriptForAutomation, HActionType::ExecuteJavaScriptForAutomation>
{
public:
    AExecuteJavaScriptForAutomation() : AExecuteScriptOf(kDisplayResultsWindow) {}
    AExecuteJavaScriptForAutomation(const AExecuteJavaScriptForAutomation&) = default;
    QString ShellCommandForTempScriptHolder(const TempScriptHolder& holder) const override;
    const char* ScriptTypeNameKey() const override { return "qvExecuteJavaScriptForAutomationType"; }
    bool StripTrailingLineFeed() const override { return true; }
    bool HasUseModernSyntax() const override { return true; }
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    const char* UnavailableRunner() const override { return "JavaScript for Automation"; }
};
