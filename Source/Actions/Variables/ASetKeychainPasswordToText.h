// Set Keychain Password to Text: stores a text as the password of a service (the password name)
// and account, replacing any item stored for them. Failures are only logged: the macro goes on.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HBaseAction.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

class ASetKeychainPasswordToText : public HBaseAction
{
public:
    ASetKeychainPasswordToText();
    // Copies the settings; the copy has no token of its own yet.
    ASetKeychainPasswordToText(const ASetKeychainPasswordToText& other);

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::SetKeychainPasswordToText; }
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
    static const PlistFields<ASetKeychainPasswordToText>& Fields();

    QString mPasswordName = QStringLiteral("Password Name");
    QString mPasswordAccount = QStringLiteral("%UserLoginID%");
    QString mText;
    ThreadFinishedActionToken mToken;
};
