#include "Actions/Notifications/ASendPushoverNotification.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Actions/Notifications/QVPushover.h"
#include "Platform/Clock.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kMessageKindKey = QStringLiteral("MessageKind");
const QString kPriorityKey = QStringLiteral("Priority");
const QString kEmergencyRetryKey = QStringLiteral("EmergencyRetry");
const QString kEmergencyExpireKey = QStringLiteral("EmergencyExpire");
// The service keeps retrying no more often than this, and an emergency message no longer.
constexpr double kLeastEmergencyRetry = 30;
constexpr double kMostEmergencyExpire = 10800;

// Media-clock seconds of the process's last send. Unset at the start, which the spacing treats as
// the engine's start less 60 seconds: the first action always sends at once.
std::optional<double>& LastSend()
{
    static std::optional<double> last;
    return last;
}

double MediaSeconds()
{
    return double(Platform::Clock::Get().MediaTime()) / 1e6;
}

// A stored number as a 32-bit integer (a real loses its fraction; beyond the range wraps as the
// 64-bit value does).
std::optional<int32_t> Int32Number(const QVariant& value)
{
    if (const std::optional<qint64> integer = PlistInteger(value))
        return int32_t(*integer);
    if (!PlistIsNumber(value))
        return std::nullopt;
    const double real = PlistReal(value).value_or(0);
    if (!std::isfinite(real))
        return 0;
    // Within the 64-bit range, where the conversion is defined.
    return int32_t(qint64(std::clamp(std::trunc(real), -9.0e18, 9.0e18)));
}

bool AllOf(const QString& text, bool (*allowed)(QChar))
{
    return std::all_of(text.begin(), text.end(), allowed);
}
bool IsAlphanumeric(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}
} // namespace

QV_DEFINE_ACTION_MAKER(ASendPushoverNotification)
{
    Q_UNUSED(kind);
    return std::make_unique<ASendPushoverNotification>();
}

ASendPushoverNotification::ASendPushoverNotification()
{
    TakeFieldDefaults();
}

ASendPushoverNotification::~ASendPushoverNotification()
{
    Abandon();
}

const PlistFields<ASendPushoverNotification>& ASendPushoverNotification::Fields()
{
    using A = ASendPushoverNotification;
    static const PlistFields<A> fields{
        PlistKey<&A::mToken>(QStringLiteral("Token"), QString(), PlistWrite::Always),
        PlistKey<&A::mUser>(QStringLiteral("User"), QString(), PlistWrite::Always),
        PlistKey<&A::mDevice>(QStringLiteral("Device"), QString(), PlistWrite::Always),
        PlistKey<&A::mTitle>(QStringLiteral("Title"), QString(), PlistWrite::Always),
        PlistKey<&A::mMessage>(QStringLiteral("Message"), QString(), PlistWrite::Always),
        PlistKey<&A::mURL>(QStringLiteral("URL"), QString(), PlistWrite::Always),
        PlistKey<&A::mURLTitle>(QStringLiteral("URLTitle"), QString(), PlistWrite::Always),
        PlistKey<&A::mSound>(QStringLiteral("Sound"), QString(), PlistWrite::Always),
        PlistKey<&A::mSoundTitle>(QStringLiteral("SoundTitle"), QString(), PlistWrite::Always)
            .ForNew(QStringLiteral("User Default")),
    };
    return fields;
}

void ASendPushoverNotification::LoadOtherKeys(const QVariantMap& dictionary)
{
    const std::optional<SendPushoverNotificationMessageKind> kind =
        kSendPushoverNotificationMessageKinds.Find(dictionary.value(kMessageKindKey));
    if (!kind)
        QVThrow(QStringLiteral("good"));
    mMessageKind = *kind;
    mEmergencyRetry = kDefaultEmergencyRetry;
    mEmergencyExpire = kDefaultEmergencyExpire;
    const std::optional<int32_t> priority = Int32Number(dictionary.value(kPriorityKey));
    mPriority = priority.value_or(0);
    if (mPriority != kEmergencyPriority)
        return;
    const QVariant retry = dictionary.value(kEmergencyRetryKey);
    if (PlistIsNumber(retry) && PlistReal(retry).value_or(0) >= kLeastEmergencyRetry)
        mEmergencyRetry = Int32Number(retry).value_or(kDefaultEmergencyRetry);
    const QVariant expire = dictionary.value(kEmergencyExpireKey);
    if (PlistIsNumber(expire) && PlistReal(expire).value_or(kMostEmergencyExpire + 1) <= kMostEmergencyExpire)
        mEmergencyExpire = Int32Number(expire).value_or(kDefaultEmergencyExpire);
}

void ASendPushoverNotification::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kMessageKindKey, kSendPushoverNotificationMessageKinds.StoredName(mMessageKind));
    dictionary.insert(kPriorityKey, qint64(mPriority));
    if (mPriority == kEmergencyPriority)
    {
        dictionary.insert(kEmergencyRetryKey, qint64(mEmergencyRetry));
        dictionary.insert(kEmergencyExpireKey, qint64(mEmergencyExpire));
    }
}

void ASendPushoverNotification::CopyOtherMembers(const ASendPushoverNotification& from)
{
    mMessageKind = from.mMessageKind;
    mPriority = from.mPriority;
    mEmergencyRetry = from.mEmergencyRetry;
    mEmergencyExpire = from.mEmergencyExpire;
}

void ASendPushoverNotification::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    for (const QString* text : {&mToken, &mUser, &mDevice, &mTitle, &mMessage, &mURL, &mURLTitle, &mSound, &mSoundTitle})
        searchee.Add(*text);
}

bool ASendPushoverNotification::ValidToken(const QString& text)
{
    // Checked before the regex so that a pasted document never reaches the match engine.
    return text.size() <= 40 && qvr::isMatchedByRegex(text, QStringLiteral("\\A[A-Za-z0-9]{20,40}\\z"));
}

bool ASendPushoverNotification::ValidUser(const QString& text)
{
    return ValidToken(text);
}

bool ASendPushoverNotification::PotentiallyValidToken(const QString& text)
{
    return text.contains(u'%') || AllOf(text, IsAlphanumeric);
}

bool ASendPushoverNotification::PotentiallyValidUser(const QString& text)
{
    return text.contains(u'%') || AllOf(text, [](QChar c) { return IsAlphanumeric(c) || c == u','; });
}

bool ASendPushoverNotification::PotentiallyValidDevice(const QString& text)
{
    return text.contains(u'%') ||
           AllOf(text, [](QChar c) { return IsAlphanumeric(c) || c == u',' || c == u'-' || c == u'_'; });
}

void ASendPushoverNotification::ResetLastSendForTesting()
{
    LastSend().reset();
}

float ASendPushoverNotification::DoAction()
{
    Abandon();
    mSent = false;
    return 5;
}

bool ASendPushoverNotification::IsActionCompleted()
{
    if (!mSent)
    {
        const double now = MediaSeconds();
        std::optional<double>& last = LastSend();
        if (last && now - *last <= kSendSpacing)
            return false;
        mSent = true;
        last = now;
        mRequest = QVPushover::SendPushover(mResult.Start(), *this);
    }
    if (!mResult.IsFinished().isValid())
        return false;
    const std::optional<QString> error = mResult.GetError();
    Abandon();
    if (error)
        ThisActionFailed(*error);
    return true;
}

void ASendPushoverNotification::ActionAborted()
{
    // Never sends afterwards, and a reply arriving later finds no one.
    mSent = true;
    Abandon();
}

void ASendPushoverNotification::Abandon()
{
    if (mRequest)
    {
        mRequest->Abort();
        mRequest.reset();
    }
    mResult.AbandonToken();
}
