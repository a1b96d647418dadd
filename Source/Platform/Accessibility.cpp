#include "Platform/Accessibility.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "Platform/Atspi/AtspiAccessibility.h"
#include "Platform/Desktop.h"
#include "Platform/Platform.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "Platform/XDispatchQueue.h"

namespace Platform
{

namespace
{
std::mutex gAccessibilityMutex;
std::shared_ptr<Accessibility>& InstalledAccessibility()
{
    static std::shared_ptr<Accessibility> installed = std::make_shared<Accessibility>();
    return installed;
}

bool SessionBusOffersAccessibilityBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = QStringLiteral("org.a11y.Bus");
    if (bus.interface()->isServiceRegistered(name).value())
        return true;
    return bus.interface()->activatableServiceNames().value().contains(name);
}
} // namespace

void Accessibility::LogUnavailable()
{
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        Log("always", QStringLiteral("Reading other applications' controls is not available on this system"));
}

bool Accessibility::SetEnabled(bool)
{
    LogUnavailable();
    return false;
}

AccessibleElement Accessibility::ApplicationElement(qint64)
{
    LogUnavailable();
    return {};
}

qint64 Accessibility::FrontProcessIdentifier()
{
    LogUnavailable();
    return 0;
}

QVariant Accessibility::CopyAttributeValue(const AccessibleElement&, const QString&)
{
    LogUnavailable();
    return {};
}

QVariant Accessibility::CopyAttributeValues(const AccessibleElement& element, const QString& attribute,
                                            qsizetype index, qsizetype maximum)
{
    const QVariant value = CopyAttributeValue(element, attribute);
    if (value.typeId() != QMetaType::QVariantList)
        return value.isValid() ? QVariant() : value;
    const QVariantList all = value.toList();
    if (index < 0 || maximum < 0 || index >= all.size())
        return QVariantList();
    return all.mid(index, maximum);
}

qsizetype Accessibility::AttributeValueCount(const AccessibleElement& element, const QString& attribute)
{
    const QVariant value = CopyAttributeValue(element, attribute);
    return value.typeId() == QMetaType::QVariantList ? value.toList().size() : -1;
}

QStringList Accessibility::AttributeNames(const AccessibleElement&)
{
    LogUnavailable();
    return {};
}

int Accessibility::SetAttributeValue(const AccessibleElement&, const QString&, const QVariant&)
{
    LogUnavailable();
    return kAXErrorAPIDisabled;
}

int Accessibility::ProcessIdentifier(const AccessibleElement&, qint64* processIdentifier)
{
    LogUnavailable();
    if (processIdentifier)
        *processIdentifier = 0;
    return kAXErrorAPIDisabled;
}

std::optional<QStringList> Accessibility::ActionNames(const AccessibleElement&)
{
    LogUnavailable();
    return std::nullopt;
}

int Accessibility::PerformAction(const AccessibleElement&, const QString&)
{
    LogUnavailable();
    return kAXErrorAPIDisabled;
}

quint64 Accessibility::CreateObserver(qint64, ObserverCallback)
{
    LogUnavailable();
    return 0;
}

int Accessibility::AddNotification(quint64, const AccessibleElement&, const QString&)
{
    LogUnavailable();
    return kAXErrorAPIDisabled;
}

int Accessibility::RemoveNotification(quint64, const AccessibleElement&, const QString&)
{
    return kAXErrorAPIDisabled;
}

void Accessibility::DestroyObserver(quint64) {}

void Accessibility::LogNotificationUnavailable(const QString& notification)
{
    static std::mutex mutex;
    static std::set<QString> logged;
    {
        std::lock_guard lock(mutex);
        if (!logged.insert(notification).second)
            return;
    }
    Log("always", notification + QStringLiteral(" is not available on this system"));
}

namespace
{
// Main thread only.
std::map<quint64, Accessibility::ObserverCallback>& ObserverCallbacks()
{
    static auto* callbacks = new std::map<quint64, Accessibility::ObserverCallback>();
    return *callbacks;
}
std::atomic<quint64> gNextObserver{1};
} // namespace

quint64 Accessibility::KeepObserverCallback(ObserverCallback callback)
{
    const quint64 token = gNextObserver.fetch_add(1);
    ObserverCallbacks()[token] = std::move(callback);
    return token;
}

void Accessibility::ForgetObserverCallback(quint64 observer)
{
    ObserverCallbacks().erase(observer);
}

void Accessibility::DeliverNotification(quint64 observer, const AccessibleElement& element, const QString& notification)
{
    RunOnMainThread(
        [observer, element, notification]
        {
            const auto found = ObserverCallbacks().find(observer);
            if (found == ObserverCallbacks().end())
                return;
            // A copy: the callback may destroy its own observer.
            const ObserverCallback callback = found->second;
            callback(element, notification);
        });
}

void Accessibility::Async(std::function<void()> job)
{
    static auto* queue = new XDispatchQueue(QStringLiteral("accessibility"));
    queue->Async(std::move(job));
}

bool Accessibility::RunAsRead(std::function<void()> job, double seconds)
{
    if (IsAccessibilityThread())
    {
        job();
        return true;
    }
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto shared = std::make_shared<Shared>();
    Async(
        [shared, job = std::move(job)]
        {
            job();
            std::lock_guard lock(shared->mutex);
            shared->finished = true;
            shared->done.notify_all();
        });
    std::unique_lock lock(shared->mutex);
    return shared->done.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return shared->finished; });
}

Accessibility& Accessibility::Current()
{
    return *CurrentShared();
}

std::shared_ptr<Accessibility> Accessibility::CurrentShared()
{
    std::lock_guard lock(gAccessibilityMutex);
    return InstalledAccessibility();
}

void Accessibility::Install(std::shared_ptr<Accessibility> accessibility)
{
    std::lock_guard lock(gAccessibilityMutex);
    InstalledAccessibility() = accessibility ? std::move(accessibility) : std::make_shared<Accessibility>();
}

std::optional<std::pair<QString, qint64>> ParseAccessibleKeyBinding(const QString& binding)
{
    QString shortcut = binding.section(QLatin1Char(';'), -1).trimmed();
    if (shortcut.isEmpty())
        shortcut = binding.section(QLatin1Char(';'), 0, 0).trimmed();
    if (shortcut.isEmpty())
        return std::nullopt;
    bool command = false, shift = false, option = false, control = false;
    QString key;
    if (shortcut.startsWith(QLatin1Char('<')))
    {
        while (shortcut.startsWith(QLatin1Char('<')))
        {
            const int end = shortcut.indexOf(QLatin1Char('>'));
            if (end < 0)
                return std::nullopt;
            const QString modifier = shortcut.mid(1, end - 1).toLower();
            command |= modifier == QLatin1String("control") || modifier == QLatin1String("primary");
            shift |= modifier == QLatin1String("shift");
            option |= modifier == QLatin1String("alt") || modifier == QLatin1String("mod1");
            control |= modifier == QLatin1String("super") || modifier == QLatin1String("meta");
            shortcut = shortcut.mid(end + 1);
        }
        key = shortcut;
    }
    else
    {
        const QStringList parts = shortcut.split(QLatin1Char('+'));
        for (int i = 0; i + 1 < parts.size(); ++i)
        {
            const QString modifier = parts[i].trimmed().toLower();
            command |= modifier == QLatin1String("ctrl") || modifier == QLatin1String("control");
            shift |= modifier == QLatin1String("shift");
            option |= modifier == QLatin1String("alt");
            control |= modifier == QLatin1String("meta") || modifier == QLatin1String("super");
        }
        key = parts.last();
        if (key.isEmpty() && parts.size() > 1) // "Ctrl++"
            key = QStringLiteral("+");
    }
    if (key.isEmpty())
        return std::nullopt;
    qint64 flags = (shift ? 1 : 0) | (option ? 2 : 0) | (control ? 4 : 0) | (command ? 0 : 8);
    return std::make_pair(key.size() == 1 ? key.toUpper() : key, flags);
}

std::optional<int> MenuGlyphForKeyName(const QString& name)
{
    // Function keys F1-F12 and F13-F15 are two runs of numbers.
    if (name.size() >= 2 && name.size() <= 3 && (name[0] == QLatin1Char('F') || name[0] == QLatin1Char('f')))
    {
        bool ok = false;
        const int number = name.mid(1).toInt(&ok);
        if (ok && number >= 1 && number <= 12)
            return 0x6E + number;
        if (ok && number >= 13 && number <= 15)
            return 0x87 + number - 13;
        return std::nullopt;
    }
    struct Named
    {
        const char* name;
        int glyph;
    };
    static constexpr Named kNamed[] = {
        {"tab", 0x02},       {"enter", 0x04},    {"space", 0x09},     {"del", 0x0A},      {"delete", 0x0A},
        {"return", 0x0B},    {"backspace", 0x17}, {"esc", 0x1B},      {"escape", 0x1B},   {"pgup", 0x62},
        {"page up", 0x62},   {"prior", 0x62},    {"left", 0x64},      {"right", 0x65},    {"up", 0x68},
        {"down", 0x6A},      {"pgdown", 0x6B},   {"page down", 0x6B}, {"next", 0x6B},     {"home", 0x66},
        {"end", 0x67},       {"help", 0x6C},     {"ins", 0x6D},       {"insert", 0x6D},
    };
    const QString lower = name.toLower();
    for (const Named& named : kNamed)
        if (lower == QLatin1String(named.name))
            return named.glyph;
    return std::nullopt;
}

std::shared_ptr<Accessibility> Accessibility::Choose(const QString& desktopName)
{
    std::shared_ptr<Accessibility> chosen;
    if (desktopName == QLatin1String("simulated"))
        chosen = std::make_shared<SimulatedAccessibility>();
    else if (desktopName == QLatin1String("x11") && SessionBusOffersAccessibilityBus())
        chosen = AtspiAccessibility::Start();
    if (!chosen)
    {
        chosen = std::make_shared<Accessibility>();
        LogUnavailable();
    }
    Log("always", QStringLiteral("Accessibility: %1").arg(chosen->Name()));
    return chosen;
}

void Accessibility::InstallForCurrentDesktop()
{
    Install(Choose(XDesktop::Current().Name()));
}

} // namespace Platform
