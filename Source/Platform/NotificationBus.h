// Distributed notifications on the session bus: a signal on the object path
// "/com/tollmere/quavrel/notification", interface "com.tollmere.quavrel.notification", member =
// the notification's name, one argument of type ay (the user info, already encoded; empty =
// none). A name that is not a bus member name ("Quavrel Stream Deck Key", posted by programs
// outside the suite) travels as member "Notification" with arguments (s name, ay user info), and
// its listeners match on arg0. Every listening process receives every signal of the names it
// listens to, its own included, on its main thread. The sender's Unix user is looked up once per
// unique bus name.
#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

namespace Platform
{

struct BusNotification
{
    QString name;
    QByteArray payload;
    QString sender;            // the sender's unique bus name
    bool fromThisUser = false; // false also when the sender's user could not be established
    bool senderLeft = false;   // it had left the bus before its user was asked
};

class NotificationBus
{
public:
    enum class PostResult
    {
        Sent,
        NoBus,
        InvalidName, // see CanTravel
    };

    // Any thread. The signal goes only onto the bus; it comes back from there.
    static PostResult Post(const QString& name, const QByteArray& payload);

    // Main thread. Listening is per name (one match rule each); the caller counts its own
    // observers. False without a session bus.
    static bool Listen(const QString& name);
    static void Unlisten(const QString& name);

    // Whether a session bus is connected (connects on first use).
    static bool IsAvailable();
    // A bus member name: 1 to 255 of [A-Za-z0-9_], not starting with a digit. Such a name
    // travels as its own member.
    static bool IsMemberName(const QString& name);
    // Whether the name can be posted and listened to at all: a member name, or a text that a
    // bus string and an arg0 match rule can carry (no NUL, no apostrophe, well-formed UTF-16,
    // at most 512 bytes of UTF-8).
    static bool CanTravel(const QString& name);

    // Receives every arriving signal on the main thread; bound by the notification centre.
    static void SetDeliveryHook(std::function<void(const BusNotification&)> hook);

    // Pretends this process runs as `uid` when judging senders (tests); nullopt: the real one.
    static void SetExpectedUserForTesting(std::optional<unsigned> uid);
    // Sender users looked up so far and still cached.
    static size_t CachedSenderCount();
};

} // namespace Platform
