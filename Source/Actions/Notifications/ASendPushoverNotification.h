// Send Pushover Notification: a push message to the user's devices through the push message
// service, with the application token and user key the user entered. The engine sends at most
// one push message every 15 seconds (process-wide, on the media clock); an action waits its turn,
// then succeeds or fails with the service's answer. The service's address is the engine
// preference PushoverAPIAddress, which has no default.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Utility/Scheduling/ThreadDataHolder.h"
#include "XCAF/XPlistFields.h"

namespace QVPushover
{
class Request;
}

enum SendPushoverNotificationMessageKind : int32_t
{
    kSendPushoverNotificationMessageKindNormal = 0,
    kSendPushoverNotificationMessageKindMonospace = 1,
    kSendPushoverNotificationMessageKindHTML = 2,
};
inline constexpr const char* kSendPushoverNotificationMessageKindName[] = {"Normal", "Monospace", "HTML"};
inline constexpr PlistEnum<SendPushoverNotificationMessageKind> kSendPushoverNotificationMessageKinds{
    kSendPushoverNotificationMessageKindName, kSendPushoverNotificationMessageKindNormal};

class ASendPushoverNotification : public HActionOf<ASendPushoverNotification, HActionType::SendPushoverNotification>
{
public:
    static constexpr int32_t kEmergencyPriority = 2;
    static constexpr int32_t kDefaultEmergencyRetry = 300;
    static constexpr int32_t kDefaultEmergencyExpire = 10800;
    // Seconds between two push messages of the process.
    static constexpr double kSendSpacing = 15;

    ASendPushoverNotification();
    ~ASendPushoverNotification() override;

    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    // Texts that may be valid once expanded: any text with a token, else only the characters
    // the service accepts.
    // Whether a key is a whole application token or user key: 20 to 40 ASCII letters or digits.
    static bool ValidToken(const QString& text);
    static bool ValidUser(const QString& text);
    static bool PotentiallyValidToken(const QString& text);
    static bool PotentiallyValidUser(const QString& text);
    static bool PotentiallyValidDevice(const QString& text);
    // As at the start of a process: the next action sends at once (tests).
    static void ResetLastSendForTesting();

    const QString& GetToken() const { return mToken; }
    void SetToken(const QString& token) { mToken = token; }
    const QString& GetUser() const { return mUser; }
    void SetUser(const QString& user) { mUser = user; }
    const QString& GetDevice() const { return mDevice; }
    void SetDevice(const QString& device) { mDevice = device; }
    const QString& GetTitle() const { return mTitle; }
    void SetTitle(const QString& title) { mTitle = title; }
    const QString& GetMessage() const { return mMessage; }
    void SetMessage(const QString& message) { mMessage = message; }
    SendPushoverNotificationMessageKind GetMessageKind() const { return mMessageKind; }
    void SetMessageKind(SendPushoverNotificationMessageKind kind) { mMessageKind = kind; }
    int32_t GetPriority() const { return mPriority; }
    void SetPriority(int32_t priority) { mPriority = priority; }
    int32_t GetEmergencyRetry() const { return mEmergencyRetry; }
    void SetEmergencyRetry(int32_t seconds) { mEmergencyRetry = seconds; }
    int32_t GetEmergencyExpire() const { return mEmergencyExpire; }
    void SetEmergencyExpire(int32_t seconds) { mEmergencyExpire = seconds; }
    const QString& GetURL() const { return mURL; }
    void SetURL(const QString& url) { mURL = url; }
    const QString& GetURLTitle() const { return mURLTitle; }
    void SetURLTitle(const QString& title) { mURLTitle = title; }
    const QString& GetSound() const { return mSound; }
    void SetSound(const QString& sound) { mSound = sound; }
    const QString& GetSoundTitle() const { return mSoundTitle; }
    void SetSoundTitle(const QString& title) { mSoundTitle = title; }

private:
    friend HActionOf;
    static const PlistFields<ASendPushoverNotification>& Fields();
    void LoadOtherKeys(const QVariantMap& dictionary);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void CopyOtherMembers(const ASendPushoverNotification& from);
    void Abandon();

    QString mToken;
    QString mUser;
    QString mDevice;
    QString mTitle;
    QString mMessage;
    SendPushoverNotificationMessageKind mMessageKind = kSendPushoverNotificationMessageKindNormal;
    int32_t mPriority = 0;
    int32_t mEmergencyRetry = kDefaultEmergencyRetry;
    int32_t mEmergencyExpire = kDefaultEmergencyExpire;
    QString mURL;
    QString mURLTitle;
    QString mSound;
    QString mSoundTitle;
    // This run's state.
    bool mSent = false;
    ThreadDataHolder mResult;
    std::shared_ptr<QVPushover::Request> mRequest;
};
