// Opening files, folders and URLs with the applications the user chose for them, and showing a
// file in the file manager. Everything runs as a child process with an argument vector (never a
// shell): `gio open` returns as soon as the handler has been started, where `xdg-open` may wait
// for the handler to finish. Main thread.
#pragma once

#include <functional>

#include <optional>

#include <QString>

#include "Platform/QVResult.h"

namespace Platform
{

// Starts `gio open -- <target>` (a path or a URL); fails when gio cannot be started.
QVResult<void> OpenWithDefaultApplication(const QString& target);
// The same, reporting on the main thread whether gio handed the target over: `done` gets true
// when gio exits with 0, false when it refuses (a scheme or type nobody handles) or dies. The
// process is reaped whether or not anyone still waits.
QVResult<void> OpenWithDefaultApplication(const QString& target, std::function<void(bool opened)> done);

// The desktop-file ID (without ".desktop") of the default application for `mimeType`, as
// `gio mime <type>` reports it; none when there is none or gio is not installed. The answer is
// kept while the mimeapps lists, the applications folders and their entries stay as they were
// (a look at their times, far cheaper than starting gio); a change to any of them asks again.
// Any thread; a caller that finds gio being asked for the same type waits for that answer.
std::optional<QString> DefaultApplicationID(const QString& mimeType);

// Shows the item at `path` in the file manager: through org.freedesktop.FileManager1.ShowItems
// when a program owns that name on the session bus, else by opening the folder that holds it.
QVResult<void> RevealInFileManager(const QString& path);

} // namespace Platform
