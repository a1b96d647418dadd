#include "StatusItem/GroupStatusItemImage.h"

#include <algorithm>

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

namespace
{
// Between the icon and the title, and at either end of a title.
constexpr int kGap = 3;

QImage Blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}
} // namespace

namespace GroupStatusItemImage
{
QImage Render(const QImage& icon, const QString& title, int height, const QColor& textColour)
{
    height = std::max(height, 1);
    const int iconSide = icon.isNull() ? 0 : std::min(height, std::max(icon.width(), icon.height()));
    if (title.isEmpty())
    {
        QImage square = Blank(height, height);
        if (iconSide > 0)
        {
            QPainter painter(&square);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const QRect target((height - iconSide) / 2, (height - iconSide) / 2, iconSide, iconSide);
            painter.drawImage(target, icon.scaled(iconSide, iconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        return square;
    }

    QFont font = QGuiApplication::font();
    // Text of a panel's size: about two thirds of its height, cap to descender.
    font.setPixelSize(std::max(6, height * 2 / 3 - 1));
    const QFontMetrics metrics(font);
    const int mostWidth = kMostWidthInHeights * height;
    const int textStart = iconSide > 0 ? iconSide + kGap : kGap;
    const int room = std::max(0, mostWidth - textStart - kGap);
    const QString shown = metrics.elidedText(title, Qt::ElideRight, room);
    const int width = std::clamp(textStart + metrics.horizontalAdvance(shown) + kGap, height, mostWidth);

    QImage image = Blank(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (iconSide > 0)
        painter.drawImage(QRect(0, (height - iconSide) / 2, iconSide, iconSide),
                          icon.scaled(iconSide, iconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    painter.setFont(font);
    painter.setPen(textColour);
    painter.drawText(QRect(textStart, 0, width - textStart, height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     shown);
    return image;
}

QIcon ItemIcon(const QImage& icon, const QString& title, const QColor& textColour)
{
    QIcon result;
    for (const int height : kPanelHeights)
        result.addPixmap(QPixmap::fromImage(Render(icon, title, height, textColour)));
    return result;
}
} // namespace GroupStatusItemImage
