#include "HIFramework/ContextualMenuImages.h"

#include <initializer_list>

#include <QtGui/QPainterPath>

#include "HIFramework/QVMenuItem.h"

namespace
{

// A 12-point template image of one stroked path on a 12-unit grid, 2 units wide, round caps.
QVImage StatePath(const QString& name, std::initializer_list<std::initializer_list<QPointF>> strokes)
{
    std::vector<std::vector<QPointF>> lines;
    for (const auto& stroke : strokes)
        lines.emplace_back(stroke);
    return QVImage::Drawn(QSizeF(12, 12),
                          [lines](QPainter& painter, const QRectF& r) {
                              painter.setRenderHint(QPainter::Antialiasing);
                              const auto at = [&r](QPointF p) {
                                  return QPointF(r.x() + p.x() * r.width() / 12, r.y() + p.y() * r.height() / 12);
                              };
                              QPainterPath path;
                              for (const auto& line : lines)
                              {
                                  path.moveTo(at(line.front()));
                                  for (size_t i = 1; i < line.size(); ++i)
                                      path.lineTo(at(line[i]));
                              }
                              painter.strokePath(path, QPen(Qt::black, 2 * r.width() / 12, Qt::SolidLine,
                                                            Qt::RoundCap, Qt::RoundJoin));
                          })
        .WithTemplate(true)
        .WithName(name);
}

} // namespace

const QVImage& ContextualMenuImages::OnImage()
{
    static const QVImage image = StatePath(QStringLiteral("On"), {{{1, 4}, {4, 1}, {11, 11}}});
    return image;
}

const QVImage& ContextualMenuImages::OffImage()
{
    static const QVImage image = StatePath(QStringLiteral("Off"), {{{3, 3}, {9, 9}}, {{3, 9}, {9, 3}}});
    return image;
}

const QVImage& ContextualMenuImages::MixedImage()
{
    static const QVImage image = StatePath(QStringLiteral("Mixed"), {{{3, 6}, {9, 6}}});
    return image;
}

namespace qvr
{

void qvr_setContextualMenuImagesClearOffState(QVMenuItem* item, bool clearOffState)
{
    item->setOnStateImage(ContextualMenuImages::OnImage());
    item->setMixedStateImage(ContextualMenuImages::MixedImage());
    item->setOffStateImage(clearOffState ? std::nullopt : std::optional(ContextualMenuImages::OffImage()));
}

void qvr_setContextualMenuImages(QVMenuItem* item)
{
    qvr_setContextualMenuImagesClearOffState(item, false);
}

void qvr_setContextualMenuImagesClearOffState(QVMenuItem* item)
{
    qvr_setContextualMenuImagesClearOffState(item, true);
}

} // namespace qvr
