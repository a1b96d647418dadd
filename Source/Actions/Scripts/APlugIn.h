// An action type of the user's own: a folder inside "Quavrel Actions" in the application-support
// folder holds "Quavrel Action.plist" (name, title, parameters, script, icon, time-out), the
// script and an icon. The action names the folder, keeps the user's values for the parameters,
// and runs the script with them in its environment as QVPARAM_ variables.
//
// Descriptions and icons are read once and kept until ClearCache (a reload request); a folder
// that could not be read is not remembered, so a plug-in installed later is found at once.
#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "Actions/Scripts/AExecuteRootScript.h"

enum InformationParameterType : int32_t
{
    kInformationParameterINVALID = 0,
    kInformationParameterString = 1,
    kInformationParameterTokenString = 2,
    kInformationParameterCalculation = 3,
    kInformationParameterText = 4,
    kInformationParameterTokenText = 5,
    kInformationParameterCheckbox = 6,
    kInformationParameterPopupMenu = 7,
    kInformationParameterHidden = 8,
};
inline constexpr const char* kInformationParameterTypesNames[] = {
    "INVALID", "String", "TokenString", "Calculation", "Text", "TokenText", "Checkbox", "PopupMenu", "Hidden"};

class APlugIn : public AExecuteRootScript
{
public:
    static constexpr HActionType kActionType = HActionType::PlugIn;
    APlugIn() = default;
    APlugIn(const APlugIn&) = default;
    // A new action of the installed plug-in `folderName`: its result shown as the description's
    // first "Results" kind, its parameters at their defaults.
    explicit APlugIn(const QString& folderName);

    HActionType GetActionType() const override { return kActionType; }
    std::unique_ptr<HBaseAction> Clone() const override { return std::make_unique<APlugIn>(*this); }
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    using HBaseAction::SaveToDictionary;

    QString GetNewActionTitle() const override { return Name(); }
    QString InternalGetActionDescriptionString() const override;
    QString GetToolTip() const override;
    XIcon GetActionXIcon() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    QString GetScriptTypeName() const override { return Name(); }
    QString GetLongScriptDisplayName() const override;
    std::unique_ptr<TempScriptHolder> GetTempScriptHolder() override;
    bool StripTrailingLineFeed() const override { return mStripLineFeed; }
    bool TrimResults() const override { return mTrimResults; }
    bool IncludeStdErr() const override { return mIncludeStdErr; }
    const ::DisplayResults::Data& DisplayData() const override { return mDisplay; }
    std::optional<QVariantMap> GetExecutionParameters() const override;
    QStringList GetIncludedVariables() const override { return {}; }
    const char* UnavailableRunner() const override;

    // Empties the description and icon caches.
    static void ClearCache();
    // The folder's description, read once; none for a folder name that is not one plain path
    // component, or when the file is missing or no dictionary.
    static std::optional<QVariantMap> InformationForFolderName(const QString& folderName);
    // "<application support>/Quavrel Actions", made when missing.
    static QString PlugInsFolder();

    // Editor: the folder names of the installed plug-ins whose description loads, in the file
    // system's order.
    static QStringList ListPlugIns();
    // Editor: whether an archive whose listing is `listing` looks like a plug-in.
    static bool UnzipLikelyContains(const QString& listing);
    // Editor: installs the unpacked plug-in folder at `path` under its own name, telling the user
    // when that name is taken or the folder holds no loadable description; true when installed.
    static bool ImportUnzipped(const QString& path);
    // Posted in-process, with nothing attached, after a plug-in was installed.
    static inline const QString kReloadThirdPartyActionsNotification =
        QStringLiteral("ReloadThirdPartyActionsNotification");

    // One usable entry of the description's parameters.
    struct ParameterEntry
    {
        QString label;
        InformationParameterType type;
    };
    // The description's usable parameters in order; entries with problems are logged and left out.
    std::vector<ParameterEntry> GetInformationParameterEntries() const;
    // Whether an entry of the description's parameters is not "Hidden"; an entry with problems
    // counts as shown (the user should see it).
    bool HasShownParameterEntry() const;
    // The "Menu" text of the description's parameter entry `index`; none when it has none.
    std::optional<QString> GetInformationParameterEntryMenu(qsizetype index) const;
    // The description's "HelpURL" text, when it has one.
    std::optional<QString> GetInformationHelpURL() const;
    DisplayResultsKind GetInformationDefaultDisplayKind() const;
    virtual bool IsAllowedDisplayKind(DisplayResultsKind kind) const;
    virtual int CountAllowedDisplayKind() const;
    // Whether the pane shows the result choices, and whether the action needs its pane for them.
    virtual bool ShouldDisplayKind() const;
    virtual bool NeedDisplayKind() const;
    // The empty text when the label has no value (or is no variable name).
    QString GetParameterValue(const QString& label) const;
    void SetParameterValue(const QString& label, const QString& value);
    const QString& GetActionKey() const { return mFolderName; }
    const ::DisplayResults::Data& GetDisplayData() const { return mDisplay; }
    void UpdateToDefaultValues(bool forNewAction) override;

    const QString& GetFolderName() const { return mFolderName; }
    void SetFolderName(const QString& folderName) { mFolderName = folderName; }
    const QVariantMap& GetParameterValues() const { return mParameters; }
    void SetParameterValues(const QVariantMap& values) { mParameters = values; }
    bool GetTrimResults() const { return mTrimResults; }
    void SetTrimResults(bool trim) { mTrimResults = trim; }
    bool GetIncludeStdErr() const { return mIncludeStdErr; }
    void SetIncludeStdErr(bool include) { mIncludeStdErr = include; }
    DisplayResultsKind GetDisplayKind() const { return mDisplay.GetKind(); }
    void SetDisplayKind(DisplayResultsKind kind) { mDisplay.SetKind(kind); }

protected:
    // The description's "Timeout" (or "Time Out") when it is a number; a period of a hundredth
    // of a second or less means the plug-in never times out.
    bool HasTimeOutWithSettings() const override { return DefaultTimeOutPeriod() > 0.01; }
    double DefaultTimeOutPeriodWithSettings() const override;

private:
    QString Name() const;
    // Brings the stored values up to date with the description's defaults.
    void UpdateToDefaults();
    // The path of the description's file under `key` in the plug-in folder, when the name is a
    // plain file name.
    std::optional<QString> FileForKey(const QVariantMap& information, const QString& key) const;

    QString mFolderName;
    QVariantMap mParameters;
    ::DisplayResults::Data mDisplay{kDisplayResultsNone};
    bool mTrimResults = true;
    bool mIncludeStdErr = true;
    bool mStripLineFeed = false;
};
