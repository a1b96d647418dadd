#include "ClipboardTransfer/ServiceBrowser.h"

#include <map>

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>

#include "Platform/AvahiPoll.h"
#include "Platform/Platform.h"
#include "Platform/SharedLibrary.h"
#include "XCAF/XErrorHandler.h"

namespace
{

// libavahi-client and libavahi-common, opened at the first start: without a daemon nothing
// else of them is needed.
struct AvahiBrowseFunctions
{
    decltype(&avahi_client_new) client_new = nullptr;
    decltype(&avahi_client_free) client_free = nullptr;
    decltype(&avahi_client_errno) client_errno = nullptr;
    decltype(&avahi_service_browser_new) browser_new = nullptr;
    decltype(&avahi_service_browser_free) browser_free = nullptr;
    decltype(&avahi_service_resolver_new) resolver_new = nullptr;
    decltype(&avahi_service_resolver_free) resolver_free = nullptr;
    decltype(&avahi_host_name_resolver_new) host_resolver_new = nullptr;
    decltype(&avahi_host_name_resolver_free) host_resolver_free = nullptr;
    decltype(&avahi_strerror) strerror_ = nullptr;
    decltype(&avahi_address_snprint) address_snprint = nullptr;

    static const AvahiBrowseFunctions* Get()
    {
        static const AvahiBrowseFunctions* functions = [] () -> const AvahiBrowseFunctions* {
            Platform::SharedLibrary common("libavahi-common.so.3");
            Platform::SharedLibrary client("libavahi-client.so.3");
            auto* f = new AvahiBrowseFunctions; // lives as long as the process
            if (client.Resolve("avahi_client_new", f->client_new) && client.Resolve("avahi_client_free", f->client_free) &&
                client.Resolve("avahi_client_errno", f->client_errno) &&
                client.Resolve("avahi_service_browser_new", f->browser_new) &&
                client.Resolve("avahi_service_browser_free", f->browser_free) &&
                client.Resolve("avahi_service_resolver_new", f->resolver_new) &&
                client.Resolve("avahi_service_resolver_free", f->resolver_free) &&
                client.Resolve("avahi_host_name_resolver_new", f->host_resolver_new) &&
                client.Resolve("avahi_host_name_resolver_free", f->host_resolver_free) &&
                common.Resolve("avahi_strerror", f->strerror_) &&
                common.Resolve("avahi_address_snprint", f->address_snprint))
                return f;
            QVLog("ClipboardTransfer", "libavahi-client: %@", client.Error().isEmpty() ? common.Error() : client.Error());
            delete f;
            return nullptr;
        }();
        return functions;
    }
};

class AvahiBrowser final : public ServiceBrowser
{
public:
    bool Available() override
    {
        if (mClient)
            return true;
        mF = AvahiBrowseFunctions::Get();
        if (!mF)
            return false;
        int error = 0;
        mClient = mF->client_new(Platform::MainThreadAvahiPoll(), AvahiClientFlags(0), &AvahiBrowser::ClientChanged,
                                 this, &error);
        return mClient != nullptr;
    }

    void Browse(const QString& type, const Callbacks& callbacks) override
    {
        if (!Available())
            return;
        auto browsing = std::make_unique<Browsing>();
        browsing->callbacks = callbacks;
        browsing->browser = mF->browser_new(mClient, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type.toUtf8().constData(), nullptr,
                                            AvahiLookupFlags(0), &AvahiBrowser::BrowserEvent, browsing.get());
        if (!browsing->browser)
        {
            QVLog("always", "Browsing for %@ failed: %s", type, mF->strerror_(mF->client_errno(mClient)));
            return;
        }
        mBrowsing.push_back(std::move(browsing));
    }

    void Resolve(const FoundService& service, const Callbacks& callbacks) override
    {
        if (!mClient || mResolving.count(service))
            return;
        auto resolving = std::make_unique<Resolving>();
        resolving->self = this;
        resolving->service = service;
        resolving->callbacks = callbacks;
        resolving->resolver = mF->resolver_new(
            mClient, AvahiIfIndex(service.interface), AvahiProtocol(service.protocol), service.name.toUtf8().constData(),
            service.type.toUtf8().constData(), service.domain.toUtf8().constData(), AVAHI_PROTO_UNSPEC,
            AvahiLookupFlags(0), &AvahiBrowser::ResolverEvent, resolving.get());
        if (!resolving->resolver)
        {
            // Reported from the main loop, as every other answer is.
            Platform::RunOnMainThread([callbacks, service] {
                if (callbacks.notResolved)
                    callbacks.notResolved(service);
            });
            return;
        }
        mResolving.emplace(service, std::move(resolving));
    }

    void StopResolving(const FoundService& service) override
    {
        auto it = mResolving.find(service);
        if (it == mResolving.end())
            return;
        mF->resolver_free(it->second->resolver);
        mResolving.erase(it);
    }

    void Stop() override
    {
        for (auto& [service, resolving] : mResolving)
            mF->resolver_free(resolving->resolver);
        mResolving.clear();
        for (auto& browsing : mBrowsing)
            mF->browser_free(browsing->browser);
        mBrowsing.clear();
    }

    void LookUpHostName(const QString& host, std::function<void(std::optional<QString>)> done) override
    {
        auto lookUp = std::make_unique<LookingUp>();
        lookUp->self = this;
        lookUp->done = std::move(done);
        if (Available())
            lookUp->resolver = mF->host_resolver_new(mClient, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, host.toUtf8().constData(),
                                                     AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0),
                                                     &AvahiBrowser::HostNameEvent, lookUp.get());
        if (!lookUp->resolver)
        {
            QVLog("ClipboardTransfer", "Looking up %@ is not available on this system", host);
            Platform::RunOnMainThread([done = std::move(lookUp->done)] { done(std::nullopt); });
            return;
        }
        mLookingUp.push_back(std::move(lookUp));
    }

private:
    struct LookingUp
    {
        AvahiBrowser* self = nullptr;
        std::function<void(std::optional<QString>)> done;
        AvahiHostNameResolver* resolver = nullptr;
    };

    static void HostNameEvent(AvahiHostNameResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                              const char*, const AvahiAddress* address, AvahiLookupResultFlags, void* userdata)
    {
        auto* lookUp = static_cast<LookingUp*>(userdata);
        AvahiBrowser* self = lookUp->self;
        std::optional<QString> found;
        if (event == AVAHI_RESOLVER_FOUND && address)
        {
            char text[AVAHI_ADDRESS_STR_MAX] = {};
            self->mF->address_snprint(text, sizeof text, address);
            found = QString::fromLatin1(text);
        }
        const std::function<void(std::optional<QString>)> done = std::move(lookUp->done);
        self->mF->host_resolver_free(resolver);
        std::erase_if(self->mLookingUp, [lookUp](const std::unique_ptr<LookingUp>& l) { return l.get() == lookUp; });
        done(found);
    }

    struct Browsing
    {
        Callbacks callbacks;
        ::AvahiServiceBrowser* browser = nullptr;
    };
    struct Resolving
    {
        AvahiBrowser* self = nullptr;
        FoundService service;
        Callbacks callbacks;
        AvahiServiceResolver* resolver = nullptr;
    };

    static void ClientChanged(AvahiClient* client, AvahiClientState state, void* userdata)
    {
        auto* self = static_cast<AvahiBrowser*>(userdata);
        if (state != AVAHI_CLIENT_FAILURE)
            return;
        QVLog("always", "Finding other computers stopped: %s", self->mF->strerror_(self->mF->client_errno(client)));
        // Browsers and resolvers of a failed client report nothing more; they go with it, and
        // the client cannot be freed from inside its own callback.
        self->mResolving.clear();
        self->mBrowsing.clear();
        for (auto& lookUp : self->mLookingUp)
            Platform::RunOnMainThread([done = std::move(lookUp->done)] { done(std::nullopt); });
        self->mLookingUp.clear();
        self->mClient = nullptr;
        Platform::RunOnMainThread([f = self->mF, client] { f->client_free(client); });
    }

    static FoundService Service(AvahiIfIndex interface, AvahiProtocol protocol, const char* name, const char* type,
                                const char* domain)
    {
        return {QString::fromUtf8(name ? name : ""), QString::fromUtf8(type ? type : ""),
                QString::fromUtf8(domain ? domain : ""), int(interface), int(protocol)};
    }

    static void BrowserEvent(::AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                             AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                             AvahiLookupResultFlags, void* userdata)
    {
        const Callbacks callbacks = static_cast<Browsing*>(userdata)->callbacks;
        if (event == AVAHI_BROWSER_NEW && callbacks.found)
            callbacks.found(Service(interface, protocol, name, type, domain));
        else if (event == AVAHI_BROWSER_REMOVE && callbacks.removed)
            callbacks.removed(Service(interface, protocol, name, type, domain));
    }

    static void ResolverEvent(AvahiServiceResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char*,
                              const char*, const char*, const char* host, const AvahiAddress*, uint16_t port,
                              AvahiStringList*, AvahiLookupResultFlags, void* userdata)
    {
        auto* resolving = static_cast<Resolving*>(userdata);
        AvahiBrowser* self = resolving->self;
        // The answer ends the resolve: the record goes before the callbacks run, which may
        // resolve the same service again.
        const FoundService service = resolving->service;
        const Callbacks callbacks = resolving->callbacks;
        self->StopResolving(service);
        if (event == AVAHI_RESOLVER_FOUND)
        {
            if (callbacks.resolved)
                callbacks.resolved(service, QString::fromUtf8(host ? host : ""), int(port));
        }
        else if (callbacks.notResolved)
            callbacks.notResolved(service);
    }

    const AvahiBrowseFunctions* mF = nullptr;
    AvahiClient* mClient = nullptr;
    std::vector<std::unique_ptr<Browsing>> mBrowsing;
    std::map<FoundService, std::unique_ptr<Resolving>> mResolving;
    std::vector<std::unique_ptr<LookingUp>> mLookingUp;
};

std::shared_ptr<ServiceBrowser>& InstalledBrowser()
{
    static std::shared_ptr<ServiceBrowser> browser;
    return browser;
}

} // namespace

ServiceBrowser& ServiceBrowser::Current()
{
    std::shared_ptr<ServiceBrowser>& browser = InstalledBrowser();
    if (!browser)
        browser = std::make_shared<AvahiBrowser>();
    return *browser;
}

void ServiceBrowser::Install(std::shared_ptr<ServiceBrowser> browser)
{
    if (InstalledBrowser())
        InstalledBrowser()->Stop();
    InstalledBrowser() = std::move(browser);
}

void SimulatedServiceBrowser::Browse(const QString& type, const Callbacks& callbacks)
{
    mBrowsing.push_back({type, callbacks, true});
}

void SimulatedServiceBrowser::Resolve(const FoundService& service, const Callbacks& callbacks)
{
    mResolving.push_back({service, callbacks, true});
}

void SimulatedServiceBrowser::StopResolving(const FoundService& service)
{
    for (Resolving& resolving : mResolving)
        if (resolving.service == service)
            resolving.active = false;
}

void SimulatedServiceBrowser::Stop()
{
    for (Browsing& browsing : mBrowsing)
        browsing.active = false;
    for (Resolving& resolving : mResolving)
        resolving.active = false;
}

bool SimulatedServiceBrowser::IsBrowsing(const QString& type) const
{
    for (const Browsing& browsing : mBrowsing)
        if (browsing.active && browsing.type == type)
            return true;
    return false;
}

bool SimulatedServiceBrowser::IsResolving(const FoundService& service) const
{
    for (const Resolving& resolving : mResolving)
        if (resolving.active && resolving.service == service)
            return true;
    return false;
}

void SimulatedServiceBrowser::Find(const FoundService& service)
{
    // Copies: a callback may browse again.
    const std::vector<Browsing> browsing = mBrowsing;
    for (const Browsing& b : browsing)
        if (b.type == service.type && b.callbacks.found)
            b.callbacks.found(service);
}

void SimulatedServiceBrowser::Remove(const FoundService& service)
{
    const std::vector<Browsing> browsing = mBrowsing;
    for (const Browsing& b : browsing)
        if (b.type == service.type && b.callbacks.removed)
            b.callbacks.removed(service);
}

void SimulatedServiceBrowser::LookUpHostName(const QString& host, std::function<void(std::optional<QString>)> done)
{
    const auto it = mAddresses.find(host);
    const std::optional<QString> address = it == mAddresses.end() ? std::nullopt : std::optional<QString>(it->second);
    Platform::RunOnMainThread([done = std::move(done), address] { done(address); });
}

SimulatedServiceBrowser::Resolving* SimulatedServiceBrowser::LastResolve(const FoundService& service)
{
    Resolving* last = nullptr;
    for (Resolving& resolving : mResolving)
        if (resolving.service == service)
            last = &resolving;
    return last;
}

void SimulatedServiceBrowser::AnswerResolved(const FoundService& service, const QString& host, int port)
{
    if (Resolving* resolving = LastResolve(service))
    {
        resolving->active = false;
        const Callbacks callbacks = resolving->callbacks;
        if (callbacks.resolved)
            callbacks.resolved(service, host, port);
    }
}

void SimulatedServiceBrowser::AnswerNotResolved(const FoundService& service)
{
    if (Resolving* resolving = LastResolve(service))
    {
        resolving->active = false;
        const Callbacks callbacks = resolving->callbacks;
        if (callbacks.notResolved)
            callbacks.notResolved(service);
    }
}
