// Set Variable to Keychain Password: reads the password stored for a service (the password
// name) and account into a variable. The store is asked on a worker queue; the result comes back
// to the main thread through the action's token, and an abort in between drops it.
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/VariableContainer.h"
#include "Defines/VariableInstanceInformation.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

class ASetVariableToKeychainPassword
    : public HActionOf<ASetVariableToKeychainPassword, HActionType::SetVariableToKeychainPassword>
{
public:
    ASetVariableToKeychainPassword();

    QString InternalGetActionDescriptionString() const override;
    void UpdateToDefaultValues(bool forNewAction) override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    // Only while the variable name as entered is no valid name (it may be made by tokens).
    bool CanFailWithSettings() const override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    // Main thread: stores the password found (empty when none was) in the variable.
    virtual void ProcessResults(const std::optional<QString>& password);

    // The variable name with its tokens expanded.
    QString GetVariable() const;
    void SetVariableText(const QString& name);
    QString GetVariableText() const { return mVariable.GetName(); }
    const QString& GetPasswordName() const { return mPasswordName; }
    void SetPasswordName(const QString& name) { mPasswordName = name; }
    const QString& GetPasswordAccount() const { return mPasswordAccount; }
    void SetPasswordAccount(const QString& account) { mPasswordAccount = account; }

private:
    friend HActionOf;
    void CopyOtherMembers(const ASetVariableToKeychainPassword& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<ASetVariableToKeychainPassword>& Fields();

    VariableContainer mVariable{QStringLiteral("VarName")};
    QString mPasswordName;
    QString mPasswordAccount;
    ThreadFinishedActionToken mToken;
    VariableInstanceInformation mInstance;
    // What the store answered, waiting for the executor's next poll.
    std::optional<QString> mFound;
    bool mHasResult = false;
};
