// The "Icon=" key of a folder's ".directory" file, the desktop-entry file that file managers read
// for a folder's own icon. The file comes from the folder, so it is outside input: only the one
// key in the "[Desktop Entry]" group changes, every other line stays as it was.
#pragma once

#include <QByteArray>
#include <QString>

namespace DirectoryIconEntry
{
// `file` with its desktop entry's Icon set to `icon` (the group added when missing).
QByteArray WithIcon(const QByteArray& file, const QString& icon);
} // namespace DirectoryIconEntry
