// The user's base folders, resolved from the XDG variables (relative values are ignored).
// The user's own base folders are created, with their parents and mode 0700, when first
// resolved.
#pragma once

#include <QString>
#include <QStringList>

namespace Platform
{

QString HomeFolder();
QString TemporaryFolder();        // $TMPDIR or "/tmp"
QString ConfigHomeFolder();       // $XDG_CONFIG_HOME or ~/.config
QString DataHomeFolder();         // $XDG_DATA_HOME or ~/.local/share
QString StateHomeFolder();        // $XDG_STATE_HOME or ~/.local/state
QString CacheHomeFolder();        // $XDG_CACHE_HOME or ~/.cache
QStringList DataFolders();        // $XDG_DATA_DIRS or /usr/local/share:/usr/share
QStringList ConfigFolders();      // $XDG_CONFIG_DIRS or /etc/xdg

// Creates `path` and any missing parents with `mode`; true when it exists as a folder.
bool CreateFolderWithParents(const QString& path, unsigned mode = 0700);

} // namespace Platform
