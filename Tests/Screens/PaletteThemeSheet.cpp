// Every registered palette theme drawn as a three-column palette with a selected cell, a
// highlighted letter (a space among them) and a title bar, beside its 32-point palette picture
// and its shrunk palette, so the themes can be looked at side by side.
#include <algorithm>

#include <QPainter>

#include "PaletteThemeSupport.h"
#include "ScreenRegistry.h"

namespace
{
using namespace PaletteThemeSupport;

QImage ThemeSheet()
{
    QStringList names = ThemedPaletteThemeStandard::themeClassNames();
    names.sort();
    const std::vector<Cell> cells{
        {QStringLiteral("Open Mail"), 0, QStringLiteral("⌃M")},
        {QStringLiteral("Copy Path"), 5, QStringLiteral("⌃P")},
        {QStringLiteral("A B"), 1, QString()},
        {QStringLiteral("Run Tests"), kThemedPaletteNoHighlight, QStringLiteral("F5")},
        {QStringLiteral("Lock"), 0, QString()},
        {QStringLiteral("Zip It Up"), 2, QString()},
    };
    std::vector<QImage> tiles;
    QSize tile(0, 0);
    for (const QString& name : names)
    {
        ThemedPaletteInfo info;
        info.mUseDefaultInstead = false;
        info.mTheme = name;
        info.mUseTrigger = true;
        const auto theme = GetThemedPaletteThemes(info);
        const Drawn palette = DrawPalette(*theme, name, cells, 3, 4);
        const QImage picture = DrawPicture(*theme, 32);
        const QImage shrunk = DrawShrunk(*theme);
        QImage image(palette.image.width() + 100, std::max(palette.image.height(), 110), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.drawImage(0, 0, palette.image);
        painter.drawImage(palette.image.width() + 10, 0, picture);
        painter.drawImage(palette.image.width() + 10, 40, shrunk);
        painter.end();
        tile = tile.expandedTo(image.size());
        tiles.push_back(image);
    }
    const int columns = 3;
    const int rows = (int(tiles.size()) + columns - 1) / columns;
    QImage sheet(columns * (tile.width() + 10) + 10, rows * (tile.height() + 10) + 10, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(128, 128, 128));
    QPainter painter(&sheet);
    for (size_t i = 0; i < tiles.size(); ++i)
        painter.drawImage(10 + int(i % columns) * (tile.width() + 10), 10 + int(i / columns) * (tile.height() + 10),
                          tiles[i]);
    return sheet;
}
} // namespace

QV_REGISTER_SCREEN(PaletteThemes, "PaletteThemes")
{
    return std::make_unique<ImageWidget>(ThemeSheet());
}
