// The engine's side of the remote-trigger relay: one WebSocket connection, open while any remote
// trigger is registered, on which the full names of the remote triggers are registered and kept
// in step, and from which trigger messages reach the remote trigger manager. Reconnects with a
// growing, randomised back-off, pings every half hour or so and reconnects early when the
// network comes back. Every delay runs on the installed clock's event time. Main thread.
//
// The relay's base address is the engine preference "RemoteTriggerRelayURL"; there is no
// built-in host. It must be wss, except on a loopback address.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QSet>
#include <QString>
#include <QUrl>

namespace Platform
{
class WebSocketClient;
}

enum class RTState
{
    kClosed = 0,
    kOpening = 1,
    kOpen = 2,
};

class RemoteTriggerMonitor
{
public:
    // Longest relay message looked at, in UTF-16 units.
    static constexpr qsizetype kMaximumMessageLength = 1223;
    static constexpr int kNamesPerMessage = 25;

    // What a relay text says.
    struct Message
    {
        enum Kind
        {
            kUnknown,
            kTooLong,
            kGood,
            kTrigger,
        };
        Kind kind = kUnknown;
        QString name;  // kTrigger: the trigger's full name
        QString value; // kTrigger: the decoded value, "" when none
    };
    static Message ParseMessage(const QString& text);

    // The relay endpoint for a base address: its scheme, host and port with the path "/r/";
    // nullopt for an empty or unusable address, or one that is not wss off loopback.
    static std::optional<QUrl> RelayURL(const QString& base);

    static void Update();
    static void RegisterTrigger(uint32_t serialNumber);
    static void UnregisterTrigger(uint32_t serialNumber);
    static void DeferChanges();
    // Ends one deferral; the outermost sends what changed meanwhile, once.
    static void ProcessChanges();
    static int DeferralDepth();

    // The remote trigger manager sits above this layer and binds these (InstallQuavrelHooks):
    // the full names to register, and the handling of one trigger message. Until then no name
    // is wanted and messages go nowhere.
    static void SetManagerHooks(std::function<QSet<QString>()> fullNameSet,
                                std::function<void(const QString& name, const QString& value)> handleRemote);
    // Tests: the random 32-bit numbers the back-off and pings draw from (default getrandom).
    static void SetRandomHook(std::function<uint32_t()> random);

    // Tests: what the instance holds (nullptr before the first Update), and its removal.
    static RemoteTriggerMonitor* Instance();
    static void ResetForTesting();

    RTState GetState() const { return i_state; }
    const QSet<QString>& RegisteredNames() const { return i_socketTriggers; }
    double NextOpenAttemptTime() const { return i_nextOpenAttemptTime; }
    static constexpr double kMinimumOpenInterval = 1.0;
    double OpenRetryDelay() const { return i_openRetryDelay; }
    bool IsDeferringOpen() const { return i_deferringOpen; }

    ~RemoteTriggerMonitor();
    RemoteTriggerMonitor(const RemoteTriggerMonitor&) = delete;
    RemoteTriggerMonitor& operator=(const RemoteTriggerMonitor&) = delete;

private:
    RemoteTriggerMonitor();

    void update();
    void reopen();
    void open();
    void actualOpen();
    void networkChanged();
    void didOpen();
    void ping();
    void schedulePing();
    void didReceiveText(const QString& text);
    void didReceiveData();
    void sendDifferences();
    void sendSet(const QString& tag, const QSet<QString>& names);
    void send(const QString& text);
    void dropConnection();
    void cancelDelayedSteps();

    std::unique_ptr<Platform::WebSocketClient> i_connection;
    RTState i_state = RTState::kClosed;
    QSet<QString> i_socketTriggers;
    QSet<QString> i_desiredTriggers;
    double i_nextOpenAttemptTime = 0;
    double i_openRetryDelay = 0;
    // When the last connection attempt started: a relay that answers "GOOD" and hangs up resets
    // the back-off, so attempts are also kept at least kMinimumOpenInterval apart.
    std::optional<double> mLastActualOpenTime;
    bool i_deferringOpen = false;
    bool i_deferringOpenReachability = false;
    uint64_t mOpenTimer = 0;
    uint64_t mPingTimer = 0;
};
