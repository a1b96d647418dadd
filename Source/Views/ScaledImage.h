// An image scaled into a rectangle in place of what lies there: the pixels QPainter::drawImage
// gives in CompositionMode_Source without smoothing, the very source pixel for every device
// pixel, but copied through a table of source columns and rows worked out once for the drawing,
// straight into the image being painted. QPainter's own way for an image with alpha fetches a
// pixel at a time through its generic transformed-texture path and hands large fills to its
// thread pool; for a window-sized image that is most of a frame.
#pragma once

#include <QRectF>

class QImage;
class QPainter;

// How the rows are copied: the fastest way at hand (stretches of neighbouring image pixels copied
// whole, otherwise gathered with the widest vector instructions the processor has), or a pixel at
// a time (the reference the other matches: the same pixels either way).
enum class ScaleInstructions
{
    Widest,
    Plain,
};

// `image` drawn into `target` (in the painter's coordinates) as
//   painter.setCompositionMode(QPainter::CompositionMode_Source);
//   painter.drawImage(target, image);
// draws it within the painter's clip, with the painter's composition mode left as it was.
// Answers whether it copied the pixels itself. Where it could not be sure of picking the pixels
// QPainter picks (a transform other than a whole-pixel translation, a target off whole device
// pixels, a device or image other than premultiplied ARGB32 held in memory, opacity, smoothing
// or antialiasing, a clip other than a rectangle, an image of one pixel or drawn unscaled), it
// has QPainter draw them and answers false.
bool DrawImageScaled(QPainter& painter, const QRectF& target, const QImage& image,
                     ScaleInstructions instructions = ScaleInstructions::Widest);
