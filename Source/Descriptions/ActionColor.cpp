#include "Descriptions/ActionColor.h"

#include <algorithm>
#include <map>
#include <tuple>

#include <QPainter>
#include <QPainterPath>

#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

const char* const kActionColorTypeNames[] = {
    "None", "Red", "Orange", "Yellow", "Green", "Aqua", "Teal", "Magenta", "Purple", "Search", nullptr,
};

namespace
{
constexpr int kTypeCount = 10;

constexpr float kHues[kTypeCount] = {
    0.0f, 0.0f, 30.0f / 360.0f, 46.0f / 360.0f, 106.0f / 360.0f, 170.0f / 360.0f,
    190.0f / 360.0f, 300.0f / 360.0f, 237.0f / 360.0f, 218.0f / 360.0f,
};

int TypeIndex(ActionColor::Type type)
{
    const int index = static_cast<int>(type);
    return index >= 0 && index < kTypeCount ? index : 0;
}

QColor HSB(double hue, double saturation, double brightness)
{
    return QColor::fromHsvF(static_cast<float>(std::clamp(hue, 0.0, 1.0)), static_cast<float>(std::clamp(saturation, 0.0, 1.0)),
                            static_cast<float>(std::clamp(brightness, 0.0, 1.0)), 1.0f);
}

struct FillBase
{
    double saturation;
    double brightness;
    double step;
};

FillBase FillBaseFor(bool none, int32_t appearance, ActionColor::Disabled disabled)
{
    if (appearance == 0)
    {
        switch (disabled)
        {
        case ActionColor::kDisabledAction:
            return {0.3, 0.7, 0.1};
        case ActionColor::kInactiveSwatch:
            return {0.15, 0.85, 0.1};
        default:
            return {0.3, 0.95, 0.1};
        }
    }
    switch (disabled)
    {
    case ActionColor::kNormal:
        return {0.6, none ? 0.13 : 0.3, 0.2};
    case ActionColor::kNormalInImage:
        return {0.6, none ? 0.18 : 0.3, 0.2};
    case ActionColor::kDisabledAction:
        return {0.8, none ? 0.1 : 0.3, 0.2};
    default:
        return {0.3, 0.5, 0.2};
    }
}

QBrush StripedBrush(const QColor& ground, const QColor& stripe)
{
    constexpr double side = 32;
    QImage pattern(32, 32, QImage::Format_ARGB32_Premultiplied);
    pattern.fill(ground);
    QPainter painter(&pattern);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stripes are laid out with y upwards, as the label colours always were.
    painter.translate(0, side);
    painter.scale(1, -1);
    const double x = 0, y = 0, w = side, h = side;
    QPainterPath path;
    path.moveTo(x - w / 2, y);
    path.lineTo(x + w, y + 3 * h / 2);
    path.moveTo(x, y - h / 2);
    path.lineTo(x + 3 * w / 2, y + h);
    QPen pen(stripe);
    pen.setWidthF(0.375 * w);
    painter.strokePath(path, pen);
    painter.end();
    return QBrush(pattern);
}
} // namespace

float ActionColor::Hue(Type type)
{
    return kHues[TypeIndex(type)];
}

QVImage ActionColor::MenuSwatch(Type type, Disabled disabled)
{
    using Key = std::tuple<int, int, int>;
    static std::map<Key, QVImage>* cache = new std::map<Key, QVImage>;
    const Key key{TypeIndex(type), static_cast<int>(disabled), NamedColors::aquaState()};
    if (auto it = cache->find(key); it != cache->end())
        return it->second;

    const double hue = Hue(type);
    const double saturation = type == kActionColorNone ? 0.0 : (disabled != kNormal ? 0.5 : 1.0);
    const QColor fill = HSB(hue, saturation / 2, 1.0);
    const QColor stroke = HSB(hue, saturation / 2, 0.7);
    QVImage swatch = QVImage::Drawn(QSizeF(12, 12), [fill, stroke](QPainter& painter, const QRectF& rect) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(stroke);
        pen.setWidthF(rect.width() / 12);
        painter.setPen(pen);
        painter.setBrush(fill);
        painter.drawEllipse(rect.adjusted(1, 1, -1, -1));
        painter.restore();
    });
    cache->emplace(key, swatch);
    return swatch;
}

const QBrush& ActionColor::FillColor(Type type, Striped striped, Disabled disabled)
{
    using Key = std::tuple<int, int, int, int>;
    static std::map<Key, QBrush>* cache = new std::map<Key, QBrush>;
    const int32_t appearance = NamedColors::aquaState();
    const Key key{TypeIndex(type), static_cast<int>(striped), static_cast<int>(disabled), appearance};
    if (auto it = cache->find(key); it != cache->end())
        return it->second;

    if (disabled == kInactiveSwatch)
        QVAssertFailed("disabled != kInactiveSwatch");
    const bool none = TypeIndex(type) == kActionColorNone;
    const double hue = Hue(type);
    FillBase base = FillBaseFor(none, appearance, disabled);
    if (none)
        base.saturation = 0;
    QBrush brush = striped == kPlain
                       ? QBrush(HSB(hue, base.saturation, base.brightness))
                       : StripedBrush(HSB(hue, base.saturation, base.brightness + base.step),
                                      HSB(hue, base.saturation + base.step, base.brightness + base.step));
    return cache->emplace(key, brush).first->second;
}

const QBrush& ActionColor::ForFill(Type type, Disabled disabled)
{
    return FillColor(type, kPlain, disabled);
}

const QBrush& ActionColor::ForSearchFill(Striped striped, Disabled disabled)
{
    return FillColor(kActionColorSearch, striped, disabled);
}

QColor ActionColor::Stroke(bool selected)
{
    if (selected)
        return NamedColors::SystemColor(SystemColorID::alternateSelectedControlColor).Resolve();
    return QColor::fromRgbF(0.7f, 0.7f, 0.7f, 1.0f);
}

QString ActionColor::ToAppleScriptString(Type type)
{
    return QString::fromLatin1(kActionColorTypeNames[TypeIndex(type)]).toLower();
}

ActionColor::Type ActionColor::FromAppleScriptString(const QString& text)
{
    for (int i = 0; i < kTypeCount; ++i)
        if (i != kActionColorSearch && qvr::qvr_caseInsensitiveIsEqualToString(text, QString::fromLatin1(kActionColorTypeNames[i])))
            return static_cast<Type>(i);
    return kActionColorNone;
}
