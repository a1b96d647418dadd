// Execute Macro: runs another macro, either inside the current execution (waiting for it, as
// a loop for loop control) or as a separate execution started after this tick.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/ActionTrackingIDContainer.h"
#include "Actions/Framework/HBaseAction.h"

// The deepest that synchronous macro and subroutine calls nest; the next call fails.
inline constexpr int kMaximumMacroCallDepth = 100;

class AExecuteMacro : public HBaseAction
{
public:
    AExecuteMacro() = default;
    AExecuteMacro(const AExecuteMacro& other);

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    // Throws XException when the macro UID is missing.
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::ExecuteMacro; }
    QString InternalGetActionDescriptionString() const override;
    XIcon GetActionDescriptionXIconSeenMacros(HMacroSeenSet& seen) const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    bool IsLoop() const override { return true; }

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    const QString& GetMacroUID() const { return mMacroUID; }
    void SetMacroUID(const QString& uid) { mMacroUID = uid; }
    bool GetAsynchronously() const { return mAsynchronously; }
    void SetAsynchronously(bool async) { mAsynchronously = async; }
    bool GetUseParameter() const { return mUseParameter; }
    void SetUseParameter(bool use) { mUseParameter = use; }
    const QString& GetParameter() const { return mParameter; }
    void SetParameter(const QString& parameter) { mParameter = parameter; }

private:
    static const PlistFields<AExecuteMacro>& Fields();

    ActionTrackingIDContainer mTracking;
    QString mMacroUID = QStringLiteral("");
    bool mAsynchronously = false;
    bool mUseParameter = false;
    QString mParameter = QStringLiteral("");
};
