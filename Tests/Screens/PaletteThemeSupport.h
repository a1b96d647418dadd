// A palette drawn through its theme the way the palette window will draw it: the view size and
// matrix placement from the theme, then the background and every cell, into one image.
#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include "MFramework/ThemedPaletteThemes.h"

namespace PaletteThemeSupport
{
struct Matrix : ThemedPaletteMatrix
{
    int64_t columns = 1;
    int64_t rows = 1;
    QRectF frame;
    QSizeF cellSize;
    int deselected = 0;
    int64_t numberOfColumns() const override { return columns; }
    int64_t numberOfRows() const override { return rows; }
    void setFrame(const QRectF& f) override { frame = f; }
    void setCellSize(const QSizeF& s) override { cellSize = s; }
    void deselectAllCells() override { ++deselected; }
};

struct Control : ThemedPaletteControl
{
    std::optional<QRectF> frame;
    std::optional<bool> hidden;
    void setFrame(const QRectF& f) override { frame = f; }
    void setHidden(bool h) override { hidden = h; }
};

struct Cell
{
    QString title;
    uint64_t highlight = kThemedPaletteNoHighlight;
    QString trigger;
};

struct Drawn
{
    QImage image;
    Matrix matrix;
    Control close;
    Control launch;
    // Cell frames in the image's (y-down) coordinates.
    std::vector<QRectF> cells;
};

// A small icon of our own: a blue square with a white bar.
inline QImage CellIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 110, 220));
    QPainter painter(&image);
    painter.fillRect(QRectF(size * 0.2, size * 0.4, size * 0.6, size * 0.2), Qt::white);
    return image;
}

// Lays out and draws a palette of `cells` in `columns` columns (filled row by row), cell
// `selected` highlighted, on a transparent image.
inline Drawn DrawPalette(ThemedPaletteThemeStandard& theme, const QString& title, const std::vector<Cell>& cells,
                         int64_t columns, int selected)
{
    Drawn drawn;
    drawn.matrix.columns = columns;
    drawn.matrix.rows = (int64_t(cells.size()) + columns - 1) / columns;
    QSizeF cellSize(0, 0);
    for (const Cell& cell : cells)
        cellSize = cellSize.expandedTo(theme.cellSizeForTitle(cell.title, cell.trigger));
    const QSizeF viewSize = theme.viewSizeForTitle(title, cellSize, drawn.matrix, &drawn.close, &drawn.launch);
    drawn.image = QImage(viewSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    drawn.image.fill(Qt::transparent);
    QPainter painter(&drawn.image);
    ThemedPaletteBoundsView view(viewSize);
    theme.drawRect(painter, view.bounds(), view, title, false);
    // The matrix's frame is y-up in the view; its cells count downwards from its top.
    const QRectF m = drawn.matrix.frame;
    const double top = viewSize.height() - m.y() - m.height();
    const QImage icon = CellIcon(ThemedPaletteThemeStandard::DrawnSize(theme.themedPaletteInfo()));
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const int64_t row = int64_t(i) / columns, column = int64_t(i) % columns;
        const QRectF frame(m.x() + double(column) * drawn.matrix.cellSize.width(),
                           top + double(row) * drawn.matrix.cellSize.height(), drawn.matrix.cellSize.width(),
                           drawn.matrix.cellSize.height());
        drawn.cells.push_back(frame);
        theme.drawCellWithFrame(painter, frame, cells[i].title, cells[i].highlight, icon, cells[i].trigger,
                                int(i) == selected);
    }
    return drawn;
}

// The shrunk palette.
inline QImage DrawShrunk(ThemedPaletteThemeStandard& theme)
{
    const QSizeF size = theme.viewSizeForIconView();
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ThemedPaletteBoundsView view(size);
    theme.drawIconRect(painter, view.bounds(), view);
    return image;
}

// The palette picture of `points` points, drawn on a y-up painter as the icon images draw it.
inline QImage DrawPicture(ThemedPaletteThemeStandard& theme, int points)
{
    QImage image(points, points, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(0, points);
    painter.scale(1, -1);
    theme.drawIconInRect(painter, QRectF(0, 0, points, points));
    return image;
}

inline std::unique_ptr<ThemedPaletteThemeStandard> Theme(const QString& name, bool useTitle = true,
                                                         int32_t size = 16, int32_t opacity = 88)
{
    ThemedPaletteInfo info;
    info.mUseDefaultInstead = false;
    info.mTheme = name;
    info.mUseTitle = useTitle;
    info.mSize = size;
    info.mOpacity = opacity;
    return GetThemedPaletteThemes(info);
}

// A widget showing a prepared image, for the screenshots.
class ImageWidget : public QWidget
{
public:
    explicit ImageWidget(QImage image) : mImage(std::move(image)) { setFixedSize(mImage.size()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        painter.drawImage(0, 0, mImage);
    }

private:
    QImage mImage;
};
} // namespace PaletteThemeSupport
