#include "QVAppearance.h"

#include <atomic>
#include <mutex>

#include "Defines/QVPreferences.h"
#include "Platform/Platform.h"
#include "Platform/SystemInfo.h"
#include "Utility/Collections/QVCollectionExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

const char* const kQVAppearancePreferenceNames[] = {"System", "Light", "Dark", nullptr};

namespace
{
// Read on every colour resolution from any drawing thread, written on the main thread.
std::atomic<int> sForced{static_cast<int>(QVAppearancePreference::System)};
std::atomic<bool> sDesktopDark{false};
std::atomic<bool> sObserving{false};
bool sLastEffective = false;

std::mutex sHookLock;
std::function<void(bool)>& ApplyHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

bool EffectiveDark()
{
    switch (static_cast<QVAppearancePreference>(sForced.load(std::memory_order_relaxed)))
    {
    case QVAppearancePreference::Light:
        return false;
    case QVAppearancePreference::Dark:
        return true;
    case QVAppearancePreference::System:
        break;
    }
    return sDesktopDark.load(std::memory_order_relaxed);
}

// Applies the effective appearance and, once observing, announces a change of it.
void EffectiveAppearanceMayHaveChanged()
{
    if (!Platform::IsMainThread())
    {
        Platform::RunOnMainThread(EffectiveAppearanceMayHaveChanged);
        return;
    }
    const bool dark = EffectiveDark();
    std::function<void(bool)> hook;
    {
        std::lock_guard lock(sHookLock);
        hook = ApplyHook();
    }
    if (hook)
        hook(dark);
    if (dark == sLastEffective)
        return;
    sLastEffective = dark;
    if (sObserving)
        XNotificationCenter::PostApplicationInternalNotification(QString::fromLatin1(kEffectiveAppearanceChangedNotification));
}

void Apply(QVAppearancePreference preference)
{
    sForced = static_cast<int>(preference);
    EffectiveAppearanceMayHaveChanged();
}
} // namespace

namespace QVAppearance
{
bool IsDarkMode()
{
    return EffectiveDark();
}

QVAppearancePreference GetPreference()
{
    const std::optional<QString> stored = QVPreferences::Copy(QVPreferences::kAppearanceID, std::nullopt);
    if (!stored)
        return QVAppearancePreference::System;
    return static_cast<QVAppearancePreference>(
        DictionaryExtensions::GetEnumeratedValue(stored, kQVAppearancePreferenceNames, 0));
}

void SetPreference(QVAppearancePreference preference, const QString& from)
{
    const QString name = QString::fromLatin1(kQVAppearancePreferenceNames[static_cast<int>(preference)]);
    QVPreferences::Set(QVPreferences::kAppearanceID, name);
    XNotificationCenter::PostNotification(QString::fromLatin1(QVNotifications::kAppearancePreferenceChanged),
                                          QVariantMap{{QString::fromLatin1(QVNotifications::kAppearancePreferenceKey), name},
                                                      {QString::fromLatin1(QVNotifications::kAppearancePreferenceFromKey), from}});
}

void ToggleDarkModePreference(const QString& from)
{
    SetPreference(IsDarkMode() ? QVAppearancePreference::Light : QVAppearancePreference::Dark, from);
}

QVAppearancePreference FromUserInfo(const std::optional<QVariantMap>& userInfo)
{
    if (!userInfo)
    {
        QVAssertFailed("userInfo");
        return GetPreference();
    }
    const QVariant entry = userInfo->value(QString::fromLatin1(QVNotifications::kAppearancePreferenceKey));
    const std::optional<QString> name = PlistString(entry);
    if (!name)
    {
        QVAssertFailed("userInfo[@\"Appearance\"]");
        return GetPreference();
    }
    const int result = DictionaryExtensions::GetEnumeratedValue(name, kQVAppearancePreferenceNames, -1);
    if (result < 0)
    {
        QVAssertFailed("result >= 0");
        return GetPreference();
    }
    return static_cast<QVAppearancePreference>(result);
}

void HandleNotificationUpdateAppearanceChanged(const std::optional<QVariantMap>& userInfo,
                                               const std::optional<QString>& ownName)
{
    if (!userInfo)
    {
        QVAssertFailed("userInfo");
        return;
    }
    const std::optional<QString> from =
        PlistString(userInfo->value(QString::fromLatin1(QVNotifications::kAppearancePreferenceFromKey)));
    if (!from)
    {
        QVAssertFailed("userInfo[QVNotifications::kAppearancePreferenceFromKey]");
        return;
    }
    if (ownName && *ownName == *from)
        return;
    Apply(FromUserInfo(userInfo));
}

void SetInitialDarkMode()
{
    sDesktopDark = Platform::SystemInfo::Current().DarkMode().value_or(false);
    // System leaves the application as it is: following the desktop.
    const QVAppearancePreference preference = GetPreference();
    if (preference != QVAppearancePreference::System)
        sForced = static_cast<int>(preference);
    sLastEffective = EffectiveDark();
    std::function<void(bool)> hook;
    {
        std::lock_guard lock(sHookLock);
        hook = ApplyHook();
    }
    if (hook)
        hook(sLastEffective);
}

void startObservingAppearanceChanges()
{
    QVAssertText(!sObserving, "!gAppearanceObservation");
    sLastEffective = EffectiveDark();
    sObserving = true;
    // The desktop's own changes reach the effective appearance under System.
    Platform::SystemInfo::Current().WatchDarkMode(DesktopAppearanceChanged);
}

void DesktopAppearanceChanged(bool dark)
{
    sDesktopDark = dark;
    EffectiveAppearanceMayHaveChanged();
}

void SetApplyHook(std::function<void(bool dark)> hook)
{
    std::lock_guard lock(sHookLock);
    ApplyHook() = std::move(hook);
}

QVAppearancePreference AppliedAppearance()
{
    return static_cast<QVAppearancePreference>(sForced.load());
}

void ResetForTesting()
{
    sForced = static_cast<int>(QVAppearancePreference::System);
    sDesktopDark = false;
    sObserving = false;
    sLastEffective = false;
    SetApplyHook(nullptr);
    Platform::SystemInfo::Current().WatchDarkMode(nullptr);
}
} // namespace QVAppearance
