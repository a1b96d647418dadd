// The icons of the icon-grid benchmark and its bare peer: image i of n, 128 pixels square, a
// rounded square of its own hue with a letter (none without `letter`: a program with no GUI
// application has no fonts), made the same way on both sides.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>

inline QImage IconGridImage(int index, bool letter = true)
{
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((index * 37) % 360, 160, 220));
    painter.drawRoundedRect(QRectF(6, 6, 116, 116), 26, 26);
    if (!letter)
        return image;
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(64);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString(QChar(u'A' + index % 26)));
    return image;
}

inline QString IconGridName(int index)
{
    return QStringLiteral("Application %1").arg(index + 1);
}
