#include "MFramework/HTimeSaved.h"

#include <cmath>

#include <QVariantMap>

#include "Defines/QVPreferences.h"
#include "Platform/Clock.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kStatsUpdated = QStringLiteral("QV_MacroStatsUpdated");
const QString kAllEntry = QStringLiteral("All");

// The editor's copy of the engine's statistics, present while it follows them.
std::optional<QVariantMap>& Followed()
{
    static std::optional<QVariantMap> statistics;
    return statistics;
}

std::function<void()>& ResortHook()
{
    static std::function<void()> hook;
    return hook;
}

const int gFollowObserver = 0;

HTimeSaved::Entry FollowedEntry(const QVariantMap& statistics, const QString& uid)
{
    const std::optional<QVariantMap> entry = PlistDictionary(statistics.value(uid));
    if (!entry)
        return {};
    HTimeSaved::Entry result;
    if (const std::optional<qint64> count = PlistInteger(entry->value(QStringLiteral("ExecutedCount"))))
        result.executedCount = *count;
    else
        result.executedCount = qint64(PlistReal(entry->value(QStringLiteral("ExecutedCount"))).value_or(0));
    result.lastExecuted = PlistReal(entry->value(QStringLiteral("LastExecuted"))).value_or(0);
    result.timeSaved = PlistReal(entry->value(QStringLiteral("TimeSaved"))).value_or(0);
    return result;
}
HTimeSaved::Reader& TheReader()
{
    static HTimeSaved::Reader reader;
    return reader;
}

HTimeSaved::Entry EntryFor(const QString& uid)
{
    QVAssertMainThread();
    if (Followed())
        return FollowedEntry(*Followed(), uid);
    if (!TheReader())
        return {};
    return TheReader()(uid).value_or(HTimeSaved::Entry{});
}
} // namespace

void HTimeSaved::SetReaderHook(Reader reader)
{
    TheReader() = std::move(reader);
}

double HTimeSaved::GetLastExecuted(const QString& macroUID)
{
    return EntryFor(macroUID).lastExecuted;
}

int64_t HTimeSaved::GetExecutedCount(const QString& macroUID)
{
    return EntryFor(macroUID).executedCount;
}

double HTimeSaved::GetTimeSaved(const QString& macroUID)
{
    return EntryFor(macroUID).timeSaved;
}

void HTimeSaved::Start()
{
    QVAssertMainThread();
    Stop();
    // The engine's file; its own reader bounds the size.
    const QVResult<QVariant> read = PlistReadFile(QVPreferences::FilePath(QStringLiteral("Quavrel Macro Stats.plist")));
    Followed() = read.ok() ? PlistDictionary(read.value()).value_or(QVariantMap()) : QVariantMap();

    XNotificationCenter::AddCocoaObserver(
        &gFollowObserver,
        [](const XNotification& notification) {
            QVAssertMainThread();
            if (!Followed() || !notification.userInfo)
                return;
            // Only the entries sent change; the rest are kept.
            for (auto it = notification.userInfo->cbegin(); it != notification.userInfo->cend(); ++it)
                Followed()->insert(it.key(), it.value());
            if (ResortHook())
                ResortHook()();
        },
        kStatsUpdated);

    if (QVPreferences::Get(QVPreferences::kFirstUseDateV7ID) < 1.0)
    {
        QVPreferences::Set(QVPreferences::kFirstUseDateV7ID, Platform::Clock::Get().AbsoluteTime());
        QVPreferences::Set(QVPreferences::kTimeSavedPreV7ID, GetAll());
    }
    XNotificationCenter::PostNotification(QStringLiteral("QV_SendAllMacroStats"));
}

void HTimeSaved::Stop()
{
    if (!Followed())
        return;
    XNotificationCenter::RemoveCocoaObserver(&gFollowObserver, kStatsUpdated);
    Followed().reset();
}

double HTimeSaved::GetAll()
{
    QVAssertMainThread();
    if (!Followed())
        return EntryFor(kAllEntry).timeSaved;
    return FollowedEntry(*Followed(), kAllEntry).timeSaved;
}

int HTimeSaved::DaysOfUse7()
{
    const double first = QVPreferences::Get(QVPreferences::kFirstUseDateV7ID);
    const float days = float((Platform::Clock::Get().AbsoluteTime() - first) / 86400.0);
    return int(std::lround(days)) + 1;
}

double HTimeSaved::GetV7()
{
    return GetAll() - QVPreferences::Get(QVPreferences::kTimeSavedPreV7ID);
}

void HTimeSaved::SetResortHook(std::function<void()> hook)
{
    ResortHook() = std::move(hook);
}
