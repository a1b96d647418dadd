// Stand-in: the palette theme editor window does not exist yet; it is never visible, so the
// detail editors never point it at anything, and there is no connection to drop.
#pragma once

#include <QString>

class MMacroGroup;

class ThemeEditorWindowController
{
public:
    static bool isVisible() { return false; }
    static void setMacroGroup(const MMacroGroup*, bool /*show*/) {}
    static void clearThemeEditorWindowConnectionUID(const QString&) {}
};
