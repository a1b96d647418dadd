#include "NamedColors.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "Defines/QVAppearance.h"
#include "Utility/Colors/QVColorForms.h"
#include "XCAF/XErrorHandler.h"

namespace
{
NamedColors::Catalogue LoadResourceCatalogue()
{
    QFile file(QStringLiteral(":/Colors/NamedColors.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return NamedColors::ReadCatalogue(file.readAll());
}

const NamedColors::Catalogue*& InstalledCatalogue()
{
    static const NamedColors::Catalogue* catalogue = nullptr;
    return catalogue;
}

QVColor White(double white, double alpha)
{
    return QColor::fromRgbF(static_cast<float>(white), static_cast<float>(white), static_cast<float>(white),
                            static_cast<float>(alpha));
}

QVColor Rgb(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            static_cast<float>(alpha));
}

// An asset colour: the catalogue's pair, resolved when drawn; else reported and the fallback.
QVColor Asset(const QString& name, const QVColor& fallback)
{
    const NamedColors::Catalogue& catalogue = NamedColors::CurrentCatalogue();
    const auto found = catalogue.constFind(name);
    if (found != catalogue.constEnd())
        return QVColor(DynamicColor::dynamicColorWithAquaColor(found->light, found->dark));
    QVAssertFailed("result");
    return fallback;
}

// The white level of a grey, which number-carrying entries hold.
double WhiteLevel(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.299 * rgb.redF() + 0.587 * rgb.greenF() + 0.114 * rgb.blueF();
}

QColor Computed(const QVColor& base, const QVColor* saturation, const QVColor& brightness)
{
    const QColor hsv = base.Resolve().toHsv();
    float hue = hsv.hsvHueF();
    float sat = hsv.hsvSaturationF();
    if (saturation)
    {
        // A grey has no hue of its own: such bases tint towards blue.
        if (sat < 0.1f)
            hue = 0.58f;
        sat = static_cast<float>(WhiteLevel(saturation->Resolve()));
    }
    const float value = static_cast<float>(WhiteLevel(brightness.Resolve()));
    return QColor::fromHsvF(std::max(hue, 0.0f), std::clamp(sat, 0.0f, 1.0f), std::clamp(value, 0.0f, 1.0f),
                            hsv.alphaF());
}

#define QV_SYSTEM(name) NamedColors::SystemColor(SystemColorID::name)
#define QV_WHITE(white, alpha) White(white, alpha)
#define QV_RGB(red, green, blue, alpha) Rgb(red, green, blue, alpha)
} // namespace

int32_t NamedColors::aquaState()
{
    return QVAppearance::IsDarkMode() ? 1 : 0;
}

QVColor NamedColors::SystemColor(SystemColorID id)
{
    struct Pair
    {
        std::shared_ptr<const DynamicColor> color;
    };
    static const Pair table[] = {
#define QV_SYSTEM_COLOR(name, r0, g0, b0, a0, r1, g1, b1, a1)                                                          \
    {DynamicColor::dynamicColorWithAquaColor(QColor(r0, g0, b0, a0), QColor(r1, g1, b1, a1))},
#include "Utility/Colors/SystemColors.def"
#undef QV_SYSTEM_COLOR
    };
    return QVColor(table[static_cast<int>(id)].color);
}

#define QV_ASSET(accessor, name, fallback)                                                                             \
    QVColor NamedColors::accessor() { return Asset(QStringLiteral(name), fallback); }
#define QV_COMPONENT QV_ASSET
#define QV_TINTED(accessor, name, base, saturation, brightness)                                                        \
    QVColor NamedColors::accessor()                                                                                    \
    {                                                                                                                  \
        return QVColor(DynamicColor::dynamicColorWithBlock([] {                                                        \
            const QVColor saturationEntry = saturation();                                                              \
            return Computed(base(), &saturationEntry, brightness());                                                   \
        }));                                                                                                           \
    }
#define QV_BRIGHTENED(accessor, name, base, brightness)                                                                \
    QVColor NamedColors::accessor()                                                                                    \
    {                                                                                                                  \
        return QVColor(DynamicColor::dynamicColorWithBlock([] { return Computed(base(), nullptr, brightness()); }));  \
    }
#define QV_BLENDED(accessor, blend0, blend1)                                                                           \
    QColor NamedColors::accessor(float fraction) { return blend0().Blended(static_cast<double>(fraction), blend1()); }
#include "Utility/Colors/NamedColors.def"
#undef QV_ASSET
#undef QV_COMPONENT
#undef QV_TINTED
#undef QV_BRIGHTENED
#undef QV_BLENDED

std::optional<QVColor> NamedColors::colorWithName(const std::optional<QString>& name)
{
    if (!name)
        QVAssertFailed("name");
    if (name)
    {
        const Catalogue& catalogue = CurrentCatalogue();
        const auto found = catalogue.constFind(*name);
        if (found != catalogue.constEnd())
            return QVColor(DynamicColor::dynamicColorWithAquaColor(found->light, found->dark));
    }
    QVAssertFailed("result");
    using Accessor = QVColor (*)();
    static const QHash<QString, Accessor> byName = {
#define QV_ASSET(accessor, name, fallback) {QStringLiteral(name), &NamedColors::accessor},
#define QV_COMPONENT(accessor, name, fallback)
#define QV_TINTED(accessor, name, ...) {QStringLiteral(name), &NamedColors::accessor},
#define QV_BRIGHTENED(accessor, name, ...) {QStringLiteral(name), &NamedColors::accessor},
#define QV_BLENDED(...)
#include "Utility/Colors/NamedColors.def"
#undef QV_ASSET
#undef QV_COMPONENT
#undef QV_TINTED
#undef QV_BRIGHTENED
#undef QV_BLENDED
    };
    if (name)
    {
        if (const Accessor accessor = byName.value(*name))
            return accessor();
    }
    QVAssertFailed("false");
    QVAssertFailed("result");
    return std::nullopt;
}

const NamedColors::Catalogue& NamedColors::CurrentCatalogue()
{
    if (const Catalogue* installed = InstalledCatalogue())
        return *installed;
    static const Catalogue resource = LoadResourceCatalogue();
    return resource;
}

void NamedColors::SetCatalogueForTesting(std::optional<Catalogue> catalogue)
{
    delete InstalledCatalogue();
    InstalledCatalogue() = catalogue ? new Catalogue(std::move(*catalogue)) : nullptr;
}

NamedColors::Catalogue NamedColors::ReadCatalogue(const QByteArray& json)
{
    Catalogue catalogue;
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    for (auto entry = root.begin(); entry != root.end(); ++entry)
    {
        const QJsonObject pair = entry.value().toObject();
        const std::optional<QColor> light = qvr::colorFromCSSColor(pair.value(QStringLiteral("light")).toString());
        const std::optional<QColor> dark = qvr::colorFromCSSColor(pair.value(QStringLiteral("dark")).toString());
        if (light && dark)
            catalogue.insert(entry.key(), CatalogueColor{*light, *dark});
    }
    return catalogue;
}
