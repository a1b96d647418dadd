// The interface colours of both applications by role. Each accessor asks the colour catalogue
// (Resources/Colors/NamedColors.json: a light and a dark value per name) anew, so what it answers
// follows the appearance at the moment of drawing; a name the catalogue lacks is reported and
// answered with the row's fallback. The rows live in NamedColors.def.
#pragma once

#include <cstdint>
#include <optional>

#include <QHash>
#include <QString>

#include "Utility/Colors/QVColor.h"

enum class SystemColorID
{
#define QV_SYSTEM_COLOR(name, ...) name,
#include "Utility/Colors/SystemColors.def"
#undef QV_SYSTEM_COLOR
};

class NamedColors
{
public:
    // 0 in the light appearance, 1 in the dark.
    static int32_t aquaState();

#define QV_ASSET(accessor, name, fallback) static QVColor accessor();
#define QV_COMPONENT(accessor, name, fallback) static QVColor accessor();
#define QV_TINTED(accessor, name, base, saturation, brightness) static QVColor accessor();
#define QV_BRIGHTENED(accessor, name, base, brightness) static QVColor accessor();
#define QV_BLENDED(accessor, blend0, blend1) static QColor accessor(float fraction);
#include "Utility/Colors/NamedColors.def"
#undef QV_ASSET
#undef QV_COMPONENT
#undef QV_TINTED
#undef QV_BRIGHTENED
#undef QV_BLENDED

    // By catalogue name first, then by the names of the asset and computed rows (exactly).
    static std::optional<QVColor> colorWithName(const std::optional<QString>& name);

    // The desktop colours the fallbacks name, each a light/dark pair.
    static QVColor SystemColor(SystemColorID id);

    struct CatalogueColor
    {
        QColor light;
        QColor dark;
    };
    using Catalogue = QHash<QString, CatalogueColor>;
    // The catalogue the accessors read; tests swap in their own (nullopt restores the resource).
    static const Catalogue& CurrentCatalogue();
    static void SetCatalogueForTesting(std::optional<Catalogue> catalogue);
    // Reads a catalogue file; entries without both values are left out.
    static Catalogue ReadCatalogue(const QByteArray& json);
};
