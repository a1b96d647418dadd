// Applies the effective appearance to the application's windows: the Fusion style with a
// palette made from the light or dark values of the desktop colours the named colours use.
#pragma once

#include <QtGui/QPalette>

namespace QVAppearancePalette
{
QPalette PaletteFor(bool dark);
// Installs the apply hook of QVAppearance; does nothing without a GUI application.
void Install();
} // namespace QVAppearancePalette
