// An image drawn into a rectangle turned about the rectangle's vertical centre line, as
// QTransform::rotate(angle, Qt::YAxis) about the rectangle's centre shows it, sampled
// bilinearly. Made here rather than by QPainter's projective path, which hands every fill taller
// than a few dozen rows to the GUI thread pool and waits for it: for a strip of small turned
// images that costs several times the drawing itself. The result is drawn with a plain blit.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>

struct TurnedImage
{
    QImage image; // premultiplied ARGB32; null when nothing of it falls within the bounds
    QPoint at;    // where its top-left pixel goes
};

// How the pixels are made: with the widest vector instructions the processor has, with those
// every x86-64 processor has, or one channel mix at a time without shortcuts (the reference the
// others match: the same pixels every way).
enum class TurnInstructions
{
    Widest,
    Baseline,
    Plain,
};

// `source` drawn into `rect` (in device pixels) turned by `angle` degrees (within ±89), kept
// within `bounds`. An angle of 0 is the plain scaled drawing.
TurnedImage TurnImage(const QImage& source, const QRectF& rect, double angle, const QRect& bounds,
                      TurnInstructions instructions = TurnInstructions::Widest);

// The pixels TurnImage may draw for `rect` and `angle`, before they are kept within the bounds.
QRect TurnedExtent(const QRectF& rect, double angle);
