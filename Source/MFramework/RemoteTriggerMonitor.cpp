#include "MFramework/RemoteTriggerMonitor.h"

#include <sys/random.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QStringList>

#include "Defines/QVPreferences.h"
#include "Platform/Clock.h"
#include "Platform/WebSocketClient.h"
#include "Utility/Network/Reachability.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

RemoteTriggerMonitor* gRemoteTriggerMonitor = nullptr;
int gDeferCount = 0;
bool gDeferChanged = false;
bool gLoggedUnavailable = false;

std::function<QSet<QString>()> gFullNameSet;
std::function<void(const QString&, const QString&)> gHandleRemote;
std::function<uint32_t()> gRandom;

uint32_t Random32()
{
    if (gRandom)
        return gRandom();
    uint32_t value = 0;
    while (::getrandom(&value, sizeof value, 0) != ssize_t(sizeof value))
    {
    }
    return value;
}

// A random fraction in [0, 1) in steps of one millionth.
double RandomFraction()
{
    return double(Random32() % 1000000) / 1000000.0;
}

double Now()
{
    return Platform::Clock::Get().EventTime();
}

// Characters a "." of the relay's message pattern does not match.
bool IsLineTerminator(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

long Cost(const QSet<QString>& names)
{
    if (names.isEmpty())
        return 0;
    long cost = 200 * (long(names.size()) / RemoteTriggerMonitor::kNamesPerMessage + 1);
    for (const QString& name : names)
        cost += long(name.size());
    return cost;
}

bool IsLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

} // namespace

RemoteTriggerMonitor::Message RemoteTriggerMonitor::ParseMessage(const QString& text)
{
    Message message;
    // Over-long texts are refused before anything else looks at them.
    if (text.size() > kMaximumMessageLength)
    {
        message.kind = Message::kTooLong;
        return message;
    }
    if (text == QLatin1String("GOOD"))
    {
        message.kind = Message::kGood;
        return message;
    }
    static const QString kTrig = QStringLiteral("TRIG:");
    if (!text.startsWith(kTrig) || std::any_of(text.cbegin(), text.cend(), IsLineTerminator))
        return message;
    const qsizetype secondColon = text.indexOf(QLatin1Char(':'), kTrig.size());
    if (secondColon < 0)
        return message;
    const qsizetype question = text.indexOf(QLatin1Char('?'), secondColon + 1);
    message.kind = Message::kTrigger;
    // No value is the empty text, never none: the trigger passes it on as it is.
    message.value = QStringLiteral("");
    if (question < 0)
        message.name = text.mid(secondColon + 1);
    else
    {
        message.name = text.mid(secondColon + 1, question - secondColon - 1);
        const QString decoded = qvr::decodeURLField(text.mid(question + 1));
        if (!decoded.isEmpty())
            message.value = decoded;
    }
    return message;
}

std::optional<QUrl> RemoteTriggerMonitor::RelayURL(const QString& base)
{
    const QUrl url(base.trimmed(), QUrl::StrictMode);
    if (base.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("wss") && !(scheme == QLatin1String("ws") && IsLoopbackHost(url.host())))
        return std::nullopt;
    QUrl relay;
    relay.setScheme(scheme);
    relay.setHost(url.host());
    relay.setPort(url.port());
    relay.setPath(QStringLiteral("/r/"));
    return relay;
}

// ---- Class operations ------------------------------------------------------------------------

void RemoteTriggerMonitor::Update()
{
    QVLog("RemoteTrigger", "RemoteTriggerMonitor Update");
    if (!gRemoteTriggerMonitor)
        gRemoteTriggerMonitor = new RemoteTriggerMonitor;
    gRemoteTriggerMonitor->update();
}

void RemoteTriggerMonitor::RegisterTrigger(uint32_t serialNumber)
{
    QVLog("RemoteTrigger", "RemoteTriggerMonitor RegisterTrigger");
    if (gDeferCount == 0)
    {
        QVLog("RemoteTrigger", "Undefered RegisterTrigger %ld", long(serialNumber));
        Update();
    }
    else
        gDeferChanged = true;
}

void RemoteTriggerMonitor::UnregisterTrigger(uint32_t serialNumber)
{
    QVLog("RemoteTrigger", "RemoteTriggerMonitor UnregisterTrigger");
    if (gDeferCount == 0)
    {
        QVLog("RemoteTrigger", "Undefered UnregisterTrigger %ld", long(serialNumber));
        Update();
    }
    else
        gDeferChanged = true;
}

void RemoteTriggerMonitor::DeferChanges()
{
    if (gDeferCount++ == 0)
        gDeferChanged = false;
}

void RemoteTriggerMonitor::ProcessChanges()
{
    QVAssertMessage(gDeferCount > 0, "gDeferCount > 0");
    if (gDeferCount <= 0)
        return;
    if (gDeferCount-- == 1 && gDeferChanged)
    {
        gDeferChanged = false;
        QVLog("RemoteTrigger", "Defered Update");
        Update();
    }
}

int RemoteTriggerMonitor::DeferralDepth()
{
    return gDeferCount;
}

void RemoteTriggerMonitor::SetManagerHooks(std::function<QSet<QString>()> fullNameSet,
                                           std::function<void(const QString&, const QString&)> handleRemote)
{
    gFullNameSet = std::move(fullNameSet);
    gHandleRemote = std::move(handleRemote);
}

void RemoteTriggerMonitor::SetRandomHook(std::function<uint32_t()> random)
{
    gRandom = std::move(random);
}

RemoteTriggerMonitor* RemoteTriggerMonitor::Instance()
{
    return gRemoteTriggerMonitor;
}

void RemoteTriggerMonitor::ResetForTesting()
{
    delete gRemoteTriggerMonitor;
    gRemoteTriggerMonitor = nullptr;
    gDeferCount = 0;
    gDeferChanged = false;
    gLoggedUnavailable = false;
}

// ---- The instance ----------------------------------------------------------------------------

RemoteTriggerMonitor::RemoteTriggerMonitor() : i_nextOpenAttemptTime(Now() - 1)
{
    XNotificationCenter::AddApplicationInternalObserver(
        this, [this](const XNotification&) { networkChanged(); }, Reachability::kChangedNotification);
}

RemoteTriggerMonitor::~RemoteTriggerMonitor()
{
    XNotificationCenter::RemoveApplicationInternalObserver(this);
    cancelDelayedSteps();
    dropConnection();
}

void RemoteTriggerMonitor::update()
{
    i_desiredTriggers = gFullNameSet ? gFullNameSet() : QSet<QString>();
    if (i_state == RTState::kOpening)
        return; // the connection sends everything once it opens
    if (i_state == RTState::kOpen && i_connection && i_connection->IsOpen())
        sendDifferences();
    else
        reopen();
}

void RemoteTriggerMonitor::reopen()
{
    QVLog("RemoteTrigger", "RemoteTriggerMonitor reopen");
    dropConnection();
    cancelDelayedSteps();
    i_state = RTState::kClosed;
    i_socketTriggers.clear();
    if (i_desiredTriggers.isEmpty())
    {
        QVLog("RemoteTrigger", "RemoteTriggerMonitor reopen - no triggers, leave closed");
        return;
    }
    open();
}

void RemoteTriggerMonitor::open()
{
    QVLog("RemoteTrigger", "RemoteTriggerMonitor open");
    const std::optional<QUrl> url = RelayURL(QVPreferences::Get(QVPreferences::kRemoteTriggerRelayURLID));
    if (!url)
    {
        if (!gLoggedUnavailable)
            QVLog("always", "The remote trigger relay is not available on this system");
        gLoggedUnavailable = true;
        return;
    }
    i_state = RTState::kOpening;
    Platform::WebSocketClient::Events events;
    events.opened = [this] { didOpen(); };
    events.text = [this](const QString& text) { didReceiveText(text); };
    events.data = [this](const QByteArray&) { didReceiveData(); };
    events.failed = [this](const QString& error)
    {
        QVLog("RemoteTrigger", "RemoteTriggerMonitor didFailWithError %@", error);
        reopen();
    };
    events.closed = [this](long code, const QString& reason, bool wasClean)
    {
        QVLog("RemoteTrigger", "RemoteTriggerMonitor didCloseWithCode %ld reason %@ wasClean %hhd", code, reason,
              int(wasClean));
        reopen();
    };
    i_connection = Platform::WebSocketClient::Create(*url, std::move(events));

    double wait = std::max(i_nextOpenAttemptTime - Now(), 0.001);
    if (mLastActualOpenTime)
        wait = std::max(wait, *mLastActualOpenTime + kMinimumOpenInterval - Now());
    QVLog("RemoteTrigger", "RemoteTriggerMonitor deferring open for %ld seconds", long(wait));
    i_deferringOpen = true;
    i_deferringOpenReachability = Reachability::CheckReachability();
    mOpenTimer = Platform::Clock::Get().After(wait, [this] {
        mOpenTimer = 0;
        actualOpen();
    });
}

void RemoteTriggerMonitor::networkChanged()
{
    if (!i_deferringOpen || i_deferringOpenReachability || !Reachability::CheckReachability())
        return;
    QVAssertText(i_state == RTState::kOpening, "i_state == RTState::kOpening");
    QVAssertText(i_connection != nullptr, "i_webSocket");
    if (mOpenTimer)
        Platform::Clock::Get().Cancel(mOpenTimer);
    mOpenTimer = 0;
    actualOpen();
}

void RemoteTriggerMonitor::actualOpen()
{
    QVLog("RemoteTrigger", "RemoteTriggerMonitor actualOpen");
    i_deferringOpen = false;
    i_openRetryDelay = 2 * i_openRetryDelay + 27 + 8 * RandomFraction();
    if (i_openRetryDelay > 1800)
        i_openRetryDelay = 1800 + 90 * RandomFraction();
    i_nextOpenAttemptTime = Now() + i_openRetryDelay;
    mLastActualOpenTime = Now();
    if (i_connection)
        i_connection->Open();
}

void RemoteTriggerMonitor::didOpen()
{
    QVLog("RemoteTrigger", "RemoteTriggerMonitor did open");
    i_state = RTState::kOpen;
    i_socketTriggers.clear();
    send(QVFormat("IAM:%d:%@:%@", 1, QCoreApplication::applicationVersion(),
                  QVPreferences::Get(QVPreferences::kRemoteTriggerDebugCodeID)));
    sendDifferences();
    schedulePing();
}

void RemoteTriggerMonitor::schedulePing()
{
    if (mPingTimer)
        Platform::Clock::Get().Cancel(mPingTimer);
    mPingTimer = Platform::Clock::Get().After(1800 + 600 * RandomFraction(), [this] {
        mPingTimer = 0;
        ping();
    });
}

void RemoteTriggerMonitor::ping()
{
    if (i_state == RTState::kOpen && i_connection && i_connection->IsOpen())
    {
        i_connection->SendPing();
        schedulePing();
    }
    else if (i_state == RTState::kOpening)
        return;
    else
    {
        QVLog("RemoteTrigger", "RemoteTriggerMonitor ping failed, reopening");
        reopen();
    }
}

void RemoteTriggerMonitor::didReceiveText(const QString& text)
{
    const Message message = ParseMessage(text);
    if (message.kind == Message::kTooLong)
    {
        QVLog("always", "RemoteTriggerMonitor got with too long trigger");
        return;
    }
    QVLog("RemoteTrigger", "RemoteTriggerMonitor got message: %@", text);
    switch (message.kind)
    {
    case Message::kGood:
        i_openRetryDelay = 0;
        i_nextOpenAttemptTime = Now();
        break;
    case Message::kTrigger:
        if (gHandleRemote)
            gHandleRemote(message.name, message.value);
        break;
    default:
        QVLog("always", "RemoteTriggerMonitor got unknown trigger %@", text);
        break;
    }
}

void RemoteTriggerMonitor::didReceiveData()
{
    QVLog("always", "RemoteTriggerMonitor got data - ignored");
}

void RemoteTriggerMonitor::sendDifferences()
{
    if (i_desiredTriggers == i_socketTriggers)
        return;
    const QSet<QString> added = i_desiredTriggers - i_socketTriggers;
    const QSet<QString> removed = i_socketTriggers - i_desiredTriggers;
    if (Cost(removed) + Cost(added) < Cost(i_desiredTriggers))
    {
        sendSet(QStringLiteral("UNREG"), removed);
        sendSet(QStringLiteral("REG"), added);
    }
    else
    {
        if (!i_socketTriggers.isEmpty())
            send(QStringLiteral("CLEAR"));
        sendSet(QStringLiteral("REG"), i_desiredTriggers);
    }
    i_socketTriggers = i_desiredTriggers;
}

void RemoteTriggerMonitor::sendSet(const QString& tag, const QSet<QString>& names)
{
    const QStringList list(names.cbegin(), names.cend());
    for (qsizetype start = 0; start < list.size(); start += kNamesPerMessage)
        send(QVFormat("%@:%@", tag, list.mid(start, kNamesPerMessage).join(QLatin1Char(','))));
}

void RemoteTriggerMonitor::send(const QString& text)
{
    QVLog("RemoteTrigger", "RemoteTriggerMonitor send %@", text);
    if (i_connection)
        i_connection->SendText(text);
}

void RemoteTriggerMonitor::dropConnection()
{
    // Destroying the client detaches it: no event of the old connection arrives later.
    i_connection.reset();
}

void RemoteTriggerMonitor::cancelDelayedSteps()
{
    Platform::Clock& clock = Platform::Clock::Get();
    if (mOpenTimer)
        clock.Cancel(mOpenTimer);
    if (mPingTimer)
        clock.Cancel(mPingTimer);
    mOpenTimer = mPingTimer = 0;
    i_deferringOpen = false;
}
