#include "ClipboardTransfer/ClipboardDestinations.h"

#include "Defines/QVPreferences.h"
#include "HTTPServer/WebServerInterface.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/QVFormat.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{

constexpr double kSecondsFrom1970To2001 = 978307200.0;
constexpr double kKeptSeconds = 2592000.0; // 30 days

std::shared_ptr<ClipboardServiceBrowser> gClipboardServiceBrowser;
std::shared_ptr<ClipboardServiceBrowserProxy> gClipboardServiceBrowserProxy;

double Now1970()
{
    return Platform::Clock::Get().AbsoluteTime() + kSecondsFrom1970To2001;
}

QString PortKey(bool secure)
{
    return secure ? QStringLiteral("ports") : QStringLiteral("port");
}

std::optional<QVariantMap> Record(const QVariantMap& table, const QString& name)
{
    const auto it = table.constFind(name);
    return it == table.constEnd() ? std::nullopt : PlistDictionary(*it);
}

} // namespace

void ClipboardServiceBrowser::load()
{
    mDestinations = QVPreferences::GetDictionary(QVPreferences::kClipboardDestinationsID).value_or(QVariantMap());
    const double now = Now1970();
    for (auto it = mDestinations.begin(); it != mDestinations.end();)
    {
        const std::optional<QVariantMap> record = PlistDictionary(*it);
        const std::optional<double> when = record ? PlistReal(record->value(QStringLiteral("when"))) : std::nullopt;
        // A record without a readable time counts as old: nothing could ever make it young.
        if (!when || *when < now - kKeptSeconds)
            it = mDestinations.erase(it);
        else
            ++it;
    }
}

void ClipboardServiceBrowser::save() const
{
    QVPreferences::Set(QVPreferences::kClipboardDestinationsID, mDestinations);
}

void ClipboardServiceBrowser::used(const QString& name)
{
    if (touch(name))
        save();
}

bool ClipboardServiceBrowser::touch(const QString& name)
{
    std::optional<QVariantMap> record = Record(mDestinations, name);
    if (!record)
        return false;
    record->insert(QStringLiteral("when"), Now1970());
    mDestinations.insert(name, *record);
    return true;
}

QString ClipboardServiceBrowser::uniqueName(const QString& host) const
{
    if (!mDestinations.contains(host))
        return host;
    for (qint64 n = 2;; ++n)
    {
        const QString name = QVFormat("%@ %ld", host, n);
        if (!mDestinations.contains(name))
            return name;
    }
}

void ClipboardServiceBrowser::AddRecord(const QString& name, QVariantMap record)
{
    // The oldest records make room; the new one is the youngest.
    while (mDestinations.size() >= kMaximumDestinations)
    {
        auto oldest = mDestinations.end();
        double oldestWhen = 0;
        for (auto it = mDestinations.begin(); it != mDestinations.end(); ++it)
        {
            const std::optional<QVariantMap> r = PlistDictionary(*it);
            const double when = r ? PlistReal(r->value(QStringLiteral("when"))).value_or(0) : 0;
            if (oldest == mDestinations.end() || when < oldestWhen)
            {
                oldest = it;
                oldestWhen = when;
            }
        }
        mDestinations.erase(oldest);
    }
    mDestinations.insert(name, record);
}

std::optional<QString> ClipboardServiceBrowser::usedHost(const QString& typed, bool secure)
{
    if (typed.isEmpty())
    {
        QVAssertFailed("usedHost: an empty host");
        return std::nullopt;
    }
    const QString portKey = PortKey(secure);
    qint64 port = QVPreferences::Get(QVPreferences::kWebServerHTTPPortID) + (secure ? 1 : 0);
    QString host = typed;
    if (const qsizetype colon = typed.indexOf(QLatin1Char(':')); colon >= 0)
    {
        host = typed.left(colon);
        // The integer value of what follows, as far as it reads as one.
        const QString rest = typed.mid(colon + 1);
        qsizetype digits = 0;
        while (digits < rest.size() && rest[digits].isDigit() && digits < 9)
            ++digits;
        port = rest.left(digits).toLongLong();
    }
    for (auto it = mDestinations.cbegin(); it != mDestinations.cend(); ++it)
    {
        const std::optional<QVariantMap> record = PlistDictionary(*it);
        if (record && PlistString(record->value(QStringLiteral("host"))) == host &&
            PlistInteger(record->value(portKey)) == port)
        {
            const QString name = it.key();
            used(name);
            return name;
        }
    }
    const QString name = uniqueName(host);
    AddRecord(name, {{QStringLiteral("name"), name},
                     {QStringLiteral("host"), host},
                     {portKey, port},
                     {QStringLiteral("when"), Now1970()}});
    used(name);
    return name;
}

std::optional<QString> ClipboardServiceBrowser::urlForName(const QString& name)
{
    const std::optional<QVariantMap> record = Record(mDestinations, name);
    if (!record)
        return std::nullopt;
    const QString host = PlistString(record->value(QStringLiteral("host"))).value_or(QString());
    QString url;
    if (record->contains(QStringLiteral("ports")))
        url = QVFormat("https://%@:%@/clipboard/", host, record->value(QStringLiteral("ports")));
    else
        url = QVFormat("http://%@:%@/clipboard/", host, record->value(QStringLiteral("port")));
    // The time of this use is saved a moment later (see URLForName): the request goes first.
    touch(name);
    return url;
}

bool ClipboardServiceBrowser::isSecureForName(const QString& name) const
{
    const std::optional<QVariantMap> record = Record(mDestinations, name);
    return record && record->contains(QStringLiteral("ports"));
}

std::optional<QString> ClipboardServiceBrowser::certificateSHA256(const QString& name) const
{
    const std::optional<QVariantMap> record = Record(mDestinations, name);
    return record ? PlistString(record->value(QStringLiteral("certificateSHA256"))) : std::nullopt;
}

void ClipboardServiceBrowser::setCertificateSHA256(const QString& name, const QString& digest)
{
    std::optional<QVariantMap> record = Record(mDestinations, name);
    if (!record)
        return;
    record->insert(QStringLiteral("certificateSHA256"), digest);
    mDestinations.insert(name, *record);
    save();
}

void ClipboardServiceBrowser::Forget(const FoundService& service)
{
    ServiceBrowser::Current().StopResolving(service);
    if (const auto it = mDeadlines.find(service); it != mDeadlines.end())
    {
        Platform::Clock::Get().Cancel(it->second);
        mDeadlines.erase(it);
    }
    mResolvesInProgress.erase(service);
    mResolvesIsSecure.erase(service);
}

void ClipboardServiceBrowser::Stop()
{
    for (const FoundService& service : std::set<FoundService>(mResolvesInProgress))
        Forget(service);
}

void ClipboardServiceBrowser::netServiceFound(const FoundService& service, bool secure)
{
    if (WebServerInterface::isOurName(service.name))
        return;
    // Found again while resolving: the resolve under way answers for both.
    if (mResolvesInProgress.count(service))
        return;
    if (secure)
        mResolvesIsSecure.insert(service);
    mResolvesInProgress.insert(service);
    ServiceBrowser::Current().Resolve(service,
                                      ClipboardServiceBrowserProxy::CallbacksFor(gClipboardServiceBrowserProxy, secure));
    // The deadline goes through the proxy too: after Stop it reaches nothing.
    std::weak_ptr<ClipboardServiceBrowserProxy> proxy = gClipboardServiceBrowserProxy;
    mDeadlines[service] = Platform::Clock::Get().After(kResolveTimeout, [proxy, service] {
        if (const auto p = proxy.lock())
            if (const auto browser = p->Target())
            {
                browser->mDeadlines.erase(service);
                browser->netServiceDidNotResolve(service);
            }
    });
}

void ClipboardServiceBrowser::netServiceRemoved(const FoundService& service)
{
    Forget(service);
}

void ClipboardServiceBrowser::netServiceDidNotResolve(const FoundService& service)
{
    Forget(service);
}

void ClipboardServiceBrowser::netServiceDidResolveAddress(const FoundService& service, const QString& host, int port)
{
    // Only an answer to a resolve of ours counts.
    if (!mResolvesInProgress.count(service))
        return;
    const QString& name = service.name;
    if (!name.isEmpty() && !host.isEmpty() && port > 0 && port <= 65535 && name.toUtf8().size() <= 63 &&
        !WebServerInterface::isOurName(name))
    {
        const bool secure = mResolvesIsSecure.count(service) > 0;
        const QString portKey = PortKey(secure);
        QVLog("netServiceDidResolveAddress", "aNetService.hostName is %@ secure %d", host, int(secure));
        if (std::optional<QVariantMap> record = Record(mDestinations, name))
        {
            const QString storedHost = PlistString(record->value(QStringLiteral("host"))).value_or(QString());
            if (storedHost == host)
            {
                record->insert(portKey, qint64(port));
                record->insert(QStringLiteral("when"), Now1970());
                mDestinations.insert(name, *record);
            }
            else
                QVLog("always", "Multiple hosts with name %@ and different host names (%@ and %@)", name, storedHost,
                      host);
        }
        else
            AddRecord(name, {{QStringLiteral("name"), name},
                             {QStringLiteral("host"), host},
                             {portKey, qint64(port)},
                             {QStringLiteral("when"), Now1970()}});
        // The sender waits for this name before it sends to a destination it has just learnt.
        Platform::Clock::Get().After(1.0, [name] {
            XNotificationCenter::PostNotification(QStringLiteral("QV_NetServiceResolvedName"),
                                                  QVariantMap{{QStringLiteral("ResolvedName"), name}}, true);
        });
    }
    Forget(service);
}

ServiceBrowser::Callbacks ClipboardServiceBrowserProxy::CallbacksFor(
    const std::shared_ptr<ClipboardServiceBrowserProxy>& proxy, bool secure)
{
    // Each callback finds the browser object anew: after Stop clears the proxy, it finds none.
    std::weak_ptr<ClipboardServiceBrowserProxy> weak = proxy;
    auto target = [weak]() -> std::shared_ptr<ClipboardServiceBrowser> {
        const auto p = weak.lock();
        return p ? p->Target() : nullptr;
    };
    ServiceBrowser::Callbacks callbacks;
    callbacks.found = [target, secure](const FoundService& service) {
        if (const auto browser = target())
            browser->netServiceFound(service, secure);
    };
    callbacks.removed = [target](const FoundService& service) {
        if (const auto browser = target())
            browser->netServiceRemoved(service);
    };
    callbacks.resolved = [target](const FoundService& service, const QString& host, int port) {
        if (const auto browser = target())
            browser->netServiceDidResolveAddress(service, host, port);
    };
    callbacks.notResolved = [target](const FoundService& service) {
        if (const auto browser = target())
            browser->netServiceDidNotResolve(service);
    };
    return callbacks;
}

void ClipboardDestinations::Start()
{
    if (gClipboardServiceBrowser)
    {
        QVAssertFailed("ClipboardDestinations::Start when started");
        return;
    }
    gClipboardServiceBrowser = std::make_shared<ClipboardServiceBrowser>();
    gClipboardServiceBrowser->load();
    gClipboardServiceBrowserProxy = std::make_shared<ClipboardServiceBrowserProxy>(gClipboardServiceBrowser);
    ServiceBrowser& browser = ServiceBrowser::Current();
    if (!browser.Available())
    {
        static bool told = false;
        if (!told)
            QVLog("always", "Finding other computers is not available on this system (avahi-daemon is not running)");
        told = true;
        return;
    }
    browser.Browse(QString::fromLatin1(kClipboardServiceType),
                   ClipboardServiceBrowserProxy::CallbacksFor(gClipboardServiceBrowserProxy, false));
    browser.Browse(QString::fromLatin1(kSecureClipboardServiceType),
                   ClipboardServiceBrowserProxy::CallbacksFor(gClipboardServiceBrowserProxy, true));
}

void ClipboardDestinations::Stop()
{
    if (!gClipboardServiceBrowser)
    {
        QVAssertFailed("ClipboardDestinations::Stop when not started");
        return;
    }
    PerformCoalesced::Cancel(gClipboardServiceBrowser, QStringLiteral("saveUse"));
    gClipboardServiceBrowser->save();
    gClipboardServiceBrowser->Stop();
    ServiceBrowser::Current().Stop();
    gClipboardServiceBrowserProxy->Clear();
    gClipboardServiceBrowserProxy.reset();
    gClipboardServiceBrowser.reset();
}

bool ClipboardDestinations::IsStarted()
{
    return gClipboardServiceBrowser != nullptr;
}

QVariantMap ClipboardDestinations::Destinations()
{
    return gClipboardServiceBrowser ? gClipboardServiceBrowser->destinations() : QVariantMap();
}

std::optional<QString> ClipboardDestinations::UsedHost(const QString& host, bool secure)
{
    return gClipboardServiceBrowser ? gClipboardServiceBrowser->usedHost(host, secure) : std::nullopt;
}

std::optional<QString> ClipboardDestinations::URLForName(const QString& name)
{
    if (!gClipboardServiceBrowser)
        return std::nullopt;
    std::optional<QString> url = gClipboardServiceBrowser->urlForName(name);
    // A preference write waits for the disk, which would hold up the post the address is for:
    // the new time of use is saved a second after the last send asks, or at Stop. A crash
    // meanwhile loses only that refresh of a 30-day lease.
    if (url)
        PerformCoalesced::Perform<ClipboardServiceBrowser>(
            gClipboardServiceBrowser, QStringLiteral("saveUse"), ClipboardServiceBrowser::kUseSaveDelay,
            [](const std::shared_ptr<ClipboardServiceBrowser>& browser) { browser->save(); });
    return url;
}

bool ClipboardDestinations::IsSecure(const QString& name)
{
    return gClipboardServiceBrowser && gClipboardServiceBrowser->isSecureForName(name);
}

std::optional<QString> ClipboardDestinations::CertificateSHA256(const QString& name)
{
    return gClipboardServiceBrowser ? gClipboardServiceBrowser->certificateSHA256(name) : std::nullopt;
}

void ClipboardDestinations::SetCertificateSHA256(const QString& name, const QString& digest)
{
    if (gClipboardServiceBrowser)
        gClipboardServiceBrowser->setCertificateSHA256(name, digest);
}

void ClipboardDestinations::LookUpHost(const QString& host, std::function<void(std::optional<QString>)> done)
{
    if (host.endsWith(QLatin1String(".local"), Qt::CaseInsensitive))
    {
        ServiceBrowser::Current().LookUpHostName(host, std::move(done));
        return;
    }
    Platform::RunOnMainThread([done = std::move(done), host] { done(host); });
}
