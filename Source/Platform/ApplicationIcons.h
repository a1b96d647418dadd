// The icons of installed applications and the themed icons of the desktop: a desktop entry names
// its icon by an absolute path or by a name looked up in the icon themes ($XDG_DATA_HOME/icons,
// ~/.icons, each data folder's icons, then /usr/share/pixmaps). Themes are searched in the order
// the desktop would: the theme the user chose (gtk-icon-theme-name of the toolkit settings file),
// then Adwaita, then hicolor, the fallback every application installs into. Within a theme the
// largest PNG up to 256 pixels wins, else the smallest larger one, else a scalable (SVG) picture.
// Answers are kept for the process's life, as themes change only with installs; a desktop entry's
// icon name is read again once the entry's file has changed. Any thread.
#pragma once

#include <QString>

#include "Platform/QVResult.h"

namespace Platform
{

// The image file of the icon of the desktop entry at `desktopEntryPath`.
QVResult<QString> DesktopEntryIconFile(const QString& desktopEntryPath);
// The image file of a themed icon name, or of an absolute icon path that exists.
QVResult<QString> IconFileForName(const QString& iconName);
// Forgets the answers kept so far (tests that install icons).
void ForgetApplicationIcons();

} // namespace Platform
