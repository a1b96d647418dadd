// Every named colour as a swatch, in the light and in the dark appearance, so the catalogue can
// be looked at; the probe checks each opaque swatch against the catalogue.
#include <gtest/gtest.h>

#include <QPainter>

#include "Defines/QVAppearance.h"
#include "ScreenRegistry.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
constexpr int kSwatch = 24;
constexpr int kColumns = 12;

struct Swatch
{
    QString name;
    QColor color;
};

std::vector<Swatch> Resolve(bool dark)
{
    QVAppearance::DesktopAppearanceChanged(dark);
    std::vector<Swatch> swatches;
#define QV_ASSET(accessor, name, fallback) swatches.push_back({QStringLiteral(name), NamedColors::accessor().Resolve()});
#define QV_COMPONENT QV_ASSET
#define QV_TINTED(accessor, name, ...) swatches.push_back({QStringLiteral(name), NamedColors::accessor().Resolve()});
#define QV_BRIGHTENED QV_TINTED
#define QV_BLENDED(...)
#include "Utility/Colors/NamedColors.def"
#undef QV_ASSET
#undef QV_COMPONENT
#undef QV_TINTED
#undef QV_BRIGHTENED
#undef QV_BLENDED
    QVAppearance::DesktopAppearanceChanged(false);
    return swatches;
}

class SwatchView : public QWidget
{
public:
    explicit SwatchView(bool dark) : mSwatches(Resolve(dark)), mBackground(dark ? QColor(30, 30, 30) : Qt::white)
    {
        const int rows = int((mSwatches.size() + kColumns - 1) / kColumns);
        setFixedSize(kColumns * kSwatch, rows * kSwatch);
    }
    // The centre of swatch `index`.
    static QPoint Centre(size_t index)
    {
        return QPoint(int(index % kColumns) * kSwatch + kSwatch / 2, int(index / kColumns) * kSwatch + kSwatch / 2);
    }
    const std::vector<Swatch>& Swatches() const { return mSwatches; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), mBackground);
        for (size_t i = 0; i < mSwatches.size(); ++i)
        {
            const QPoint centre = Centre(i);
            painter.fillRect(QRect(centre - QPoint(kSwatch / 2 - 2, kSwatch / 2 - 2), QSize(kSwatch - 4, kSwatch - 4)),
                             mSwatches[i].color);
        }
    }

private:
    std::vector<Swatch> mSwatches;
    QColor mBackground;
};

QV_REGISTER_SCREEN(NamedColorsLight, "NamedColorsLight")
{
    return std::make_unique<SwatchView>(false);
}

QV_REGISTER_SCREEN(NamedColorsDark, "NamedColorsDark")
{
    return std::make_unique<SwatchView>(true);
}

TEST(NamedColorSwatches, OpaqueSwatchesShowTheCatalogueValues)
{
    const NamedColors::Catalogue& catalogue = NamedColors::CurrentCatalogue();
    for (const bool dark : {false, true})
    {
        SwatchView view(dark);
        view.show();
        const QImage image = view.grab().toImage();
        int probed = 0;
        for (size_t i = 0; i < view.Swatches().size(); ++i)
        {
            const Swatch& swatch = view.Swatches()[i];
            const auto entry = catalogue.constFind(swatch.name);
            if (entry == catalogue.constEnd())
                continue; // computed colours have no catalogue entry
            const QColor expected = dark ? entry->dark : entry->light;
            if (expected.alpha() != 255)
                continue;
            SCOPED_TRACE(swatch.name.toStdString());
            EXPECT_EQ(image.pixelColor(SwatchView::Centre(i)).rgb(), expected.rgb());
            ++probed;
        }
        EXPECT_GT(probed, 100);
    }
}
} // namespace
