// Execute Macro: runs another macro, either inside the current execution (waiting for it, as
// a loop for loop control) or as a separate execution started after this tick.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/ActionTrackingIDContainer.h"
#include "Actions/Framework/HActionOf.h"

// The deepest that synchronous macro and subroutine calls nest; the next call fails.
inline constexpr int kMaximumMacroCallDepth = 100;

class AExecuteMacro : public HActionOf<AExecuteMacro, HActionType::ExecuteMacro>
{
public:
    AExecuteMacro() { TakeFieldDefaults(); }
    // For a macro dropped into an action list: a call of its subroutine when it has one, else an
    // Execute Macro aimed at the UID (which may name no macro).
    static std::unique_ptr<HBaseAction> NewExecuteMacroOrSubroutineFor(const QString& macroUID);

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
    friend HActionOf;
    static const PlistFields<AExecuteMacro>& Fields();
    // Throws XException when the macro UID is missing.
    void LoadOtherKeys(const QVariantMap& dictionary);

    ActionTrackingIDContainer mTracking;
    QString mMacroUID;
    bool mAsynchronously{};
    bool mUseParameter{};
    QString mParameter;
};
