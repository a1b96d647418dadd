// Premultiplied images laid over a QImage at whole pixels, made straight in the image's memory
// with the arithmetic of QPainter's raster engine (source over, full opacity): the same pixel
// values as drawing them with a painter, without its set-up for every image and every band.
#pragma once

#include <cstdint>
#include <span>

#include <QImage>
#include <QPoint>
#include <QRegion>

#include "Views/TurnedImage.h"

// `source` over `target`, `length` pixels: each pixel as Qt lays it, an opaque source pixel
// copied, a transparent one leaving the target, any other added to the target scaled by what the
// source leaves uncovered (each channel c·(255−α), rounded as Qt rounds it). Both premultiplied
// (no channel above its alpha), as every image Qt premultiplies is; the target may be RGB32.
void BlendSourceOver(uint32_t* target, const uint32_t* source, int length,
                     TurnInstructions instructions = TurnInstructions::Widest);

struct PlacedImage
{
    const QImage* image; // premultiplied ARGB32
    QPoint at;           // where its top-left pixel goes in the target
};

// `images` laid in turn over `target` (premultiplied ARGB32 or RGB32) within `clip`, in the
// target's pixels: the pixels a painter on the target clipped to `clip` makes drawing each in
// turn with drawImage at its place.
void DrawImagesOver(QImage& target, const QRegion& clip, std::span<const PlacedImage> images,
                    TurnInstructions instructions = TurnInstructions::Widest);
