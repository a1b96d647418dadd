#include "Actions/Variables/ASetVariableToKeychainPassword.h"

#include "Defines/QVVariables.h"
#include "Platform/PasswordStore.h"
#include "Platform/Platform.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kSetVariableToKeychainPasswordVariableKey = QStringLiteral("Variable");
const QString kSetVariableToKeychainPasswordPasswordNameKey = QStringLiteral("PasswordName");
const QString kSetVariableToKeychainPasswordPasswordAccountKey = QStringLiteral("PasswordAccount");
const QString kLoginAccount = QStringLiteral("%UserLoginID%");
} // namespace

QV_DEFINE_ACTION_MAKER(ASetVariableToKeychainPassword)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetVariableToKeychainPassword>();
}

ASetVariableToKeychainPassword::ASetVariableToKeychainPassword()
{
    TakeFieldDefaults();
}

const PlistFields<ASetVariableToKeychainPassword>& ASetVariableToKeychainPassword::Fields()
{
    static const PlistFields<ASetVariableToKeychainPassword> fields{
        PlistKey<&ASetVariableToKeychainPassword::mPasswordName>(
            kSetVariableToKeychainPasswordPasswordNameKey, QStringLiteral("Password Name"), PlistWrite::Always),
        PlistKey<&ASetVariableToKeychainPassword::mPasswordAccount>(kSetVariableToKeychainPasswordPasswordAccountKey, kLoginAccount,
                                                                    PlistWrite::Always),
    };
    return fields;
}

void ASetVariableToKeychainPassword::CopyOtherMembers(const ASetVariableToKeychainPassword& from)
{
    QVAssertText(from.mToken.IsFinished(), "other.mToken == ThreadFinished::kNull");
    mVariable = from.mVariable;
}

void ASetVariableToKeychainPassword::SaveOtherKeys(QVariantMap& dictionary) const
{
    mVariable.SaveToDictionary(dictionary, kSetVariableToKeychainPasswordVariableKey);
}

void ASetVariableToKeychainPassword::LoadOtherKeys(const QVariantMap& dictionary)
{
    mVariable.LoadFromDictionary(dictionary, kSetVariableToKeychainPasswordVariableKey, QStringLiteral("VarName"));
    // A reading action always has an account to look under: an empty one means the user's.
    if (mPasswordAccount.isEmpty())
        mPasswordAccount = kLoginAccount;
}

QString ASetVariableToKeychainPassword::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("aSetVariableToKeychainPassword_DescriptionFormat"))
                        .toUtf8()
                        .constData(),
                    mVariable.GetName(), mPasswordName);
}

void ASetVariableToKeychainPassword::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mVariable.GetName());
    searchee.Add(mPasswordName);
    searchee.Add(mPasswordAccount);
}

bool ASetVariableToKeychainPassword::CanFailWithSettings() const
{
    return !QVVariables::ValidVariable(mVariable.GetName());
}

QString ASetVariableToKeychainPassword::GetVariable() const
{
    return TokenText::GetResult(mVariable.GetName());
}

void ASetVariableToKeychainPassword::SetVariableText(const QString& name)
{
    QVAssertText(!name.isNull(), "inVariable");
    mVariable = name.isNull() ? QString("") : name;
}

float ASetVariableToKeychainPassword::DoAction()
{
    const QString account = TokenText::GetResult(mPasswordAccount);
    float credit = 0;
    const QString service = TokenText::GetResult(mPasswordName, {.timeSaved = &credit});
    mHasResult = false;
    const unsigned long long token = mToken.Start();
    mInstance = VariableInstanceInformation::FromCurrent();
    QVAssertText(mInstance.HasMacroInstance(), "instance.GetThisExecutionMacro()");
    XDispatchQueue::Global().Async(
        [this, token, account, service, store = Platform::PasswordStore::Current()]
        {
            const Platform::PasswordLookup found = store->Find(service, account);
            std::optional<QString> password;
            if (found.status == Platform::PasswordStoreStatus::kSuccess)
                password = found.password;
            else
                QVLog("display", "Failed to get password for %@:%@ with error %d", account, service,
                      int(found.status));
            Platform::RunOnMainThread(
                [this, token, password]
                {
                    // An abandoned token means the action was aborted (or is gone): the result is dropped
                    // without touching it.
                    if (ThreadFinished::IsFinished(token))
                        return;
                    mFound = password;
                    mHasResult = true;
                    ThreadFinished::Finished(token);
                });
        });
    return credit;
}

void ASetVariableToKeychainPassword::ProcessResults(const std::optional<QString>& password)
{
    const QString expanded = TokenText::GetResult(mVariable.GetName());
    if (const std::optional<QString> name = QVVariables::ValidVariable(expanded))
        QVVariables::Set(mInstance, *name, password.value_or(QString()), QVVariables::kFromEngineAction);
    else
        ThisActionFailed(QVFormat("Set Variable to Keychain Password failed to set variable “%@” (from “%@”)",
                                  expanded, mVariable.GetName()));
}

bool ASetVariableToKeychainPassword::IsActionCompleted()
{
    if (!mToken.IsFinished())
        return false;
    // Applied while the executor polls, so that a failure belongs to the running action.
    if (mHasResult)
    {
        mHasResult = false;
        ProcessResults(mFound);
        mFound.reset();
    }
    return true;
}

void ASetVariableToKeychainPassword::ActionAborted()
{
    mToken.AbandonToken();
    mHasResult = false;
    mFound.reset();
}

void ASetVariableToKeychainPassword::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mVariable.UpdateToDefaultValues(forNewAction);
}
