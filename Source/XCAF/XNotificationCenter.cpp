#include "XCAF/XNotificationCenter.h"

#include <atomic>
#include <vector>

#include <QHash>
#include <QStringList>

#include "Platform/NotificationBus.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

const QString kQVNotificationObject = QStringLiteral("com.tollmere.quavrel.notification");

namespace
{
using Platform::NotificationBus;

// One registration of a receiver for one name. Deliveries work on a snapshot of the list and
// skip registrations made inactive meanwhile, so a receiver removed by an earlier callback of
// the same delivery is not called.
struct Registration
{
    enum class Kind
    {
        Inheriting,
        Selector,
    };
    Kind kind;
    const void* owner;
    XNotificationCenter* receiver = nullptr; // Inheriting
    XNotificationCenter::Selector selector;  // Selector
    bool active = true;
};
using RegistrationList = std::vector<std::shared_ptr<Registration>>;

// Everything the centre keeps. The registries belong to the main thread.
struct CentreState
{
    QHash<QString, RegistrationList> distributed;
    QHash<QString, RegistrationList> internal;
    // Names per selector receiver, for the messages about unmatched removals and the dump at quit.
    QHash<const void*, QSet<QString>> cocoaNames;
    std::atomic<bool> loggedNoBus{false};
};

// Never destroyed, so observers held in statics can still unregister while the process exits.
CentreState& State()
{
    static auto* state = new CentreState;
    return *state;
}

QString AddressText(const void* address)
{
    return QString::asprintf("%p", address);
}

void AddRegistration(QHash<QString, RegistrationList>& registry, const QString& name,
                     std::shared_ptr<Registration> registration, bool distributed)
{
    RegistrationList& list = registry[name];
    const bool first = list.empty();
    list.push_back(std::move(registration));
    if (distributed && first && !NotificationBus::Listen(name) && !NotificationBus::CanTravel(name))
        QVLog("always", "Distributed Notification %@ not observed: the name cannot travel on the session bus", name);
}

// Removes the registrations of `name` that `match` selects; stops listening when none is left.
template <typename Match>
void RemoveRegistrations(QHash<QString, RegistrationList>& registry, const QString& name, Match match,
                         bool distributed)
{
    auto it = registry.find(name);
    if (it == registry.end())
        return;
    RegistrationList& list = it.value();
    std::erase_if(list, [&](const std::shared_ptr<Registration>& registration) {
        if (!match(*registration))
            return false;
        registration->active = false;
        return true;
    });
    if (list.empty())
    {
        registry.erase(it);
        if (distributed)
            NotificationBus::Unlisten(name);
    }
}

void Deliver(const QHash<QString, RegistrationList>& registry, const XNotification& notification)
{
    const auto it = registry.constFind(notification.name);
    if (it == registry.constEnd())
        return;
    const RegistrationList snapshot = it.value();
    for (const std::shared_ptr<Registration>& registration : snapshot)
    {
        if (!registration->active)
            continue;
        try
        {
            if (registration->kind == Registration::Kind::Inheriting)
                registration->receiver->NotificationCallback(notification.name, notification.userInfo);
            else
                registration->selector(notification);
        }
        catch (const XException& exception)
        {
            exception.WarnUncaught(QStringLiteral("NotificationCallback"));
        }
    }
}

void DeliverDistributed(const QString& name, const std::optional<QVariantMap>& userInfo)
{
    Deliver(State().distributed, XNotification{name, QVariant(kQVNotificationObject), userInfo});
}

void ReceiveFromBus(const Platform::BusNotification& arrived)
{
    // Only a sender known to be another user is dropped: one that has left the user's own bus
    // already is accepted by the bus layer, one that has left any other bus cannot be vouched for.
    if (!arrived.fromThisUser)
    {
        if (arrived.senderLeft)
            QVLog("always", "Distributed Notification %@ from %@ dropped: sender left a bus not of this user",
                  arrived.name, arrived.sender);
        else
            QVLog("always", "Distributed Notification %@ from %@ dropped: not sent by this user", arrived.name,
                  arrived.sender);
        return;
    }
    std::optional<QVariantMap> userInfo;
    if (!arrived.payload.isEmpty())
    {
        const QVResult<QVariant> value = PlistFromData(arrived.payload);
        std::optional<QVariantMap> dictionary = value ? PlistDictionary(*value) : std::nullopt;
        if (!dictionary)
        {
            QVLog("always", "Distributed Notification %@ from %@ dropped: its user info is not a dictionary (%@)",
                  arrived.name, arrived.sender, value.error());
            return;
        }
        userInfo = std::move(dictionary);
    }
    DeliverDistributed(arrived.name, userInfo);
}
} // namespace

// -------------------------------------------------------------------------------------------------
// Inheriting receivers

XNotificationCenter::XNotificationCenter() = default;

XNotificationCenter::~XNotificationCenter()
{
    RemoveEveryObserver();
}

void XNotificationCenter::AddObserver(const QString& name)
{
    QVAssertMainThread();
    QVAssertText(!name.isEmpty(), "!IsEmpty( name )");
    if (mRegistered.contains(name))
    {
        // Registering twice would deliver twice; the set already says it is registered.
        QVAssertFailed("![mRegistered containsObject:name]");
        return;
    }
    if (name.isEmpty())
        return;
    mRegistered.insert(name);
    auto registration = std::make_shared<Registration>(Registration{Registration::Kind::Inheriting, this, this, {}});
    AddRegistration(State().distributed, name, std::move(registration), true);
}

void XNotificationCenter::RemoveObserver(const QString& name)
{
    QVAssertMainThread();
    QVAssertText(!name.isEmpty(), "!IsEmpty( name )");
    if (!mRegistered.contains(name))
    {
        QVAssertFailed("[mRegistered containsObject:name]");
        return;
    }
    RemoveRegistrations(
        State().distributed, name,
        [this](const Registration& r)
        { return r.kind == Registration::Kind::Inheriting && r.receiver == this; },
        true);
    mRegistered.remove(name);
}

void XNotificationCenter::RemoveEveryObserver()
{
    for (const QString& name : std::as_const(mRegistered))
        RemoveRegistrations(
            State().distributed, name,
            [this](const Registration& r)
            { return r.kind == Registration::Kind::Inheriting && r.receiver == this; },
            true);
    mRegistered.clear();
}

// -------------------------------------------------------------------------------------------------
// Posting

void XNotificationCenter::PostNotification(const QString& name, const std::optional<QVariantMap>& userInfo,
                                           bool deliverImmediately)
{
    (void)deliverImmediately; // bus signals are always delivered at once
    if (!IsMainThread())
    {
        QVAssertFailed("[NSThread isMainThread]");
        XErrorHandler::PrivateLogMessage(true, QVFormat("Distributed Notification %@ sent from non-main thread", name));
    }
    if (name.isEmpty())
    {
        QVAssertFailed("!IsEmpty( name )");
        return;
    }

    QByteArray payload;
    if (userInfo)
    {
        const QVResult<QByteArray> data = PlistToData(QVariant(*userInfo), PlistFormat::Binary);
        if (!data)
        {
            QVLog("always", "Distributed Notification %@ not posted: its user info is not a property list (%@)", name,
                  data.error());
            return;
        }
        payload = *data;
    }

    switch (NotificationBus::Post(name, payload))
    {
    case NotificationBus::PostResult::Sent:
        return;
    case NotificationBus::PostResult::InvalidName:
        QVLog("always", "Distributed Notification %@ not posted: the name cannot travel on the session bus", name);
        return;
    case NotificationBus::PostResult::NoBus:
        if (!State().loggedNoBus.exchange(true))
            QVLog("always", "No session bus: distributed notifications reach this process only");
        Platform::RunOnMainThread([name, userInfo] { DeliverDistributed(name, userInfo); });
        return;
    }
}

void XNotificationCenter::PostApplicationInternalNotification(const QString& name, const QVariant& object,
                                                              const std::optional<QVariantMap>& userInfo)
{
    if (name.isEmpty())
    {
        QVAssertFailed("!IsEmpty( name )");
        return;
    }
    XNotification notification{name, object, userInfo};
    if (!IsMainThread())
    {
        QVAssertFailed("[NSThread isMainThread]");
        XErrorHandler::PrivateLogMessage(true, QVFormat("Notification %@ sent fromt non-main thread", name));
        // The observers belong to the main thread: deliver there rather than race them.
        Platform::RunOnMainThread([notification = std::move(notification)]
                                  { Deliver(State().internal, notification); });
        return;
    }
    Deliver(State().internal, notification);
}

// -------------------------------------------------------------------------------------------------
// Selector receivers

void XNotificationCenter::AddCocoaObserver(const void* observer, Selector selector, const QString& name)
{
    QVAssertMainThread();
    if (name.isEmpty())
    {
        QVAssertFailed("!IsEmpty( name )");
        return;
    }
    if (!observer || !selector)
    {
        QVAssertFailed("observer && selector");
        return;
    }
    QSet<QString>& names = State().cocoaNames[observer];
    if (names.contains(name))
        QVLog("always", "Duplicate AddCocoaObserver for %@", name);
    names.insert(name);
    auto registration =
        std::make_shared<Registration>(Registration{Registration::Kind::Selector, observer, nullptr, std::move(selector)});
    AddRegistration(State().distributed, name, std::move(registration), true);
}

void XNotificationCenter::RemoveCocoaObserver(const void* observer, const QString& name)
{
    QVAssertMainThread();
    if (name.isEmpty())
    {
        QVAssertFailed("!IsEmpty( name )");
        return;
    }
    CentreState& state = State();
    auto entry = state.cocoaNames.find(observer);
    if (entry == state.cocoaNames.end())
        QVLog("always", "No Target for RemoveCocoaObserver for %@", name);
    else
    {
        if (!entry->contains(name))
            QVLog("always", "Missing Name for RemoveCocoaObserver for %@", name);
        entry->remove(name);
    }
    RemoveRegistrations(
        state.distributed, name,
        [observer](const Registration& r)
        { return r.kind == Registration::Kind::Selector && r.owner == observer; },
        true);
}

void XNotificationCenter::RemoveEveryCocoaObserver(const void* observer)
{
    QVAssertMainThread();
    CentreState& state = State();
    const auto entry = state.cocoaNames.constFind(observer);
    if (entry == state.cocoaNames.constEnd())
        return;
    const QSet<QString> names = entry.value();
    state.cocoaNames.erase(entry);
    for (const QString& name : names)
        RemoveRegistrations(
            state.distributed, name,
            [observer](const Registration& r)
            { return r.kind == Registration::Kind::Selector && r.owner == observer; },
            true);
}

void XNotificationCenter::DumpRemainingCocoaNotifications()
{
    if (!XErrorHandler::IsZany())
        return;
    const auto& cocoaNames = State().cocoaNames;
    for (auto it = cocoaNames.constBegin(); it != cocoaNames.constEnd(); ++it)
    {
        QStringList names(it.value().begin(), it.value().end());
        names.sort();
        XErrorHandler::PrivateLogMessage(true, QVFormat("observer %@: %@", AddressText(it.key()),
                                                        names.join(QLatin1Char(','))));
    }
}

// -------------------------------------------------------------------------------------------------
// Internal observers

void XNotificationCenter::AddApplicationInternalObserver(const void* observer, Selector selector, const QString& name)
{
    QVAssertMainThread();
    if (name.isEmpty() || !observer || !selector)
    {
        QVAssertFailed("!IsEmpty( name ) && observer && selector");
        return;
    }
    auto registration =
        std::make_shared<Registration>(Registration{Registration::Kind::Selector, observer, nullptr, std::move(selector)});
    AddRegistration(State().internal, name, std::move(registration), false);
}

void XNotificationCenter::RemoveApplicationInternalObserver(const void* observer)
{
    QVAssertMainThread();
    auto& internal = State().internal;
    const QStringList names = internal.keys();
    for (const QString& name : names)
        RemoveRegistrations(
            internal, name, [observer](const Registration& r) { return r.owner == observer; }, false);
}

void XNotificationCenter::InstallHooks()
{
    NotificationBus::SetDeliveryHook(ReceiveFromBus);
}

void XNotificationCenter::ResetForTesting()
{
    QVAssertMainThread();
    CentreState& state = State();
    for (auto it = state.distributed.cbegin(); it != state.distributed.cend(); ++it)
    {
        for (const std::shared_ptr<Registration>& registration : it.value())
            registration->active = false;
        NotificationBus::Unlisten(it.key());
    }
    for (const RegistrationList& list : std::as_const(state.internal))
        for (const std::shared_ptr<Registration>& registration : list)
            registration->active = false;
    state.distributed.clear();
    state.internal.clear();
    state.cocoaNames.clear();
    state.loggedNoBus = false;
}

// -------------------------------------------------------------------------------------------------
// Block observers

std::shared_ptr<BlockNotificationObserver> BlockNotificationObserver::blockNotificationObserver(const QString& name,
                                                                                                Block block)
{
    std::shared_ptr<BlockNotificationObserver> observer(new BlockNotificationObserver);
    observer->block = std::move(block);
    BlockNotificationObserver* raw = observer.get();
    XNotificationCenter::AddCocoaObserver(
        raw, [raw](const XNotification& notification) { raw->performWithBlock(notification); }, name);
    return observer;
}

std::shared_ptr<BlockNotificationObserver> BlockNotificationObserver::blockNotificationObserver(
    const QString& name, BlockWithInfo blockWithInfo)
{
    std::shared_ptr<BlockNotificationObserver> observer(new BlockNotificationObserver);
    observer->blockWithInfo = std::move(blockWithInfo);
    BlockNotificationObserver* raw = observer.get();
    XNotificationCenter::AddCocoaObserver(
        raw, [raw](const XNotification& notification) { raw->performWithBlockWithInfo(notification); }, name);
    return observer;
}

BlockNotificationObserver::~BlockNotificationObserver()
{
    XNotificationCenter::RemoveEveryCocoaObserver(this);
}

void BlockNotificationObserver::performWithBlock(const XNotification&)
{
    // A copy: the block may let go of this observer while it runs.
    if (Block run = block)
        run();
}

void BlockNotificationObserver::performWithBlockWithInfo(const XNotification& notification)
{
    if (BlockWithInfo run = blockWithInfo)
        run(notification.userInfo);
}
