// Runs a shortcut of the Shortcuts application, or opens it for editing, through the shortcuts
// tool; runs an automation workflow file through the automator tool. Neither tool exists on this
// system, so a run fails clearly; what the actions save and the command lines they would run are
// complete.
#pragma once

#include <cstdint>

#include <QString>

#include "Actions/Scripts/AExecuteRootScript.h"
#include "Actions/Sources/ActionTextSource.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

enum ExecuteShortcutExecuteOrEdit : int32_t
{
    kExecuteShortcutExecute = 0,
    kExecuteShortcutEditOnOptionKey = 1,
    kExecuteShortcutEdit = 2,
};
inline constexpr const char* kExecuteShortcutExecuteOrEditNames[] = {"Execute", "EditOnOptionKey", "Edit"};
inline constexpr PlistEnum<ExecuteShortcutExecuteOrEdit> kExecuteShortcutExecuteOrEdits{
    kExecuteShortcutExecuteOrEditNames, kExecuteShortcutExecute};

class AExecuteShortcut : public AExecuteRootScript
{
public:
    static constexpr HActionType kActionType = HActionType::ExecuteShortcut;
    AExecuteShortcut() = default;
    AExecuteShortcut(const AExecuteShortcut&) = default;

    HActionType GetActionType() const override { return kActionType; }
    std::unique_ptr<HBaseAction> Clone() const override { return std::make_unique<AExecuteShortcut>(*this); }
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    using HBaseAction::SaveToDictionary;

    QString GetActionTitle() const override;
    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override { return {QStringLiteral("run")}; }
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    QString GetScriptTypeName() const override { return QStringLiteral("Shortcut"); }
    QString GetLongScriptDisplayName() const override { return QStringLiteral("Shortcut"); }
    std::unique_ptr<TempScriptHolder> GetTempScriptHolder() override;
    bool TrimResults() const override { return mTrimResults; }
    bool IncludeStdErr() const override { return mIncludeStdErr; }
    const ::DisplayResults::Data& DisplayData() const override { return mRunDisplay; }
    std::optional<QString> GetExecutionStdinText() const override;
    QStringList GetIncludedVariables() const override { return {}; }
    const char* UnavailableRunner() const override { return "Shortcuts"; }

    // The shell command line that runs (or, editing, opens) the shortcut `name` with the tool
    // at `tool`: the name reaches the shell only as octal escapes for printf.
    static QString CommandLine(const QString& tool, const QString& name, bool edit);

    void SetShortcutName(const QString& name) { mShortcutName = name; }
    const QString& GetShortcutName() const { return mShortcutName; }
    void SetMode(ExecuteShortcutExecuteOrEdit mode) { mMode = mode; }
    ExecuteShortcutExecuteOrEdit GetMode() const { return mMode; }
    bool GetTrimResults() const { return mTrimResults; }
    bool GetIncludeStdErr() const { return mIncludeStdErr; }
    DisplayResultsKind GetDisplayKind() const { return mDisplay.GetKind(); }
    // The settings of where the result goes, as saved (not those of a run).
    const ::DisplayResults::Data& GetDisplayData() const { return mDisplay; }
    const ActionTextSource& InputSource() const { return mInputSource; }
    ActionTextSource& InputSource() { return mInputSource; }
    void UpdateToDefaultValues(bool forNewAction) override;

private:
    QString mShortcutName;
    TokenTextProcessingModeType mProcessingMode = TokenTextProcessingModeType(0);
    ExecuteShortcutExecuteOrEdit mMode = kExecuteShortcutExecute;
    ActionTextSource mInputSource{ActionTextSourceType::kNothing};
    ::DisplayResults::Data mDisplay{kDisplayResultsNone};
    bool mTrimResults = true;
    bool mIncludeStdErr = false;
    bool mEditNow = false;
    // The display of this run: none while editing.
    ::DisplayResults::Data mRunDisplay{kDisplayResultsNone};
};

class AExecuteWorkflow : public AExecuteRootScript
{
public:
    static constexpr HActionType kActionType = HActionType::ExecuteWorkflow;
    AExecuteWorkflow() = default;
    AExecuteWorkflow(const AExecuteWorkflow&) = default;

    HActionType GetActionType() const override { return kActionType; }
    std::unique_ptr<HBaseAction> Clone() const override { return std::make_unique<AExecuteWorkflow>(*this); }
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    using HBaseAction::SaveToDictionary;

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    QString GetScriptTypeName() const override { return QStringLiteral("Automator Workflow"); }
    QString GetLongScriptDisplayName() const override { return QStringLiteral("Automator Workflow"); }
    std::unique_ptr<TempScriptHolder> GetTempScriptHolder() override;
    bool TrimResults() const override { return false; }
    bool IncludeStdErr() const override { return false; }
    const ::DisplayResults::Data& DisplayData() const override { return mDisplay; }
    QStringList GetIncludedVariables() const override { return {}; }
    const char* UnavailableRunner() const override { return "Automator Workflow"; }

    void SetPath(const QString& path) { mPath = path; }
    const QString& GetPath() const { return mPath; }

private:
    QString mPath;
    ::DisplayResults::Data mDisplay{kDisplayResultsNone};
};
