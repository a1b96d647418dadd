#include "Actions/Variables/ASetKeychainPasswordToText.h"

#include "Platform/PasswordStore.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kPasswordNameKey = QStringLiteral("PasswordName");
const QString kPasswordAccountKey = QStringLiteral("PasswordAccount");
const QString kSetKeychainPasswordToTextTextKey = QStringLiteral("Text");
} // namespace

QV_DEFINE_ACTION_MAKER(ASetKeychainPasswordToText)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetKeychainPasswordToText>();
}

ASetKeychainPasswordToText::ASetKeychainPasswordToText()
{
    TakeFieldDefaults();
}

const PlistFields<ASetKeychainPasswordToText>& ASetKeychainPasswordToText::Fields()
{
    static const PlistFields<ASetKeychainPasswordToText> fields{
        PlistKey<&ASetKeychainPasswordToText::mPasswordName>(
            kPasswordNameKey, QStringLiteral("Password Name"), PlistWrite::Always),
        // Unlike the reading action, an empty account stays empty: an item may be stored so.
        PlistKey<&ASetKeychainPasswordToText::mPasswordAccount>(
            kPasswordAccountKey, QStringLiteral("%UserLoginID%"), PlistWrite::Always),
        PlistKey<&ASetKeychainPasswordToText::mText>(kSetKeychainPasswordToTextTextKey, QString(), PlistWrite::Always),
    };
    return fields;
}

void ASetKeychainPasswordToText::CopyOtherMembers(const ASetKeychainPasswordToText& from)
{
    QVAssertText(from.mToken.IsFinished(), "other.mToken == ThreadFinished::kNull");
}

QString ASetKeychainPasswordToText::InternalGetActionDescriptionString() const
{
    return QVFormat(
        qvr::localized(QStringLiteral("aSetKeychainPasswordToText_DescriptionFormat")).toUtf8().constData(),
        mPasswordName);
}

void ASetKeychainPasswordToText::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mPasswordName);
    searchee.Add(mPasswordAccount);
    searchee.Add(mText);
}

float ASetKeychainPasswordToText::DoAction()
{
    const QString account = TokenText::GetResult(mPasswordAccount);
    const QString service = TokenText::GetResult(mPasswordName);
    float credit = 0;
    const QString password = TokenText::GetResult(mText, {.timeSaved = &credit});
    const unsigned long long token = mToken.Start();
    XDispatchQueue::Global().Async(
        [token, account, service, password, store = Platform::PasswordStore::Current()]
        {
            // The store replaces nothing itself: the old item goes first, so exactly one remains.
            const Platform::PasswordStoreStatus deleted = store->Delete(service, account);
            if (deleted != Platform::PasswordStoreStatus::kSuccess)
                QVLog("display", "Failed to delete keychain password (error %d)", int(deleted));
            const Platform::PasswordStoreStatus added = store->Add(service, account, password);
            if (added != Platform::PasswordStoreStatus::kSuccess)
                QVLog("display", "Failed to set keychain password (error %d)", int(added));
            // An abandoned token ignores this: nobody waits any more.
            ThreadFinished::Finished(token);
        });
    return credit;
}

bool ASetKeychainPasswordToText::IsActionCompleted()
{
    return mToken.IsFinished();
}

void ASetKeychainPasswordToText::ActionAborted()
{
    mToken.AbandonToken();
}
