#include "HIFramework/QVImageView.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

QVImageView::QVImageView(const QRectF& frame, QWidget* parent) : QVControl(frame, parent)
{
}

void QVImageView::setImage(const std::optional<QVImage>& image)
{
    mImage = image;
    update();
}

QRectF QVImageView::ImageRect() const
{
    if (!mImage)
        return QRectF();
    const QSizeF size = mImage->PointSize();
    if (size.isEmpty())
        return QRectF();
    const double scale =
        mScaling == ScaleNone ? 1.0 : std::min({1.0, width() / size.width(), height() / size.height()});
    const QSizeF shown = size * scale;
    // On whole pixels: centred in a view one pixel wider or taller than the image, a half-pixel
    // origin would blur every pixel of a picture shown at its own size.
    const double top = mAlignment == AlignTop ? 0.0 : std::floor((height() - shown.height()) / 2);
    return QRectF(QPointF(std::floor((width() - shown.width()) / 2), top), shown);
}

void QVImageView::setImageScaling(ImageScaling scaling)
{
    mScaling = scaling;
    update();
}

void QVImageView::setImageAlignment(ImageAlignment alignment)
{
    mAlignment = alignment;
    update();
}

void QVImageView::paintEvent(QPaintEvent*)
{
    if (!mImage)
        return;
    const QRectF target = ImageRect();
    QPainter painter(this);
    // Images draw in unflipped coordinates.
    painter.translate(0, height());
    painter.scale(1, -1);
    mImage->Draw(painter, QRectF(target.x(), height() - target.bottom(), target.width(), target.height()),
                 QPainter::CompositionMode_SourceOver);
}
