#include "StatusItem/StatusMenuItemIcon.h"

#include <QtGui/QPainter>

#include "MFramework/XIcon.h"

namespace StatusMenuItemIcon
{

QImage Sized(const QVImage& image, int side)
{
    QImage sized(side, side, QImage::Format_ARGB32_Premultiplied);
    sized.fill(Qt::transparent);
    QPainter painter(&sized);
    image.Draw(painter, QRectF(0, 0, side, side), QPainter::CompositionMode_SourceOver);
    return sized;
}

std::optional<QImage> Image(const XIcon& icon, int side)
{
    const std::optional<QVImage> image = icon.GetImageForDisplay();
    if (!image || !image->HasPixels())
        return std::nullopt;
    return Sized(*image, side);
}

} // namespace StatusMenuItemIcon
