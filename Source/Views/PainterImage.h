// The image a painter draws on, for drawing made straight in the image's memory: QPainter's
// raster engine on a QImage of its own (not shared, whose first write would copy it away from
// the engine), at one device pixel a point and full opacity, moved by whole pixels.
#pragma once

#include <optional>

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRegion>

struct PainterImage
{
    QImage* image = nullptr;
    // The painter's origin in the image's pixels.
    QPoint offset;
    // Where the painter draws, in the image's pixels: the pixels the engine addresses, within its
    // system clip and the painter's own clip.
    QRegion clip;
};

// None when the painter draws otherwise, or when its clip is not of whole pixels (the outline
// of the clip's region is not the painter's clip).
std::optional<PainterImage> PaintersImage(QPainter& painter);
