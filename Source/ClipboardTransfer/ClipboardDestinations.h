// The computers clipboards can be sent to: found on the local network (the two clipboard
// service types that receiving engines publish) or typed by the user, kept in the engine
// preference ClipboardDestinations for 30 days after their last use. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>

#include <QString>
#include <QVariantMap>

#include "ClipboardTransfer/ServiceBrowser.h"

inline constexpr char kClipboardServiceType[] = "_qvclipboards._tcp";
inline constexpr char kSecureClipboardServiceType[] = "_qvclipboardss._tcp";

// The table and what the network tells about it. Records are name → {name, host, port and/or
// ports, when (seconds since 1970)}.
class ClipboardServiceBrowser
{
public:
    ClipboardServiceBrowser() = default;

    void load();
    void save() const;
    void used(const QString& name);
    // The record's time of use set to now, unsaved; false for an unknown name.
    bool touch(const QString& name);
    std::optional<QString> usedHost(const QString& host, bool secure);
    std::optional<QString> urlForName(const QString& name);
    bool isSecureForName(const QString& name) const;
    std::optional<QString> certificateSHA256(const QString& name) const;
    void setCertificateSHA256(const QString& name, const QString& digest);
    QString uniqueName(const QString& host) const;
    QVariantMap destinations() const { return mDestinations; }
    // Ends every resolve in progress.
    void Stop();

    void netServiceFound(const FoundService& service, bool secure);
    void netServiceRemoved(const FoundService& service);
    void netServiceDidResolveAddress(const FoundService& service, const QString& host, int port);
    void netServiceDidNotResolve(const FoundService& service);

    // Kept at most: a network that announces names without end cannot grow the preference
    // file without end.
    static constexpr int kMaximumDestinations = 256;
    static constexpr double kResolveTimeout = 60.0;
    // How long after a send's use of a destination its new time of use is saved.
    static constexpr double kUseSaveDelay = 1.0;

private:
    void Forget(const FoundService& service);
    void AddRecord(const QString& name, QVariantMap record);

    QVariantMap mDestinations;
    std::set<FoundService> mResolvesInProgress;
    std::set<FoundService> mResolvesIsSecure;
    // The deadline of each resolve, on the clock.
    std::map<FoundService, uint64_t> mDeadlines;
};

// Stands between the network's callbacks and the browser object, so that an answer arriving
// after Stop reaches nothing.
class ClipboardServiceBrowserProxy
{
public:
    explicit ClipboardServiceBrowserProxy(std::weak_ptr<ClipboardServiceBrowser> browser)
        : i_clipboardServiceBrowser(std::move(browser))
    {
    }
    void Clear() { i_clipboardServiceBrowser.reset(); }
    std::shared_ptr<ClipboardServiceBrowser> Target() const { return i_clipboardServiceBrowser.lock(); }
    // The callbacks of one browser (secure: the HTTPS service type) and of its resolves.
    static ServiceBrowser::Callbacks CallbacksFor(const std::shared_ptr<ClipboardServiceBrowserProxy>& proxy, bool secure);

private:
    std::weak_ptr<ClipboardServiceBrowser> i_clipboardServiceBrowser;
};

class ClipboardDestinations
{
public:
    static void Start();
    static void Stop();
    static bool IsStarted();
    static QVariantMap Destinations();
    static std::optional<QString> UsedHost(const QString& host, bool secure);
    static std::optional<QString> URLForName(const QString& name);
    static bool IsSecure(const QString& name);
    // The identity a destination presented on its first secure delivery (hexadecimal SHA-256 of
    // its certificate), kept in its record; none until then.
    static std::optional<QString> CertificateSHA256(const QString& name);
    static void SetCertificateSHA256(const QString& name, const QString& digest);
    // Where to connect for a destination's host, at send time: a host in ".local" is looked up
    // through the daemon; any other is handed back as it is, for the system's resolver. `done`
    // runs later on the main thread, with none when the look-up failed.
    static void LookUpHost(const QString& host, std::function<void(std::optional<QString>)> done);
};
