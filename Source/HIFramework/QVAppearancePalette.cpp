#include "HIFramework/QVAppearancePalette.h"

#include <QApplication>
#include <QStyleFactory>

#include "Defines/QVAppearance.h"
#include "Utility/Colors/NamedColors.h"

namespace QVAppearancePalette
{
QPalette PaletteFor(bool dark)
{
    const auto pick = [dark](SystemColorID id) {
        // Held by value: the colour that SystemColor returns is a temporary, and a reference into
        // it would outlive it.
        const std::shared_ptr<const DynamicColor> pair = NamedColors::SystemColor(id).Dynamic();
        return dark ? pair->darkAquaColor : pair->aquaColor;
    };
    // Qt draws these roles opaque: the translucent label colours are laid over the background.
    const QColor window = pick(SystemColorID::windowBackgroundColor);
    const auto over = [&window](const QColor& color) {
        const double a = color.alphaF();
        return QColor::fromRgbF(float(color.redF() * a + window.redF() * (1 - a)),
                                float(color.greenF() * a + window.greenF() * (1 - a)),
                                float(color.blueF() * a + window.blueF() * (1 - a)));
    };
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, over(pick(SystemColorID::labelColor)));
    palette.setColor(QPalette::Base, pick(SystemColorID::textBackgroundColor));
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, pick(SystemColorID::textColor));
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, over(pick(SystemColorID::controlTextColor)));
    palette.setColor(QPalette::Highlight, pick(SystemColorID::selectedTextBackgroundColor));
    palette.setColor(QPalette::HighlightedText, pick(SystemColorID::selectedTextColor));
    palette.setColor(QPalette::Link, pick(SystemColorID::linkColor));
    palette.setColor(QPalette::PlaceholderText, over(pick(SystemColorID::tertiaryLabelColor)));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, over(pick(SystemColorID::secondaryLabelColor)));
    palette.setColor(QPalette::Disabled, QPalette::Text, over(pick(SystemColorID::secondaryLabelColor)));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, over(pick(SystemColorID::secondaryLabelColor)));
    return palette;
}

void Install()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QVAppearance::SetApplyHook([](bool dark) {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setPalette(PaletteFor(dark));
    });
}
} // namespace QVAppearancePalette
