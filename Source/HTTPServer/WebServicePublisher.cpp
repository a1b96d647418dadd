#include "HTTPServer/WebServicePublisher.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

#include <QRegularExpression>

#include "Platform/AvahiPoll.h"
#include "Platform/Platform.h"
#include "Platform/SharedLibrary.h"
#include "XCAF/XErrorHandler.h"

namespace
{

const char* const kNotAvailable =
    "Publishing web services is not available on this system (avahi-daemon is not running)";

// libavahi-client and libavahi-common, opened when the server first publishes: most engines
// never run the web server.
struct AvahiFunctions
{
    decltype(&avahi_client_new) client_new = nullptr;
    decltype(&avahi_client_free) client_free = nullptr;
    decltype(&avahi_client_errno) client_errno = nullptr;
    decltype(&avahi_entry_group_new) group_new = nullptr;
    decltype(&avahi_entry_group_free) group_free = nullptr;
    decltype(&avahi_entry_group_add_service) group_add_service = nullptr;
    decltype(&avahi_entry_group_commit) group_commit = nullptr;
    decltype(&avahi_entry_group_reset) group_reset = nullptr;
    decltype(&avahi_strerror) strerror_ = nullptr;
    decltype(&avahi_alternative_service_name) alternative_service_name = nullptr;
    decltype(&avahi_free) free_ = nullptr;

    static const AvahiFunctions* Get()
    {
        static const AvahiFunctions* functions = [] () -> const AvahiFunctions* {
            Platform::SharedLibrary common("libavahi-common.so.3");
            Platform::SharedLibrary client("libavahi-client.so.3");
            auto* f = new AvahiFunctions; // lives as long as the process
            if (client.Resolve("avahi_client_new", f->client_new) && client.Resolve("avahi_client_free", f->client_free) &&
                client.Resolve("avahi_client_errno", f->client_errno) &&
                client.Resolve("avahi_entry_group_new", f->group_new) &&
                client.Resolve("avahi_entry_group_free", f->group_free) &&
                client.Resolve("avahi_entry_group_add_service", f->group_add_service) &&
                client.Resolve("avahi_entry_group_commit", f->group_commit) &&
                client.Resolve("avahi_entry_group_reset", f->group_reset) &&
                common.Resolve("avahi_strerror", f->strerror_) &&
                common.Resolve("avahi_alternative_service_name", f->alternative_service_name) &&
                common.Resolve("avahi_free", f->free_))
                return f;
            QVLog("always", "%s: %@", kNotAvailable, client.Error().isEmpty() ? common.Error() : client.Error());
            delete f;
            return nullptr;
        }();
        return functions;
    }
};

// DNS-SD names are at most 63 bytes of UTF-8: longer ones are cut at a character boundary.
QByteArray ServiceNameBytes(const QString& name)
{
    QByteArray bytes = name.toUtf8();
    if (bytes.size() <= 63)
        return bytes;
    bytes.truncate(63);
    while (!bytes.isEmpty() && (uchar(bytes.back()) & 0xC0) == 0x80)
        bytes.chop(1);
    if (!bytes.isEmpty() && (uchar(bytes.back()) & 0x80))
        bytes.chop(1);
    return bytes;
}

class AvahiPublisher final : public WebServicePublisher
{
public:
    void Publish(const std::vector<WebService>& services) override
    {
        Withdraw();
        mServices = services;
        for (WebService& service : mServices)
            service.name = QString::fromUtf8(ServiceNameBytes(service.name));
        if (mServices.empty() || !Connect())
            return;
        if (mRunning)
            Register();
    }

    void Withdraw() override
    {
        mServices.clear();
        mEstablished = false;
        if (mGroup)
        {
            mF->group_free(mGroup);
            mGroup = nullptr;
        }
    }

    bool Established() const override { return mGroup && mEstablished; }

    QStringList RegisteredNames() const override
    {
        QStringList names;
        if (mGroup)
            for (const WebService& service : mServices)
                names << service.name;
        return names;
    }

private:
    bool Connect()
    {
        if (mClient)
            return true;
        mF = AvahiFunctions::Get();
        if (!mF)
            return false;
        int error = 0;
        mClient = mF->client_new(Platform::MainThreadAvahiPoll(), AvahiClientFlags(0), &AvahiPublisher::ClientChanged, this,
                                 &error);
        if (!mClient)
        {
            // Said once: a server restarted on every settings change would repeat it.
            if (!mToldUnavailable)
                QVLog("always", "%s", kNotAvailable);
            mToldUnavailable = true;
            return false;
        }
        return true;
    }

    static void ClientChanged(AvahiClient* client, AvahiClientState state, void* userdata)
    {
        auto* self = static_cast<AvahiPublisher*>(userdata);
        if (!self->mClient)
            self->mClient = client; // the first call comes from inside avahi_client_new
        switch (state)
        {
        case AVAHI_CLIENT_S_RUNNING:
            self->mRunning = true;
            if (!self->mGroup && !self->mServices.empty())
                self->Register();
            break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The host name changes: what was registered is withdrawn and registered again once
            // the daemon runs.
            self->mRunning = false;
            if (self->mGroup)
                self->mF->group_reset(self->mGroup);
            break;
        case AVAHI_CLIENT_FAILURE:
            QVLog("always", "Publishing web services failed: %s",
                  self->mF->strerror_(self->mF->client_errno(client)));
            self->mRunning = false;
            // The client cannot be freed from inside its own callback (freeing it frees its group
            // too); the next start makes a new one.
            Platform::RunOnMainThread([f = self->mF, client] { f->client_free(client); });
            self->mGroup = nullptr;
            self->mClient = nullptr;
            break;
        case AVAHI_CLIENT_CONNECTING: break;
        }
    }

    static void GroupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata)
    {
        auto* self = static_cast<AvahiPublisher*>(userdata);
        if (group != self->mGroup && self->mGroup)
            return;
        if (state == AVAHI_ENTRY_GROUP_ESTABLISHED)
        {
            self->mEstablished = true;
            QVLog("WebServer", "Published web services %@", self->RegisteredNames().join(QStringLiteral(", ")));
        }
        else if (state == AVAHI_ENTRY_GROUP_COLLISION)
        {
            // Another host has one of the names: every name moves on, and the group is
            // registered again under the new ones.
            for (WebService& service : self->mServices)
                service.name = self->Alternative(service.name);
            self->mEstablished = false;
            self->mF->group_reset(group);
            self->AddAndCommit();
        }
        else if (state == AVAHI_ENTRY_GROUP_FAILURE)
            QVLog("always", "Publishing web services failed: %s",
                  self->mF->strerror_(self->mF->client_errno(self->mClient)));
    }

    QString Alternative(const QString& name) const
    {
        char* next = mF->alternative_service_name(name.toUtf8().constData());
        const QString result = next ? QString::fromUtf8(next) : AlternativeServiceName(name);
        mF->free_(next);
        return result;
    }

    void Register()
    {
        mGroup = mF->group_new(mClient, &AvahiPublisher::GroupChanged, this);
        if (!mGroup)
        {
            QVLog("always", "Publishing web services failed: %s", mF->strerror_(mF->client_errno(mClient)));
            return;
        }
        AddAndCommit();
    }

    void AddAndCommit()
    {
        for (WebService& service : mServices)
        {
            for (int attempt = 0; attempt < 20; ++attempt)
            {
                const QByteArray name = ServiceNameBytes(service.name);
                const int result = mF->group_add_service(mGroup, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                         name.constData(), service.type.toUtf8().constData(), nullptr,
                                                         nullptr, uint16_t(service.port), static_cast<char*>(nullptr));
                if (result != AVAHI_ERR_COLLISION)
                {
                    if (result < 0)
                        QVLog("always", "Publishing web service %@ failed: %s", service.type, mF->strerror_(result));
                    break;
                }
                // Taken on this host already (by another program): the next name.
                service.name = Alternative(service.name);
            }
        }
        if (const int result = mF->group_commit(mGroup); result < 0)
            QVLog("always", "Publishing web services failed: %s", mF->strerror_(result));
    }

    const AvahiFunctions* mF = nullptr;
    AvahiClient* mClient = nullptr;
    AvahiEntryGroup* mGroup = nullptr;
    std::vector<WebService> mServices;
    bool mRunning = false;
    bool mEstablished = false;
    bool mToldUnavailable = false;
};

std::shared_ptr<WebServicePublisher>& Installed()
{
    static std::shared_ptr<WebServicePublisher> publisher;
    return publisher;
}

} // namespace

WebServicePublisher& WebServicePublisher::Current()
{
    std::shared_ptr<WebServicePublisher>& publisher = Installed();
    if (!publisher)
        publisher = std::make_shared<AvahiPublisher>();
    return *publisher;
}

void WebServicePublisher::Install(std::shared_ptr<WebServicePublisher> publisher)
{
    if (Installed())
        Installed()->Withdraw();
    Installed() = std::move(publisher);
}

QString AlternativeServiceName(const QString& name)
{
    static const QRegularExpression numbered(QStringLiteral("^(.*) #([0-9]+)$"));
    const QRegularExpressionMatch match = numbered.match(name);
    if (match.hasMatch())
        return match.captured(1) + QStringLiteral(" #") + QString::number(match.captured(2).toLongLong() + 1);
    return name + QStringLiteral(" #2");
}

void SimulatedWebServicePublisher::Publish(const std::vector<WebService>& services)
{
    mPublished = services;
    ++mPublishCount;
    for (WebService& service : mPublished)
        while (mTaken.contains(service.name))
            service.name = AlternativeServiceName(service.name);
}

void SimulatedWebServicePublisher::Withdraw()
{
    mPublished.clear();
}

QStringList SimulatedWebServicePublisher::RegisteredNames() const
{
    QStringList names;
    for (const WebService& service : mPublished)
        names << service.name;
    return names;
}
