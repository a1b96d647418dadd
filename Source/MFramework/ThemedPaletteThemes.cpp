#include "MFramework/ThemedPaletteThemes.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <QCoreApplication>
#include <QHash>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPaintEngine>
#include <QtGui/QScreen>
#include <QtGui/QLinearGradient>
#include <QtGui/QGlyphRun>
#include <QtGui/QTextLayout>

#include "MFramework/QVIconDrawings.h"
#include "Platform/Platform.h"
#include "Utility/Colors/NamedColors.h"
#include "XCAF/XErrorHandler.h"

namespace
{
struct Registration
{
    QString className;
    ThemedPaletteThemeStandard::Factory factory = nullptr;
};

QHash<QString, Registration>& Registry()
{
    static QHash<QString, Registration> registry;
    return registry;
}

// As the platform writes sizes and rectangles: "{5, 2}", "{{3, 7}, {120, 20}}".
QString SizeText(const QSizeF& s)
{
    return QVFormat("{%@, %@}", s.width(), s.height());
}

QString RectText(const QRectF& r)
{
    return QVFormat("{{%@, %@}, %@}", r.x(), r.y(), SizeText(r.size()));
}

QRectF Inset(const QRectF& r, double dx, double dy)
{
    return r.adjusted(dx, dy, -dx, -dy);
}

// Turns a y-down painter into one whose y grows upwards within `bounds` (a reflection about its
// middle, so `bounds` maps onto itself).
void FlipWithin(QPainter& painter, const QRectF& bounds)
{
    painter.translate(0, bounds.top() + bounds.bottom());
    painter.scale(1, -1);
}

// A font whose size is `points` of the view's own units: palettes measure in those, and a
// desktop font's points are larger than them by the screen's logical resolution.
QFont ViewFont(double points, bool bold)
{
    QFont font = QVIconSystemFont(points);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        font.setPointSizeF(points * 72.0 / screen->logicalDotsPerInchY());
    font.setBold(bold);
    return font;
}

// Sizes of cell texts by font (QFont::key) and text, kept across theme objects: a palette gets
// a new theme each time it is laid out, and shaping a thousand names again costs milliseconds
// each time it shows. Bounded: past the bound a font's table starts again, and past a few fonts
// every table does.
class MeasuredCellTexts
{
public:
    std::optional<QSizeF> Find(const QString& fontKey, const QString& text)
    {
        std::lock_guard lock(mMutex);
        const auto font = mSizes.constFind(fontKey);
        if (font == mSizes.constEnd())
            return std::nullopt;
        const auto found = font->constFind(text);
        if (found == font->constEnd())
            return std::nullopt;
        return *found;
    }
    void Keep(const QString& fontKey, const QString& text, QSizeF size)
    {
        std::lock_guard lock(mMutex);
        if (!mSizes.contains(fontKey) && mSizes.size() >= kFontsBound)
            mSizes.clear();
        QHash<QString, QSizeF>& sizes = mSizes[fontKey];
        if (sizes.size() >= kTextsBound)
            sizes.clear();
        sizes.insert(text, size);
    }

private:
    static constexpr qsizetype kFontsBound = 8;
    static constexpr qsizetype kTextsBound = 16384;
    std::mutex mMutex;
    QHash<QString, QHash<QString, QSizeF>> mSizes;
};

MeasuredCellTexts& MeasuredTexts()
{
    static MeasuredCellTexts measured;
    return measured;
}

// The entry for `key`, made if missing; a table holding `bound` entries starts again first.
template <typename Table>
typename Table::mapped_type& BoundedEntry(Table& table, const typename Table::key_type& key, size_t bound)
{
    const auto found = table.find(key);
    if (found != table.end())
        return found->second;
    if (table.size() >= bound)
        table.clear();
    return table[key];
}

// Shaped cell texts by font (QFont::key) and text, kept across theme objects as the sizes
// above are: a reloaded palette draws its names with a new theme, and shaping a thousand of them
// again is most of drawing it. Main thread only (drawing a palette's window is; a layout and its
// glyph runs are not to be shared between threads). Bounded as the sizes are: past the bound a
// font's table starts again, and past a few fonts every table does.
class KeptShapedTexts
{
public:
    ThemedPaletteThemeStandard::ShapedText& Find(const QString& fontKey, const QString& text)
    {
        return BoundedEntry(BoundedEntry(mTexts, fontKey, kFontsBound), text, kTextsBound);
    }
    void Clear() { mTexts.clear(); }

private:
    static constexpr size_t kFontsBound = 4;
    static constexpr size_t kTextsBound = 4096;
    std::unordered_map<QString, std::unordered_map<QString, ThemedPaletteThemeStandard::ShapedText>> mTexts;
};

void ForgetShapedTexts();

KeptShapedTexts& ShapedTexts()
{
    static KeptShapedTexts kept;
    // The layouts hold fonts, which are not to outlive the application's font data.
    static const bool forgotten = (qAddPostRoutine(ForgetShapedTexts), true);
    (void)forgotten;
    return kept;
}

void ForgetShapedTexts()
{
    ShapedTexts().Clear();
}

double Clamp01(double value)
{
    if (!(value > 0)) // NaN included
        return 0;
    return value > 1 ? 1 : value;
}
} // namespace

QColor ThemedPaletteHSB(double hue, double saturation, double brightness, double alpha)
{
    double h = std::isfinite(hue) ? hue : 0;
    if (h >= 1 || h < 0)
        h -= std::floor(h);
    return QColor::fromHsvF(float(Clamp01(h) >= 1 ? 0 : Clamp01(h)), float(Clamp01(saturation)),
                            float(Clamp01(brightness)), float(Clamp01(alpha)));
}

QColor ThemedPaletteWhite(double white, double alpha)
{
    const float w = float(Clamp01(white));
    return QColor::fromRgbF(w, w, w, float(Clamp01(alpha)));
}

// MARK: Base

ThemedPaletteThemesBase::~ThemedPaletteThemesBase()
{
    QVAssertText(i_contextSaved == 0, "i_contextSaved == 0");
}

void ThemedPaletteThemesBase::SaveContext(QPainter& painter)
{
    painter.save();
    if (i_contextSaved == 0)
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    ++i_contextSaved;
}

void ThemedPaletteThemesBase::RestoreContext(QPainter& painter)
{
    if (i_contextSaved <= 0)
    {
        QVAssertFailed("i_contextSaved > 0");
        return;
    }
    --i_contextSaved;
    painter.restore();
}

// MARK: Derived values

float ThemedPaletteThemeStandard::roundedPadding(float x) const
{
    return std::round(x * sizeAdjustFactor());
}

QSizeF ThemedPaletteThemeStandard::cellPadding()
{
    const ThemedPaletteInfo& info = i_themedPaletteInfo;
    return info.mUseText || info.mUseTrigger ? QSizeF(5, 2) : QSizeF(2, 2);
}

QSizeF ThemedPaletteThemeStandard::roundedCellPadding()
{
    const QSizeF padding = cellPadding();
    return QSizeF(roundedPadding(float(padding.width())), roundedPadding(float(padding.height())));
}

const QImage& ThemedPaletteThemeStandard::texture1()
{
    // Premultiplied once: drawing a straight-alpha image converts it at every draw.
    static const QImage texture =
        QImage(QStringLiteral(":/Icons/texture1.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return texture;
}

int32_t ThemedPaletteThemeStandard::DrawnSize(const ThemedPaletteInfo& info)
{
    if (info.mSize > 0 && info.mSize <= 512)
        return info.mSize;
    static std::once_flag logged;
    std::call_once(logged, [&] { QVLog("always", "Palette icon size %d is drawn within 1 to 512 points", info.mSize); });
    return std::clamp<int32_t>(info.mSize, 1, 512);
}

int64_t ThemedPaletteThemeStandard::DrawnColumns(int64_t columns)
{
    if (columns <= 1000)
        return columns;
    static std::once_flag logged;
    std::call_once(logged, [&] { QVLog("always", "Palette of %lld columns is drawn with 1000", (long long)columns); });
    return 1000;
}

// MARK: Overridable defaults

void ThemedPaletteThemeStandard::drawViewBackground(QPainter&, const QRectF&) {}
void ThemedPaletteThemeStandard::drawTitleBarBackground(QPainter&, const QRectF&) {}
void ThemedPaletteThemeStandard::drawTitleBarLine(QPainter&, const QRectF&) {}
void ThemedPaletteThemeStandard::drawMainBackground(QPainter&, const QRectF&) {}
void ThemedPaletteThemeStandard::drawFrame(QPainter&, const QPainterPath&) {}

QColor ThemedPaletteThemeStandard::titleTextColor()
{
    return Qt::white;
}

QFont ThemedPaletteThemeStandard::titleFont()
{
    return ViewFont(11, true);
}

std::optional<QColor> ThemedPaletteThemeStandard::titleShadowColor()
{
    return ThemedPaletteHSB(0, 1, 0.05);
}

QFont ThemedPaletteThemeStandard::cellFontOfSize(float points)
{
    return ViewFont(points, false);
}

QColor ThemedPaletteThemeStandard::cellTextColorHighlighted(bool)
{
    return Qt::white;
}

QColor ThemedPaletteThemeStandard::cellTextColorOfHighlightedLetterHighlighted(bool)
{
    return ThemedPaletteWhite(2.0 / 3.0);
}

std::optional<QColor> ThemedPaletteThemeStandard::cellShadowColorHighlighted(bool)
{
    return QColor(Qt::white);
}

void ThemedPaletteThemeStandard::drawCellBackground(QPainter&, const QRectF&, bool)
{
    QVAssertFailed("drawCellBackground:highlighted: must be provided by the theme");
}

// MARK: Fills

void ThemedPaletteThemeStandard::FillRect(QPainter& painter, const QRectF& rect, const QColor& colour)
{
    painter.fillRect(rect, colour);
}

void ThemedPaletteThemeStandard::FillGradient(QPainter& painter, const QRectF& rect, const QColor& from,
                                              const QColor& to, double angle)
{
    const double radians = angle * M_PI / 180.0;
    const QPointF direction(std::cos(radians), std::sin(radians));
    // The gradient spans the rectangle along its direction, corner to corner.
    const double half = std::abs(rect.width() / 2 * direction.x()) + std::abs(rect.height() / 2 * direction.y());
    const QPointF centre = rect.center();
    QLinearGradient gradient(centre - direction * half, centre + direction * half);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(rect, gradient);
}

void ThemedPaletteThemeStandard::StrokeOutline(QPainter& painter, const QPainterPath& outline, const QColor& colour)
{
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

void ThemedPaletteThemeStandard::DrawTexture(QPainter& painter, const QRectF& rect)
{
    const QImage& texture = texture1();
    if (texture.isNull())
        return;
    // Tiled in device pixels: an image drawn through the y-up transform takes Qt's general
    // transformed path, which costs more than the whole rest of a large palette.
    const QRect device = painter.transform().mapRect(rect).toAlignedRect();
    painter.save();
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setClipRect(device, Qt::IntersectClip);
    for (int y = device.top(); y <= device.bottom(); y += texture.height())
        for (int x = device.left(); x <= device.right(); x += texture.width())
            painter.drawImage(QPoint(x, y), texture);
    painter.restore();
}

// MARK: Protocol

QSizeF ThemedPaletteThemeStandard::viewSizeForIconView()
{
    return QSizeF(52, 52 + actualIconViewTitleBarHeight());
}

QSizeF ThemedPaletteThemeStandard::viewSizeForIconViewPositionIcon(ThemedPaletteControl& iconView)
{
    iconView.setFrame(QRectF(2, 2, 48, 48));
    return viewSizeForIconView();
}

QRectF ThemedPaletteThemeStandard::bodyBoundsForView(const ThemedPaletteView& view)
{
    QRectF bounds = view.bounds();
    bounds.setHeight(bounds.height() - actualTitleBarHeight());
    return bounds;
}

QRectF ThemedPaletteThemeStandard::bodyIconBoundsForView(const ThemedPaletteView& view)
{
    QRectF bounds = view.bounds();
    bounds.setHeight(bounds.height() - actualIconViewTitleBarHeight());
    return bounds;
}

void ThemedPaletteThemeStandard::DrawExpanded(QPainter& painter, const QRectF& b, ThemedPaletteView& view,
                                              const QString& title, bool selected)
{
    const ThemedPaletteInfo& info = i_themedPaletteInfo;
    SaveContext(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    if (view.isFlipped())
        FlipWithin(painter, b);
    QPainterPath outline;
    outline.addRoundedRect(b, 9, 9);
    painter.setClipPath(outline, Qt::IntersectClip);
    const double x = b.x(), y = b.y(), w = b.width(), h = b.height();
    drawViewBackground(painter, b);
    if (info.mUseTitle)
    {
        drawTitleBarLine(painter, QRectF(x, y + h - 20, w, 1));
        drawTitleBarBackground(painter, QRectF(x, y + h - 19, w, 19));
    }
    drawMainBackground(painter, QRectF(x, y, w, h - actualTitleBarHeight()));
    drawFrame(painter, outline);
    if (info.mUseTitle && i_drawTitle)
        drawTitle(painter, title, QRectF(x, y + h - 19, w, 16));
    view.invalidateShadow();
    RestoreContext(painter);
    if (selected)
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(NamedColors::accent().Resolve(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(Inset(b, 1, 1), 9, 9);
        painter.restore();
    }
}

void ThemedPaletteThemeStandard::drawRect(QPainter& painter, const QRectF&, ThemedPaletteView& view,
                                          const QString& title, bool selected)
{
    DrawExpanded(painter, view.bounds(), view, title, selected);
}

void ThemedPaletteThemeStandard::drawButtonForView(QPainter& painter, ThemedPaletteView& view, const QString& title,
                                                   bool selected)
{
    i_isButton = true;
    i_drawTitle = true;
    DrawExpanded(painter, view.bounds(), view, title, selected);
}

void ThemedPaletteThemeStandard::drawIconRect(QPainter& painter, const QRectF&, ThemedPaletteView& view)
{
    const ThemedPaletteInfo& info = i_themedPaletteInfo;
    const QRectF b = view.bounds();
    SaveContext(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    if (view.isFlipped())
        FlipWithin(painter, b);
    QPainterPath outline;
    outline.addRoundedRect(b, 3, 3);
    painter.setClipPath(outline, Qt::IntersectClip);
    const double x = b.x(), y = b.y(), w = b.width(), h = b.height();
    drawViewBackground(painter, b);
    if (info.mUseTitle)
    {
        drawTitleBarLine(painter, QRectF(x, y + h - 10, w, 1));
        drawTitleBarBackground(painter, QRectF(x, y + h - 9, w, 9));
    }
    drawMainBackground(painter, QRectF(x, y, w, h - actualIconViewTitleBarHeight()));
    drawFrame(painter, outline);
    view.invalidateShadow();
    RestoreContext(painter);
}

void ThemedPaletteThemeStandard::drawIconInRect(QPainter& painter, const QRectF& rect)
{
    const float f = float(rect.width()) * 0.03125f;
    const QRectF r = Inset(rect, 1, 1);
    const float t = f * 6;
    const double bar = std::trunc(t);
    SaveContext(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    const double radius = std::trunc(3 * f);
    outline.addRoundedRect(r, radius, radius);
    painter.setClipPath(outline, Qt::IntersectClip);
    drawViewBackground(painter, r);
    drawTitleBarLine(painter, QRectF(r.x(), r.y() + r.height() - bar, r.width(), 1));
    drawTitleBarBackground(painter, QRectF(r.x(), r.y() + r.height() - bar + 1, r.width(), bar - 1));
    drawMainBackground(painter, QRectF(r.x(), r.y(), r.width(), r.height() - bar));
    drawFrame(painter, outline);
    RestoreContext(painter);
}

QSizeF ThemedPaletteThemeStandard::cellSizeForTitle(const QString& title, const QString& trigger)
{
    const ThemedPaletteInfo& info = i_themedPaletteInfo;
    const int32_t size = DrawnSize(info);
    const QSizeF p = roundedCellPadding();
    double width = 2 * p.width();
    if (info.mUseIcon)
    {
        width += size;
        if (info.mUseText || info.mUseTrigger)
            width += roundedIconGap();
    }
    if (info.mUseText)
    {
        width += sizeForCellString(title).width();
        if (info.mUseTrigger)
            width += roundedTriggerGap();
    }
    if (info.mUseTrigger)
        width += sizeForCellString(trigger).width();
    return QSizeF(std::ceil(width), std::ceil(2 * p.height() + size));
}

void ThemedPaletteThemeStandard::drawCellWithFrame(QPainter& painter, const QRectF& frame, const QString& title,
                                                   uint64_t highlightLetter, const QImage& image,
                                                   const QString& trigger, bool highlighted)
{
    const ThemedPaletteInfo& info = i_themedPaletteInfo;
    const int32_t size = DrawnSize(info);
    SaveContext(painter);
    drawCellBackground(painter, frame, highlighted);
    const QSizeF p = roundedCellPadding();
    const QRectF inner = Inset(frame, p.width(), p.height());
    QRectF text = inner;
    if (info.mUseIcon)
    {
        if (std::round(inner.height()) != size)
        {
            QVLog("always", "roundf(imageRect.size.height) %f self.themedPaletteInfo.mSize %d title %@",
                  std::round(inner.height()), info.mSize, title);
            QVLog("always", "cellPadding is %@", SizeText(p));
            QVLog("always", "insetRect is %@", RectText(inner));
            QVLog("always", "cellFrame is %@", RectText(frame));
            QVAssertFailed("roundf(imageRect.size.height) == self.themedPaletteInfo.mSize");
        }
        if (!image.isNull())
        {
            painter.save();
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setOpacity(1);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            DrawCellIcon(painter, QRectF(inner.x(), inner.y(), size, size), image);
            painter.restore();
        }
        const double shift = size + roundedIconGap();
        text.setLeft(text.left() + shift);
    }
    text.translate(0, -sizeAdjustFactor());
    if (info.mUseText)
        drawCellTitle(painter, title, highlighted, highlightLetter, text,
                      info.mCenterText ? Qt::AlignHCenter : Qt::AlignLeft);
    if (info.mUseTrigger)
        DrawCellText(painter, trigger, highlighted, kThemedPaletteNoHighlight, text,
                     info.mUseText ? Qt::AlignRight : Qt::AlignLeft);
    RestoreContext(painter);
}

void ThemedPaletteThemeStandard::DrawCellIcon(QPainter& painter, const QRectF& target, const QImage& image)
{
    // Icons are stored larger than a cell draws them, and scaling one smoothly for each of a
    // thousand cells is a good part of drawing a palette. Where the icon lands on whole device
    // pixels, one device pixel per point, from a 32-bit image on the raster engine, the scaled
    // copy drawn unscaled blends exactly as the scaled drawing would: the same samples, laid
    // over transparency first (which keeps them as they are), then over the cell. Elsewhere it
    // is drawn as before.
    const QTransform device = painter.combinedTransform();
    const QPointF at = device.map(target.topLeft());
    const int size = int(target.width());
    const bool exact = device.type() <= QTransform::TxTranslate && painter.device() &&
                       painter.device()->devicePixelRatio() == 1 && target.width() == target.height() &&
                       target.width() == size && size > 0 && at.x() == std::floor(at.x()) &&
                       at.y() == std::floor(at.y()) && image.size() != QSize(size, size) &&
                       painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
                       (image.format() == QImage::Format_ARGB32 ||
                        image.format() == QImage::Format_ARGB32_Premultiplied ||
                        image.format() == QImage::Format_RGB32);
    if (!exact)
        return painter.drawImage(target, image);
    auto found = mScaledIcons.find(image.cacheKey());
    if (found == mScaledIcons.end() || found->second.size != size)
    {
        if (mScaledIcons.size() >= kScaledIconsBound)
            mScaledIcons.clear();
        QImage scaled(size, size, QImage::Format_ARGB32_Premultiplied);
        scaled.fill(Qt::transparent);
        {
            QPainter scaler(&scaled);
            scaler.setCompositionMode(QPainter::CompositionMode_SourceOver);
            scaler.setRenderHint(QPainter::SmoothPixmapTransform);
            scaler.drawImage(QRectF(0, 0, size, size), image);
        }
        found = mScaledIcons.insert_or_assign(image.cacheKey(), ScaledIcon{image, size, scaled}).first;
    }
    painter.drawImage(target.topLeft(), found->second.scaled);
}

QSizeF ThemedPaletteThemeStandard::viewSizeForTitle(const QString& title, QSizeF cellSize, ThemedPaletteMatrix& matrix,
                                                    ThemedPaletteControl* close, ThemedPaletteControl* launch)
{
    const ThemedPaletteInfo& info = i_themedPaletteInfo;
    const int64_t columns = DrawnColumns(matrix.numberOfColumns());
    const int64_t m = columns < 2 ? 1 : columns;
    const int64_t rows = matrix.numberOfRows();
    double cw = cellSize.width();
    const double ch = cellSize.height();

    const double titleRoom =
        info.mUseTitle ? std::trunc(sizeForTitleString(title).width() + 20 + 2 + 16 + 2) : 40;
    const double o = cw * double(m) + 6;
    double v = std::max(20.0, o);
    if (info.mUseText)
    {
        i_drawTitle = true;
        v = std::max(v, titleRoom);
    }
    else
        i_drawTitle = v > titleRoom;
    if (v > o)
    {
        const float newCell = std::ceil(float(v - 6) / float(m));
        const double newView = double(m) * newCell + 6;
        QVAssertText(newCell >= cw, "newCellWidth >= cellSize.width");
        if (newView < v)
        {
            QVLog("always", "%f (%f x %ld) < %f, desired %f", newView, double(newCell), long(m), v, o);
            QVAssertFailed("newViewWidth >= viewWidth");
        }
        v = newView;
        cw = newCell;
    }
    matrix.setFrame(QRectF(3, 7, v - 6, double(rows) * ch));
    matrix.setCellSize(QSizeF(cw, ch));
    matrix.deselectAllCells();
    const double h = double(rows) * ch + actualTopPadding() + 7;
    if (close)
    {
        if (info.mUseTitle)
            close->setFrame(QRectF(2, h - 18, 16, 16));
        close->setHidden(!info.mUseTitle);
    }
    if (launch)
    {
        const bool shown = info.mUseTitle && v >= 38;
        if (shown)
            launch->setFrame(QRectF(v - 18, h - 18, 16, 16));
        launch->setHidden(!shown);
    }
    return QSizeF(v, h);
}

// MARK: Text

QSizeF ThemedPaletteThemeStandard::sizeForTitleString(const QString& title)
{
    if (!QVIconCanDrawText())
        return QSizeF();
    const QSizeF size = QFontMetricsF(titleFont()).size(Qt::TextSingleLine, title);
    return QSizeF(std::ceil(size.width()), std::ceil(size.height()));
}

const ThemedPaletteThemeStandard::CellFont& ThemedPaletteThemeStandard::CurrentCellFont()
{
    // Measuring and drawing a thousand cells asks for the same font thousands of times.
    const float points = 13 * sizeAdjustFactor();
    if (!mCellFont || mCellFont->points != points)
    {
        const QFont font = cellFontOfSize(points);
        mCellFont.emplace(CellFont{points, font, QFontMetricsF(font), font.key()});
        mShapedTexts.clear();
    }
    return *mCellFont;
}

ThemedPaletteThemeStandard::ShapedText& ThemedPaletteThemeStandard::ShapedCellText(const QString& text)
{
    const CellFont& cellFont = CurrentCellFont();
    if (Platform::IsMainThread())
        return ShapedTexts().Find(cellFont.key, text);
    return BoundedEntry(mShapedTexts, text, kShapedTextsBound);
}

void ThemedPaletteThemeStandard::ForgetShapedTextsForTesting()
{
    ForgetShapedTexts();
}

QTextLine ThemedPaletteThemeStandard::LayOut(ShapedText& shaped, const QString& text, const QFont& font)
{
    if (!shaped.layout)
    {
        shaped.layout = std::make_unique<QTextLayout>(text, font);
        shaped.layout->setCacheEnabled(true);
        shaped.layout->beginLayout();
        QTextLine line = shaped.layout->createLine();
        line.setNumColumns(int(text.size()));
        shaped.layout->endLayout();
        shaped.width = line.naturalTextWidth();
        // Drawing the line itself shapes it again every time; its glyph runs are kept shaped.
        shaped.runs = shaped.layout->glyphRuns();
    }
    return shaped.layout->lineAt(0);
}

QSizeF ThemedPaletteThemeStandard::sizeForCellString(const QString& text)
{
    if (!QVIconCanDrawText())
        return QSizeF();
    const CellFont& cellFont = CurrentCellFont();
    if (const std::optional<QSizeF> known = MeasuredTexts().Find(cellFont.key, text))
        return *known;
    const QSizeF size(std::ceil(cellFont.metrics.horizontalAdvance(text)), std::ceil(cellFont.metrics.height()));
    MeasuredTexts().Keep(cellFont.key, text, size);
    return size;
}

void ThemedPaletteThemeStandard::drawTitle(QPainter& painter, const QString& title, const QRectF& rect)
{
    if (!QVIconCanDrawText())
        return;
    const QFont font = titleFont();
    QString shown = title;
    if (i_isButton)
        shown = QFontMetricsF(font).elidedText(title, Qt::ElideRight, std::max(0.0, rect.width() - 18));
    painter.save();
    // Text reads downwards: draw it in a flipped copy of the rectangle so it comes out upright.
    FlipWithin(painter, rect);
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(font);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
    if (const std::optional<QColor> shadow = titleShadowColor())
    {
        // A shadow without offset, one point of blur: a faint halo of the colour round the glyphs.
        QColor halo = *shadow;
        halo.setAlphaF(halo.alphaF() * 0.35f);
        painter.setPen(halo);
        for (const QPointF offset : {QPointF(-0.75, 0), QPointF(0.75, 0), QPointF(0, -0.75), QPointF(0, 0.75)})
            painter.drawText(rect.translated(offset), flags, shown);
    }
    painter.setPen(titleTextColor());
    painter.drawText(rect, flags, shown);
    painter.restore();
}

void ThemedPaletteThemeStandard::drawCellTitle(QPainter& painter, const QString& title, bool selected,
                                               uint64_t highlightLetter, const QRectF& rect, Qt::Alignment alignment)
{
    DrawCellText(painter, title, selected, highlightLetter, rect, alignment);
}

void ThemedPaletteThemeStandard::drawCellTrigger(QPainter& painter, const QString& trigger, bool selected,
                                                 const QRectF& rect)
{
    DrawCellText(painter, trigger, selected, kThemedPaletteNoHighlight, rect,
                 i_themedPaletteInfo.mUseText ? Qt::AlignRight : Qt::AlignLeft);
}

void ThemedPaletteThemeStandard::DrawCellText(QPainter& painter, const QString& text, bool selected,
                                              uint64_t highlightLetter, const QRectF& rect, Qt::Alignment alignment)
{
    if (!QVIconCanDrawText() || text.isEmpty())
        return;
    ShapedText& shaped = ShapedCellText(text);
    const QTextLine line = LayOut(shaped, text, CurrentCellFont().font);
    const double width = shaped.width;
    double x = rect.x();
    if (alignment & Qt::AlignHCenter)
        x += (rect.width() - width) / 2;
    else if (alignment & Qt::AlignRight)
        x = rect.right() - width;
    const QPointF origin(x, rect.y());
    // The text may reach down into the room its rectangle was moved up by.
    const QRectF clip = rect.adjusted(0, 0, 0, sizeAdjustFactor());

    // The highlighted letter's box, from the same shaping as the text itself.
    bool marked = false;
    if (highlightLetter != kThemedPaletteNoHighlight)
    {
        marked = highlightLetter < uint64_t(text.size());
        if (!marked)
            QVAssertFailed("highlightLetter < title.length");
    }
    const bool block = marked && text.at(qsizetype(highlightLetter)) == QLatin1Char(' ');
    const QColor letterColour = marked ? cellTextColorOfHighlightedLetterHighlighted(selected) : QColor();

    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    // A space has no ink of its own: it shows as a block of the colour.
    if (block)
    {
        const int at = int(highlightLetter);
        const double from = line.cursorToX(at), to = line.cursorToX(at + 1);
        painter.fillRect(QRectF(x + std::min(from, to), rect.y(), std::abs(to - from), line.height()), letterColour);
    }
    // Glyphs are drawn over what is below them, so their edges blend with the cell's background.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(cellTextColorHighlighted(selected));
    for (const QGlyphRun& run : shaped.runs)
        painter.drawGlyphRun(origin, run);
    if (marked && !block)
    {
        // The letter's own glyphs again in its colour, over themselves.
        painter.setPen(letterColour);
        auto letter = shaped.letters.find(highlightLetter);
        if (letter == shaped.letters.end())
            letter = shaped.letters.emplace(highlightLetter, shaped.layout->glyphRuns(int(highlightLetter), 1)).first;
        for (const QGlyphRun& run : letter->second)
            painter.drawGlyphRun(origin, run);
    }
    painter.restore();
}

// MARK: Registry

void ThemedPaletteThemeStandard::addClass(const QString& className, Factory factory, const QString& themeName)
{
    Registry().insert(themeName, Registration{className, factory});
}

QStringList ThemedPaletteThemeStandard::themeClassNames()
{
    return Registry().keys();
}

bool ThemedPaletteThemeStandard::isThemeClassName(const QString& name)
{
    return Registry().contains(name);
}

QString ThemedPaletteThemeStandard::classNameForTheme(const QString& name)
{
    return Registry().value(name).className;
}

std::unique_ptr<ThemedPaletteThemeStandard>
ThemedPaletteThemeStandard::themedPaletteThemeStandardForInfo(const ThemedPaletteInfo& info)
{
    auto it = Registry().constFind(info.mTheme);
    if (it == Registry().constEnd())
    {
        QVAssertFailed("[gThemeClasses objectForKey:theme] != nil");
        it = Registry().constFind(QStringLiteral("Traditional"));
        if (it == Registry().constEnd())
            return nullptr;
    }
    std::unique_ptr<ThemedPaletteThemeStandard> theme = it->factory();
    if (theme)
        theme->setThemedPaletteInfo(info);
    return theme;
}

std::unique_ptr<ThemedPaletteThemeStandard> GetThemedPaletteThemes(const ThemedPaletteInfo& settings)
{
    if (ThemedPaletteThemeStandard::isThemeClassName(settings.mTheme))
        if (auto theme = ThemedPaletteThemeStandard::themedPaletteThemeStandardForInfo(settings))
            return theme;
    QVAssertFailed("ThemedPaletteThemeStandard isThemeClassName");
    ThemedPaletteInfo traditional = settings;
    traditional.mTheme = QStringLiteral("Traditional");
    return ThemedPaletteThemeStandard::themedPaletteThemeStandardForInfo(traditional);
}
