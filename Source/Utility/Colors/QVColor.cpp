#include "QVColor.h"

#include "Defines/QVAppearance.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QColor Mix(const QColor& from, const QColor& to, double fraction)
{
    if (!from.isValid() || !to.isValid())
        return QColor();
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto mix = [fraction](double x, double y) { return x * (1.0 - fraction) + y * fraction; };
    return QColor::fromRgbF(static_cast<float>(mix(a.redF(), b.redF())), static_cast<float>(mix(a.greenF(), b.greenF())),
                            static_cast<float>(mix(a.blueF(), b.blueF())),
                            static_cast<float>(mix(a.alphaF(), b.alphaF())));
}
} // namespace

QColor QVColor::Resolve() const
{
    return mDynamic ? mDynamic->effectiveColor() : mColor;
}

QColor QVColor::WithAlpha(double alpha) const
{
    QColor color = Resolve();
    if (color.isValid())
        color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

QColor QVColor::Blended(double fraction, const QVColor& other) const
{
    return Mix(Resolve(), other.Resolve(), std::clamp(fraction, 0.0, 1.0));
}

QColor QVColor::Highlight(double level) const
{
    const QColor color = Resolve();
    if (!color.isValid())
        return color;
    // The alpha stays; only the colour moves towards white.
    QColor white = QColor::fromRgbF(1, 1, 1, color.alphaF());
    return Mix(color, white, std::clamp(level, 0.0, 1.0));
}

QColor QVColor::Shadow(double level) const
{
    const QColor color = Resolve();
    if (!color.isValid())
        return color;
    QColor black = QColor::fromRgbF(0, 0, 0, color.alphaF());
    return Mix(color, black, std::clamp(level, 0.0, 1.0));
}

QColor DynamicColor::effectiveColor() const
{
    if (generatorBlock)
        return generatorBlock();
    if (darkAquaColor.isValid() && QVAppearance::IsDarkMode())
        return darkAquaColor;
    return aquaColor;
}

bool DynamicColor::encodeWithCoder(QVariantMap&) const
{
    QVAssertFailed("false");
    return false;
}

std::shared_ptr<DynamicColor> DynamicColor::initWithCoder(const QVariantMap&)
{
    QVAssertFailed("false");
    return nullptr;
}
