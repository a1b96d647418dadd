// The user's appearance choice (follow the desktop, or force light or dark), whether the
// application shows dark now, and the one distributed message that carries a change to every
// running process. Applying a choice to the windows is the interface layer's business: it
// installs an apply hook (palette and style); below it, only the effective state is kept, which
// is what colours, icons and images read on every draw.
#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QVariantMap>

enum class QVAppearancePreference
{
    System = 0,
    Light = 1,
    Dark = 2,
};

// The stored names in value order, ended by a null entry.
extern const char* const kQVAppearancePreferenceNames[];

namespace QVNotifications
{
inline constexpr const char* kAppearancePreferenceChanged = "QV_AppearancePreferenceChanged";
inline constexpr const char* kAppearancePreferenceFromKey = "From";
inline constexpr const char* kAppearancePreferenceKey = "Appearance";
} // namespace QVNotifications

inline constexpr const char* kEffectiveAppearanceChangedNotification = "EffectiveAppearanceChanged";

namespace QVAppearance
{
// The application's effective appearance: the forced one, else the desktop's. Cheap: colours
// resolve through it on every draw.
bool IsDarkMode();

QVAppearancePreference GetPreference();
// Stores the choice and tells every process, this one included; nothing changes here until the
// message comes back.
void SetPreference(QVAppearancePreference preference, const QString& from);
void ToggleDarkModePreference(const QString& from);
QVAppearancePreference FromUserInfo(const std::optional<QVariantMap>& userInfo);
// `ownName`: a sender whose own messages this receiver ignores (nullopt: apply every change).
void HandleNotificationUpdateAppearanceChanged(const std::optional<QVariantMap>& userInfo,
                                               const std::optional<QString>& ownName = std::nullopt);
// Reads the desktop's appearance and applies the stored choice; at launch, before it finishes.
void SetInitialDarkMode();
// From here on, every change of the effective appearance posts
// "EffectiveAppearanceChanged" in process, on the main thread.
void startObservingAppearanceChanges();

// What the desktop says changed (the portal's colour-scheme signal); any thread.
void DesktopAppearanceChanged(bool dark);

// Makes the windows show `dark` (palette, style). The default applies nothing beyond the
// effective state, which is right for a process without windows.
void SetApplyHook(std::function<void(bool dark)> hook);

// The forced appearance, as the last applied change left it (System: none).
QVAppearancePreference AppliedAppearance();
void ResetForTesting();
} // namespace QVAppearance
