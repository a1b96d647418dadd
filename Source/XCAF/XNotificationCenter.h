// Distributed notifications between the engine, the editor and the command-line program, and
// in-process broadcasts. A distributed notification has a name beginning "QV_" (or, from a
// program outside the suite, a name such as "Quavrel Stream Deck Key"), the object
// "com.tollmere.quavrel.notification" and an optional user-info dictionary of property-list
// values; it reaches every observer of its name in every process of the user's session, the
// posting one included, on the receiver's main thread after the post returns.
//
// Three kinds of receiver: classes that inherit XNotificationCenter and override
// NotificationCallback; any object registered with a callback through AddCocoaObserver; and
// BlockNotificationObserver, which runs a block for one name for as long as it lives.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

extern const QString kQVNotificationObject; // "com.tollmere.quavrel.notification"

// What a callback receives: the name, the object and the user info (nullopt when none).
struct XNotification
{
    QString name;
    QVariant object;
    std::optional<QVariantMap> userInfo;
};

class XNotificationCenter
{
public:
    using Selector = std::function<void(const XNotification&)>;

    XNotificationCenter();
    XNotificationCenter(const XNotificationCenter&) = delete;
    XNotificationCenter& operator=(const XNotificationCenter&) = delete;

    // Main thread. Register and unregister this receiver for distributed notifications.
    virtual void AddObserver(const QString& name);
    virtual void RemoveObserver(const QString& name);
    virtual void RemoveEveryObserver();
    virtual void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) = 0;
    // A receiver that is destroyed never receives another message.
    virtual ~XNotificationCenter();

    const QSet<QString>& RegisteredNames() const { return mRegistered; }

    // Posts on the session bus (main thread; from elsewhere it is reported and posted all the
    // same). A user info that is not a property list is refused with a log line. Without a
    // session bus the notification is delivered in this process only.
    static void PostNotification(const QString& name, const std::optional<QVariantMap>& userInfo = std::nullopt,
                                 bool deliverImmediately = true);
    // Posts to this process's own observers of internal notifications, synchronously on the
    // main thread; it never touches the bus.
    static void PostApplicationInternalNotification(const QString& name, const QVariant& object = QVariant(),
                                                    const std::optional<QVariantMap>& userInfo = std::nullopt);

    // Callback receivers, keyed by the observer's address (main thread).
    static void AddCocoaObserver(const void* observer, Selector selector, const QString& name);
    static void RemoveCocoaObserver(const void* observer, const QString& name);
    static void RemoveEveryCocoaObserver(const void* observer);
    // With the Zany flag, one line per observer still registered.
    static void DumpRemainingCocoaNotifications();

    // Observers of internal notifications (main thread).
    static void AddApplicationInternalObserver(const void* observer, Selector selector, const QString& name);
    static void RemoveApplicationInternalObserver(const void* observer);

    // Binds the bus's delivery to this centre; called from InstallQuavrelHooks.
    static void InstallHooks();
    // Tests: forgets every registration and stops listening on the bus. Receivers still alive
    // keep their own lists of names, so call it only where none of them matters any more.
    static void ResetForTesting();

private:
    QSet<QString> mRegistered;
};

// Runs a block for one notification name for as long as it lives; the creator keeps it and
// lets it go to stop the messages.
class BlockNotificationObserver
{
public:
    using Block = std::function<void()>;
    using BlockWithInfo = std::function<void(const std::optional<QVariantMap>& userInfo)>;

    static std::shared_ptr<BlockNotificationObserver> blockNotificationObserver(const QString& name, Block block);
    static std::shared_ptr<BlockNotificationObserver> blockNotificationObserver(const QString& name,
                                                                               BlockWithInfo blockWithInfo);
    ~BlockNotificationObserver();

    BlockNotificationObserver(const BlockNotificationObserver&) = delete;
    BlockNotificationObserver& operator=(const BlockNotificationObserver&) = delete;

    void performWithBlock(const XNotification& notification);
    void performWithBlockWithInfo(const XNotification& notification);

private:
    BlockNotificationObserver() = default;

    Block block;
    BlockWithInfo blockWithInfo;
};
