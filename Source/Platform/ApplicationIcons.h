// The icons of installed applications, as the desktop finds them: a desktop entry names its
// icon by an absolute path or by a name looked up in the icon themes ($XDG_DATA_HOME/icons,
// ~/.icons, each data folder's icons, then /usr/share/pixmaps). Without a settings service to
// ask for the user's theme, the fallback theme "hicolor" is searched, which every application
// installs into; among its sizes the largest PNG up to 256 pixels wins. Scalable pictures are
// not used: nothing here draws them. Answers are kept for the process's life, as themes
// change only with installs. Main thread.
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
