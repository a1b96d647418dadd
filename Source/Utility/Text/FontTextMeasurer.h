// Measures styled text with the fonts the windows draw it in, at sizes scaled by the user's text
// size. Fonts need a GUI application: the engine installs this measurer once it has one.
#pragma once

#include "Utility/Text/TextMeasurer.h"

class FontTextMeasurer final : public TextMeasurer
{
public:
    double Width(const QVStyledText& text) const override;
    double ScaledFontSize(double points) const override;
    // Installs it when the process has a GUI application; false (and nothing changes) without.
    static bool InstallIfPossible();
};
