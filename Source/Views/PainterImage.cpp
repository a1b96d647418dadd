#include "Views/PainterImage.h"

#include <algorithm>
#include <cmath>

#include <QPaintEngine>
#include <QPainterPath>
#include <QTransform>

namespace
{
// The engine addresses pixels within 16-bit coordinates.
constexpr int kPainterImageLimit = 32767;

bool IsWholePainterPixel(double value)
{
    return std::isfinite(value) && std::floor(value) == value && std::abs(value) < kPainterImageLimit;
}
} // namespace

std::optional<PainterImage> PaintersImage(QPainter& painter)
{
    if (!painter.isActive())
        return std::nullopt;
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return std::nullopt;
    auto* image = static_cast<QImage*>(engine->paintDevice());
    const QTransform device = painter.deviceTransform();
    if (!image->isDetached() || image->devicePixelRatio() != 1 || painter.opacity() != 1 ||
        device.type() > QTransform::TxTranslate || !IsWholePainterPixel(device.dx()) || !IsWholePainterPixel(device.dy()))
        return std::nullopt;
    PainterImage target;
    target.image = image;
    target.offset = QPoint(int(device.dx()), int(device.dy()));
    target.clip = QRegion(0, 0, std::min(kPainterImageLimit, image->width()), std::min(kPainterImageLimit, image->height()));
    if (const QRegion system = engine->systemClip(); !system.isEmpty())
        target.clip &= system;
    if (painter.hasClipping())
    {
        const QRegion clip = painter.clipRegion();
        QPainterPath outline;
        outline.addRegion(clip);
        if (outline != painter.clipPath())
            return std::nullopt;
        target.clip &= clip.translated(target.offset);
    }
    return target;
}
