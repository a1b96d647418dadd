// The desktop's notions about files and the machine: packages, the user's trash and the
// computer's name.
#pragma once

#include <QString>

#include "Platform/QVResult.h"

namespace Platform
{

// Whether the folder at `path` is one the desktop treats as a single item: an application
// directory, named "*.app" or "*.AppDir". Linux has no other package folders.
bool IsPackageFolder(const QString& path);

// Moves the item at `path` into the user's trash, $XDG_DATA_HOME/Trash in the freedesktop
// layout (the item under "files", its original path and deletion date in "info"). Returns the
// path the item now has, or why it was not moved. An item on another file system than the
// trash is not moved (it would have to be copied).
QVResult<QString> MoveToTrash(const QString& path);
// The same, but the item stays at its path as well: the trash gets a second link to it, so the
// path can then be replaced in one rename without ever standing empty. Fails for a folder and
// for an item on another file system than the trash.
QVResult<QString> LinkIntoTrash(const QString& path);

// The user's trash folder ($XDG_DATA_HOME/Trash).
QString TrashFolder();

// Renames `from` to `to` without ever replacing an existing item (errno EEXIST then).
bool RenameNoReplace(const QString& from, const QString& to);
// Moves an item to `to`, never replacing one there. A plain file on another file system is
// copied and then removed; a folder there is not moved.
QVResult<QString> MoveItem(const QString& from, const QString& to);

// The computer's name: PRETTY_HOSTNAME from /etc/machine-info, else the host name; empty when
// the system has neither.
QString ComputerName();

} // namespace Platform
