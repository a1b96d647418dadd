// Measures styled text with the fonts the windows draw it in, at sizes scaled by the user's text
// size. Fonts need a GUI application: the engine installs this measurer once it has one.
#pragma once

#include "Utility/Text/TextMeasurer.h"

class FontTextMeasurer final : public TextMeasurer
{
public:
    double Width(const QVStyledText& text) const override;
    double ScaledFontSize(double points) const override;
    // Without a GUI application (Qt cannot draw text without one) this fails as the base does.
    QVResult<QImage> Draw(const QVStyledText& text, double width, const std::optional<QColor>& background) const override;
    // Installs it when the process has a GUI application; false (and nothing changes) without.
    static bool InstallIfPossible();
};
