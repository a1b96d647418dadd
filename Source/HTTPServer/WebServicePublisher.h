// Publishes the web server's services for DNS-SD: one group per start of the server, withdrawn
// as a whole. The installed publisher is Avahi's (libavahi-client, opened on first use); tests
// install the simulated one. Main thread.
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

struct WebService
{
    // Without the trailing dot, as DNS-SD libraries take it: "_http._tcp".
    QString type;
    // Never empty: an unnamed service has taken the computer's name before it gets here.
    QString name;
    int port = 0;
};

class WebServicePublisher
{
public:
    virtual ~WebServicePublisher() = default;
    // Replaces whatever the last call published.
    virtual void Publish(const std::vector<WebService>& services) = 0;
    virtual void Withdraw() = 0;
    // The names the services of the current group are registered under (after renaming on a
    // collision); empty when nothing is published.
    virtual QStringList RegisteredNames() const = 0;
    // Whether the current group is registered (the daemon has confirmed every name).
    virtual bool Established() const = 0;

    static WebServicePublisher& Current();
    // nullptr restores the Avahi publisher.
    static void Install(std::shared_ptr<WebServicePublisher> publisher);
};

// The publisher of the tests: keeps what it is asked to publish, and renames the names that a
// test says are taken elsewhere, as a real one does on a collision.
class SimulatedWebServicePublisher final : public WebServicePublisher
{
public:
    void Publish(const std::vector<WebService>& services) override;
    void Withdraw() override;
    QStringList RegisteredNames() const override;
    bool Established() const override { return !mPublished.empty(); }

    // Names another host already has on the network.
    void SetTakenNames(const QStringList& names) { mTaken = names; }
    const std::vector<WebService>& Published() const { return mPublished; }
    int PublishCount() const { return mPublishCount; }

private:
    std::vector<WebService> mPublished;
    QStringList mTaken;
    int mPublishCount = 0;
};

// The name the next registration tries after a collision: "Name #2", "Name #3", and so on, as
// avahi_alternative_service_name makes it.
QString AlternativeServiceName(const QString& name);
