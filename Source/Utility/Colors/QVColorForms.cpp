#include "QVColorForms.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <QRegularExpression>

#include "Platform/Desktop.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
// Halves away from zero, as the stored forms were always written.
qint64 RoundComponent(double value)
{
    return static_cast<qint64>(std::round(value));
}

// A component entry counts only as a whole number that fits a signed 32-bit integer.
std::optional<qint64> WholeNumber(const QVariant& value, qint64 low, qint64 high)
{
    if (!PlistIsNumber(value))
        return std::nullopt;
    const std::optional<double> real = PlistReal(value);
    if (!real || !std::isfinite(*real) || std::trunc(*real) != *real)
        return std::nullopt;
    if (*real < low || *real > high)
        return std::nullopt;
    return static_cast<qint64>(*real);
}

// The formatted scan of "QVCOLOR:%d,%d,%d,%d": the count of numbers read.
int ScanSavable(const QString& text, int (&numbers)[4])
{
    const QByteArray utf8 = text.toUtf8();
    return std::sscanf(utf8.constData(), "QVCOLOR:%d,%d,%d,%d", &numbers[0], &numbers[1], &numbers[2], &numbers[3]);
}

QColor FromComponents(double red, double green, double blue, double alpha)
{
    QColor color;
    color.setRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue), static_cast<float>(alpha));
    return color;
}
} // namespace

namespace qvr
{
QColor colorWithKey(const QString& prefix, const QVariantMap& dictionary, const RGBColor& defaultColor,
                    qint64 defaultAlpha)
{
    const auto component = [&](const char* name) {
        return WholeNumber(dictionary.value(prefix + QLatin1String(name)), 0, 65535);
    };
    const std::optional<qint64> red = component("Red");
    const std::optional<qint64> green = component("Green");
    const std::optional<qint64> blue = component("Blue");
    double r = defaultColor.red, g = defaultColor.green, b = defaultColor.blue;
    if (red && green && blue && *red <= 255 && *green <= 255 && *blue <= 255)
    {
        r = *red;
        g = *green;
        b = *blue;
    }
    qint64 alpha = defaultAlpha;
    if (const std::optional<qint64> stored = WholeNumber(dictionary.value(prefix + QLatin1String("Alpha")),
                                                         std::numeric_limits<int16_t>::min(),
                                                         std::numeric_limits<int16_t>::max()))
        alpha = *stored;
    // Seen as unsigned 16 bits, so a negative alpha is out of range as well.
    if (static_cast<uint16_t>(alpha) > 100)
        alpha = defaultAlpha;
    return FromComponents(r / 255.0, g / 255.0, b / 255.0, static_cast<int16_t>(alpha) / 100.0);
}

QColor colorFromDictionary(const QVariantMap& dictionary, const RGBColor& defaultColor, qint64 defaultAlpha)
{
    return colorWithKey(QString(), dictionary, defaultColor, defaultAlpha);
}

void saveWithKey(const QVColor& color, const QString& prefix, bool includeAlpha, QVariantMap& dictionary)
{
    const QColor rgb = color.Resolve().toRgb();
    dictionary.insert(prefix + QLatin1String("Red"), RoundComponent(rgb.redF() * 255.0));
    dictionary.insert(prefix + QLatin1String("Green"), RoundComponent(rgb.greenF() * 255.0));
    dictionary.insert(prefix + QLatin1String("Blue"), RoundComponent(rgb.blueF() * 255.0));
    if (includeAlpha)
        dictionary.insert(prefix + QLatin1String("Alpha"), RoundComponent(rgb.alphaF() * 100.0));
}

void saveToDictionary(const QVColor& color, QVariantMap& dictionary)
{
    saveWithKey(color, QString(), false, dictionary);
}

void saveWithAlphaToDictionary(const QVColor& color, QVariantMap& dictionary)
{
    saveWithKey(color, QString(), true, dictionary);
}

void saveWithKey(const QVColor& color, const QString& prefix, QVariantMap& dictionary)
{
    saveWithKey(color, prefix, false, dictionary);
}

void saveWithKeyWithAlpha(const QVColor& color, const QString& prefix, QVariantMap& dictionary)
{
    saveWithKey(color, prefix, true, dictionary);
}

QString savableString(const QVColor& color)
{
    const QColor rgb = color.Resolve().toRgb();
    return QStringLiteral("QVCOLOR:%1,%2,%3,%4")
        .arg(RoundComponent(rgb.redF() * 255.0))
        .arg(RoundComponent(rgb.greenF() * 255.0))
        .arg(RoundComponent(rgb.blueF() * 255.0))
        .arg(RoundComponent(rgb.alphaF() * 255.0));
}

bool isSavableString(const std::optional<QString>& text)
{
    if (!text)
        return false;
    int numbers[4];
    return ScanSavable(*text, numbers) == 4;
}

std::optional<QVColor> colorFromSavableString(const std::optional<QString>& text)
{
    if (!text)
    {
        QVAssertFailed("saved");
        return std::nullopt;
    }
    int numbers[4] = {};
    if (ScanSavable(*text, numbers) != 4)
    {
        QVAssertFailed("false");
        XErrorHandler::PrivateLogMessage(true, QVFormat("colorFromSavableString %@", *text));
        return std::nullopt;
    }
    if (numbers[0] == 257 && numbers[1] == 257 && numbers[2] == 257)
    {
        if (numbers[3] == 257)
            return LabelColor();
        QVAssertFailed("false");
    }
    // Not held to any range, as the saved strings always were read.
    QColor color = QColor::fromRgbF(static_cast<float>(numbers[0] / 255.0), static_cast<float>(numbers[1] / 255.0),
                                    static_cast<float>(numbers[2] / 255.0), static_cast<float>(numbers[3] / 255.0));
    return QVColor(color);
}

QString cssColor(const QVColor& color)
{
    const QColor rgb = color.Resolve().toRgb();
    const auto hex = [](double component) {
        return QStringLiteral("%1").arg(RoundComponent(component * 255.0), 2, 16, QLatin1Char('0')).toUpper();
    };
    QString text = QLatin1Char('#') + hex(rgb.redF()) + hex(rgb.greenF()) + hex(rgb.blueF());
    if (rgb.alphaF() < 0.999)
        text += hex(rgb.alphaF());
    return text;
}

std::optional<QColor> colorFromCSSColor(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^#?([0-9A-F][0-9A-F])([0-9A-F][0-9A-F])([0-9A-F][0-9A-F])([0-9A-F][0-9A-F])?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto pair = [&](int index) { return match.captured(index).toInt(nullptr, 16); };
    const int alpha = match.captured(4).isEmpty() ? 255 : pair(4);
    return FromComponents(pair(1) / 255.0, pair(2) / 255.0, pair(3) / 255.0, alpha / 255.0);
}

qint64 compareRGB(const QVColor& color, const QVColor& other)
{
    const QColor a = color.Resolve().toRgb();
    const QColor b = other.Resolve().toRgb();
    const float left[4] = {a.alphaF(), a.redF(), a.greenF(), a.blueF()};
    const float right[4] = {b.alphaF(), b.redF(), b.greenF(), b.blueF()};
    for (int i = 0; i < 4; ++i)
    {
        if (left[i] < right[i])
            return -1;
        if (left[i] > right[i])
            return 1;
    }
    return 0;
}

QColor colorAt(const QPointF& point)
{
    QColor color(0, 0, 0);
    Platform::XDesktop& desktop = Platform::XDesktop::Current();
    const QVResult<std::vector<Platform::DesktopScreen>> screens = desktop.Screens();
    if (!screens)
        return color;
    const QRectF pixel(std::floor(point.x()), std::floor(point.y()), 1, 1);
    bool onScreen = false;
    for (const Platform::DesktopScreen& screen : screens.value())
        onScreen = onScreen || screen.frame.intersects(pixel);
    if (!onScreen)
        return color;
    const QVResult<Platform::DesktopBitmap> capture = desktop.Capture(pixel, 0, 0);
    if (!capture || capture.value().width < 1 || capture.value().height < 1 || capture.value().bgra.size() < 4)
        return color;
    const auto* bgra = reinterpret_cast<const uint8_t*>(capture.value().bgra.constData());
    return QColor(bgra[2], bgra[1], bgra[0], bgra[3]);
}

QVColor LabelColor()
{
    static const std::shared_ptr<const DynamicColor> label =
        DynamicColor::dynamicColorWithAquaColor(QColor(0, 0, 0, 217), QColor(255, 255, 255, 217));
    return QVColor(label);
}
} // namespace qvr
