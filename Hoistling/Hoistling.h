// Replaces the installed application folder with a downloaded one, as root. It trusts no path
// its caller names: the current application is the folder its own program lives in, the target
// is that folder's parent + "Quavrel.app", and the download is copied into a root-owned staging
// folder and its signature checked there, with the installed key, before anything moves.
#pragma once

#include <optional>

#include <sys/types.h>

#include <QString>
#include <QVariantMap>

namespace Hoistling
{
inline constexpr const char* kVersion = "1.0";

// The most a download may hold: far more than any application folder, so that a caller cannot
// make the root-owned copy fill the disk.
inline constexpr long long kMaximumItems = 50000;
inline constexpr long long kMaximumBytes = 4LL * 1024 * 1024 * 1024;

// The answer to one replace request (CurrentApplication, DownloadedApplication, Target):
// "OK" or the text of the first check that failed. `ownApplication` is the folder holding the
// running program's bin/; `invokingUser` is the user pkexec ran it as root for (none: it was
// not run by pkexec). The folders replaced go to that user's Trash.
QString Replace(const QVariantMap& request, const QString& ownApplication, std::optional<uid_t> invokingUser);

// Whether `path` is a folder named like "Quavrel….app" holding the editor's Info.plist (no link
// on the way).
bool IsQuavrelApplication(const QString& path);
} // namespace Hoistling
