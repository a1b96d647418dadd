// Set Keychain Password to Text: stores a text as the password of a service (the password name)
// and account, replacing any item stored for them. Failures are only logged: the macro goes on.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

class ASetKeychainPasswordToText
    : public HActionOf<ASetKeychainPasswordToText, HActionType::SetKeychainPasswordToText>
{
public:
    ASetKeychainPasswordToText();

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    const QString& GetPasswordName() const { return mPasswordName; }
    void SetPasswordName(const QString& name) { mPasswordName = name; }
    const QString& GetPasswordAccount() const { return mPasswordAccount; }
    void SetPasswordAccount(const QString& account) { mPasswordAccount = account; }
    void SetText(const QString& text) { mText = text; }

private:
    friend HActionOf;
    void CopyOtherMembers(const ASetKeychainPasswordToText& from);
    static const PlistFields<ASetKeychainPasswordToText>& Fields();

    QString mPasswordName;
    QString mPasswordAccount;
    QString mText;
    ThreadFinishedActionToken mToken;
};
