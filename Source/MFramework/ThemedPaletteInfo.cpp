#include "MFramework/ThemedPaletteInfo.h"

#include "XCAF/XPropertyList.h"

namespace
{
const QString kUseDefaultInstead = QStringLiteral("UseDefaultInstead");
}

QVariantMap ThemedPaletteInfo::GetPropertyList() const
{
    QVariantMap dictionary = mSettings;
    dictionary.insert(kUseDefaultInstead, false);
    return dictionary;
}

void ThemedPaletteInfo::LoadFromPropertyList(const QVariantMap& dictionary)
{
    mUseDefaultInstead = PlistBool(dictionary.value(kUseDefaultInstead)).value_or(true);
    mSettings = dictionary;
    mSettings.remove(kUseDefaultInstead);
}

void ThemedPaletteTheme::drawIconInRect(QPainter& painter, const QRectF& rect) const
{
    // A palette window with three macro rows.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = rect.width(), h = rect.height();
    const QRectF window(rect.x() + w * 0.125, rect.y() + h * 0.0625, w * 0.75, h * 0.875);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 60, 60));
    painter.drawRoundedRect(window, w * 0.1, w * 0.1);
    painter.setBrush(QColor(240, 240, 240));
    for (int row = 0; row < 3; ++row)
        painter.drawRoundedRect(QRectF(window.x() + w * 0.1, window.y() + h * (0.1 + 0.25 * row), w * 0.55, h * 0.15),
                                w * 0.03, w * 0.03);
    painter.restore();
}

ThemedPaletteTheme GetThemedPaletteThemes(const ThemedPaletteInfo&)
{
    return ThemedPaletteTheme();
}
