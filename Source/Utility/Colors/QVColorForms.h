// The stored and exchanged forms of a colour: integer components under prefixed keys of a
// macro-file dictionary, the one-line "QVCOLOR:" string kept inside texts, and the web's
// hexadecimal form; plus an exact ordering and the colour of one screen pixel.
//
// Calibrated, device, generic and sRGB colours are one RGB space here, so every form reads and
// writes QColor's RGB components.
#pragma once

#include <cstdint>
#include <optional>

#include <QPointF>
#include <QString>
#include <QVariantMap>

#include "Utility/Colors/QVColor.h"

// Components on the 0 to 255 scale (not 0 to 65535), red, green, blue.
struct RGBColor
{
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
};

namespace qvr
{
// Never fails: red, green and blue are taken together or not at all, so one bad component gives
// the whole default colour; a bad alpha gives the default alpha (0 to 100).
QColor colorWithKey(const QString& prefix, const QVariantMap& dictionary, const RGBColor& defaultColor,
                    qint64 defaultAlpha = 100);
QColor colorFromDictionary(const QVariantMap& dictionary, const RGBColor& defaultColor, qint64 defaultAlpha = 100);

void saveWithKey(const QVColor& color, const QString& prefix, bool includeAlpha, QVariantMap& dictionary);
void saveToDictionary(const QVColor& color, QVariantMap& dictionary);
void saveWithAlphaToDictionary(const QVColor& color, QVariantMap& dictionary);
void saveWithKey(const QVColor& color, const QString& prefix, QVariantMap& dictionary);
void saveWithKeyWithAlpha(const QVColor& color, const QString& prefix, QVariantMap& dictionary);

QString savableString(const QVColor& color);
bool isSavableString(const std::optional<QString>& text);
// The label colour for "QVCOLOR:257,257,257,257"; nullopt for a text that does not scan.
std::optional<QVColor> colorFromSavableString(const std::optional<QString>& text);

QString cssColor(const QVColor& color);
std::optional<QColor> colorFromCSSColor(const QString& text);

// Alpha, then red, green and blue, exactly; -1, 0 or 1.
qint64 compareRGB(const QVColor& color, const QVColor& other);

// The screen pixel at a point in global top-down desktop coordinates; opaque black where no
// screen is or the capture fails.
QColor colorAt(const QPointF& point);

// The standard text colour, dark in the light appearance and light in the dark one.
QVColor LabelColor();
} // namespace qvr
