// Finding services on the local network: browsing for a service type and resolving what was
// found to a host and port. The installed browser is Avahi's (libavahi-client, opened on first
// use); tests install the simulated one and play the daemon's part themselves. Every callback
// arrives on the main thread, from the main loop, never from inside the call that caused it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QString>

struct FoundService
{
    QString name;
    // Without the trailing dot: "_qvclipboards._tcp".
    QString type;
    QString domain;
    // The daemon reports a service once per network interface and address family.
    int interface = -1;
    int protocol = -1;

    bool operator==(const FoundService&) const = default;
    bool operator<(const FoundService& other) const
    {
        return std::tie(name, type, domain, interface, protocol) <
               std::tie(other.name, other.type, other.domain, other.interface, other.protocol);
    }
};

class ServiceBrowser
{
public:
    struct Callbacks
    {
        std::function<void(const FoundService&)> found;
        std::function<void(const FoundService&)> removed;
        std::function<void(const FoundService&, const QString& host, int port)> resolved;
        std::function<void(const FoundService&)> notResolved;
    };

    virtual ~ServiceBrowser() = default;
    // Whether a daemon answers, so that browsing can start. Asked once per start.
    virtual bool Available() = 0;
    // Browses the default domains for `type` until Stop.
    virtual void Browse(const QString& type, const Callbacks& callbacks) = 0;
    // One answer through `resolved` or `notResolved`, unless StopResolving comes first.
    virtual void Resolve(const FoundService& service, const Callbacks& callbacks) = 0;
    virtual void StopResolving(const FoundService& service) = 0;
    // Ends every browse and resolve (host-name look-ups run on to their answer).
    virtual void Stop() = 0;
    // The address of a host name in ".local", asked of the daemon (the system's resolver is not
    // assumed to know such names); `done` hears the address text, or none.
    virtual void LookUpHostName(const QString& host, std::function<void(std::optional<QString>)> done) = 0;

    static ServiceBrowser& Current();
    // nullptr restores the Avahi browser.
    static void Install(std::shared_ptr<ServiceBrowser> browser);
};

// The browser of the tests: remembers what it was asked to browse and resolve, and reports
// what the test says the network did. It keeps the callbacks it was given after Stop, so a
// test can deliver a late answer as a daemon may.
class SimulatedServiceBrowser final : public ServiceBrowser
{
public:
    bool Available() override { return mAvailable; }
    void Browse(const QString& type, const Callbacks& callbacks) override;
    void Resolve(const FoundService& service, const Callbacks& callbacks) override;
    void StopResolving(const FoundService& service) override;
    void Stop() override;
    void LookUpHostName(const QString& host, std::function<void(std::optional<QString>)> done) override;

    // The addresses of the hosts the network knows by name.
    void SetHostAddress(const QString& host, const QString& address) { mAddresses[host] = address; }
    void SetAvailable(bool available) { mAvailable = available; }
    bool IsBrowsing(const QString& type) const;
    bool IsResolving(const FoundService& service) const;

    // The network's side. A found service of a type that is not browsed reaches nobody.
    void Find(const FoundService& service);
    void Remove(const FoundService& service);
    // Answers a resolve asked for (or, after it was stopped, the last one asked for that
    // service, as a late answer).
    void AnswerResolved(const FoundService& service, const QString& host, int port);
    void AnswerNotResolved(const FoundService& service);

private:
    struct Browsing
    {
        QString type;
        Callbacks callbacks;
        bool active = true;
    };
    struct Resolving
    {
        FoundService service;
        Callbacks callbacks;
        bool active = true;
    };
    Resolving* LastResolve(const FoundService& service);

    bool mAvailable = true;
    std::map<QString, QString> mAddresses;
    std::vector<Browsing> mBrowsing;
    std::vector<Resolving> mResolving;
};
